#include "app/http_server.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "lib/text.h"

namespace halvex::http {

namespace {

using text::iequals;

#ifdef _WIN32
using socket_t = SOCKET;
using pollfd_t = WSAPOLLFD;
constexpr socket_t kNoSocket = INVALID_SOCKET;
constexpr int kShutWrite = SD_SEND;
constexpr int kSendFlags = 0;
void close_socket(socket_t s) { closesocket(s); }
int poll_many(pollfd_t* fds, size_t n, int ms) { return WSAPoll(fds, static_cast<ULONG>(n), ms); }
bool would_block() { return WSAGetLastError() == WSAEWOULDBLOCK; }
bool interrupted() { return WSAGetLastError() == WSAEINTR; }
void set_nonblocking(socket_t s) {
  u_long on = 1;
  ioctlsocket(s, FIONBIO, &on);
}
// Winsock must be started once per process before the first socket.
void start_sockets() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}
#else
using socket_t = int;
using pollfd_t = pollfd;
constexpr socket_t kNoSocket = -1;
constexpr int kShutWrite = SHUT_WR;
constexpr int kSendFlags = MSG_NOSIGNAL;  // a closed peer is an error, not a signal
void close_socket(socket_t s) { ::close(s); }
int poll_many(pollfd_t* fds, size_t n, int ms) { return ::poll(fds, static_cast<nfds_t>(n), ms); }
bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK; }
bool interrupted() { return errno == EINTR; }
void set_nonblocking(socket_t s) { ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL, 0) | O_NONBLOCK); }
void start_sockets() {}
#endif

using Clock = std::chrono::steady_clock;

// What a refused connection may still send us after the answer: enough for a refused body within
// the size cap, so the client reads the answer rather than a reset; a flood beyond it is cut off.
constexpr size_t kMaxDrainBytes = 2u << 20;
constexpr auto kDrainTime = std::chrono::seconds(2);
// How long a worker waits for a kept-alive client's next request before passing the connection
// back to the head reader.
constexpr auto kNextRequestWait = std::chrono::milliseconds(2);

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

const char* reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

bool valid_token(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (c <= 32 || c >= 127 ||
        std::string_view("()<>@,;:\\\"/[]?={}").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether a status forbids a body (the reply then carries no Content-Length of one).
bool bodiless(int status) { return status == 304 || status == 204 || status < 200; }

std::string head_text(const Response& res, size_t length, bool chunked, bool keep_alive) {
  std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + reason(res.status) + "\r\n";
  for (const auto& [k, v] : res.headers) {
    if (iequals(k, "Content-Length") || iequals(k, "Transfer-Encoding") || iequals(k, "Connection")) continue;
    out += k + ": " + v + "\r\n";
  }
  if (chunked) out += "Transfer-Encoding: chunked\r\n";
  else if (!bodiless(res.status)) out += "Content-Length: " + std::to_string(length) + "\r\n";
  out += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  return out;
}

Response text_response(int status, std::string text) {
  Response r;
  r.status = status;
  r.set_content(std::move(text) + "\n", "text/plain; charset=utf-8");
  return r;
}

// Bodies from this size on are sent apart from their head.
constexpr size_t kSeparateBody = 256 * 1024;

std::string reply_bytes(const Response& res, bool keep_alive) {
  std::string_view body = res.static_body ? *res.static_body : std::string_view(res.body);
  if (bodiless(res.status)) body = {};
  std::string out = head_text(res, body.size(), false, keep_alive);
  out += body;
  return out;
}

// Wakes the head reader's poll from other threads: a pipe, or on Windows (where poll takes only
// sockets) a loopback datagram socket connected to itself.
class Waker {
 public:
  Waker() {
#ifdef _WIN32
    s_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof a;
    if (s_ == kNoSocket || ::bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(s_, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
        ::connect(s_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
      throw std::runtime_error("cannot create the HTTP server's wake-up socket");
    set_nonblocking(s_);
#else
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create the HTTP server's pipe");
    r_ = fds[0];
    w_ = fds[1];
#endif
  }
  ~Waker() {
#ifdef _WIN32
    close_socket(s_);
#else
    ::close(r_);
    ::close(w_);
#endif
  }
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;

  void wake() {
    char b = 1;
#ifdef _WIN32
    ::send(s_, &b, 1, 0);
#else
    (void)!::write(w_, &b, 1);
#endif
  }
  void drain() {
    char buf[256];
#ifdef _WIN32
    while (::recv(s_, buf, sizeof buf, 0) > 0) {}
#else
    while (::read(r_, buf, sizeof buf) > 0) {}
#endif
  }
  pollfd_t poll_entry() const {
    pollfd_t p{};
#ifdef _WIN32
    p.fd = s_;
#else
    p.fd = r_;
#endif
    p.events = POLLIN;
    return p;
  }

 private:
#ifdef _WIN32
  socket_t s_ = kNoSocket;
#else
  int r_ = -1, w_ = -1;
#endif
};

}  // namespace

std::string percent_decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += plus_is_space && c == '+' ? ' ' : c;
  }
  return out;
}

std::string Request::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) return v;
  return {};
}

bool Request::has_header(std::string_view name) const { return count(name) > 0; }

size_t Request::count(std::string_view name) const {
  return static_cast<size_t>(
      std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); }));
}

std::string Request::param(std::string_view name) const {
  std::string_view q = query;
  while (!q.empty()) {
    size_t amp = q.find('&');
    std::string_view pair = q.substr(0, amp);
    size_t eq = pair.find('=');
    if (percent_decode(pair.substr(0, eq), true) == name)
      return eq == std::string_view::npos ? std::string() : percent_decode(pair.substr(eq + 1), true);
    if (amp == std::string_view::npos) break;
    q.remove_prefix(amp + 1);
  }
  return {};
}

std::optional<Refusal> parse_head(std::string_view head, size_t max_fields, Request& req) {
  auto bad = [](std::string text) { return Refusal{400, std::move(text)}; };
  size_t eol = head.find("\r\n");
  std::string_view line = head.substr(0, eol);
  size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1) return bad("Malformed request line");
  req.method = std::string(line.substr(0, sp1));
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  req.version = std::string(line.substr(sp2 + 1));
  if (!valid_token(req.method) || target.empty() || target.front() != '/' ||
      (req.version != "HTTP/1.1" && req.version != "HTTP/1.0"))
    return bad("Malformed request line");
  size_t q = target.find('?');
  req.path = percent_decode(target.substr(0, q), false);
  if (q != std::string_view::npos) req.query = std::string(target.substr(q + 1));

  std::string_view rest = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 2);
  while (!rest.empty()) {
    size_t e = rest.find("\r\n");
    std::string_view h = rest.substr(0, e);
    rest = e == std::string_view::npos ? std::string_view() : rest.substr(e + 2);
    if (req.headers.size() >= max_fields) return Refusal{431, "Too many header fields"};
    size_t colon = h.find(':');
    // A folded continuation line or a name with blanks is read differently by different parsers.
    if (colon == std::string_view::npos || !valid_token(h.substr(0, colon))) return bad("Malformed header field");
    req.headers.emplace_back(std::string(h.substr(0, colon)), std::string(trim(h.substr(colon + 1))));
  }
  if (req.count("Host") != 1) return bad("Exactly one Host header is needed");
  if (req.count("Origin") > 1) return bad("More than one Origin header");
  std::optional<std::string_view> length;
  for (const auto& [k, v] : req.headers) {
    if (!iequals(k, "Content-Length")) continue;
    if (v.empty() || v.size() > 15 || v.find_first_not_of("0123456789") != std::string::npos)
      return bad("Malformed Content-Length");
    if (length && *length != v) return bad("Conflicting Content-Length headers");
    length = v;
  }
  if (length && req.has_header("Transfer-Encoding")) return bad("Content-Length beside Transfer-Encoding");
  return std::nullopt;
}

struct Server::Impl {
  // A connection between requests: its head arriving, or its answer sent and the rest drained.
  struct Conn {
    socket_t fd = kNoSocket;
    std::string buf;
    bool started = false;  // the head's first byte arrived
    bool closing = false;  // answered and shut for writing: drained until the peer closes
    size_t drained = 0;
    Clock::time_point deadline;
  };
  struct Job {
    Conn conn;
    Request req;
    size_t head_len = 0;
  };
  struct StreamThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  Handler handler;
  Screen screen;
  Limits limits;
  socket_t listener = kNoSocket;
  Waker waker;
  std::atomic<bool> stopping{false};
  std::atomic<size_t> open{0};

  std::mutex mutex;  // incoming, jobs, streams, running
  std::condition_variable jobs_cv, changed;
  std::vector<Conn> incoming;  // handed back by workers, for the head reader
  std::deque<Job> jobs;
  std::vector<StreamThread> streams;
  bool running = false;

  // --- socket helpers for workers and stream threads (sockets are non-blocking throughout) ---

  // Waits for the socket until the deadline or a stop; true when it is ready (or failed).
  bool wait_ready(socket_t s, short events, Clock::time_point deadline) {
    while (!stopping) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd_t p{};
      p.fd = s;
      p.events = events;
      int r = poll_many(&p, 1, static_cast<int>(std::min<long long>(left, 200)));
      if (r > 0) return true;
      if (r < 0 && !interrupted()) return false;
    }
    return false;
  }

  bool send_all(socket_t s, std::string_view data, Clock::time_point deadline) {
    while (!data.empty()) {
      int part = static_cast<int>(std::min<size_t>(data.size(), 1 << 20));
      auto n = ::send(s, data.data(), part, kSendFlags);
      if (n > 0) {
        data.remove_prefix(static_cast<size_t>(n));
      } else if (n < 0 && would_block()) {
        if (!wait_ready(s, POLLOUT, deadline)) return false;
      } else if (!(n < 0 && interrupted())) {
        return false;
      }
    }
    return true;
  }

  // Reads until `buf` holds `want` bytes; false on a closed connection, the deadline or a stop.
  bool receive_until(socket_t s, std::string& buf, size_t want, Clock::time_point deadline) {
    char chunk[16384];
    while (buf.size() < want) {
      auto n = ::recv(s, chunk, static_cast<int>(std::min(sizeof chunk, want - buf.size())), 0);
      if (n > 0) {
        buf.append(chunk, static_cast<size_t>(n));
      } else if (n < 0 && would_block()) {
        if (!wait_ready(s, POLLIN, deadline)) return false;
      } else if (!(n < 0 && interrupted())) {
        return false;
      }
    }
    return true;
  }

  // A stream's client sends nothing; readable means it closed (or misbehaves): end the stream.
  static bool peer_gone(socket_t s) {
    pollfd_t p{};
    p.fd = s;
    p.events = POLLIN;
    return poll_many(&p, 1, 0) != 0;
  }

  // --- connections between threads ---

  void close_conn(socket_t fd) {
    close_socket(fd);
    open.fetch_sub(1);
  }

  void hand_back(Conn c) {
    {
      std::lock_guard lock(mutex);
      incoming.push_back(std::move(c));
    }
    waker.wake();
  }

  // After the last answer on a connection: no more replies, and what the client still sends is
  // read and dropped for a while, so the answer is not lost to a reset for unread bytes.
  void linger(Conn& c) {
    ::shutdown(c.fd, kShutWrite);
    c.closing = true;
    c.drained = 0;
    c.buf.clear();
    c.buf.shrink_to_fit();
    c.deadline = Clock::now() + kDrainTime;
  }

  void refuse(Conn& c, const Response& r) {
    std::string bytes = reply_bytes(r, false);
    (void)::send(c.fd, bytes.data(), static_cast<int>(bytes.size()), kSendFlags);  // small: fits the buffer
    linger(c);
  }

  // --- the head reader ---

  enum class Read { Pending, Complete, Closed, TooLarge };

  Read scan(Conn& c, size_t& head_len) {
    if (!c.buf.empty() && !c.started) {
      c.started = true;
      c.deadline = Clock::now() + limits.head_deadline;
    }
    size_t end = c.buf.find("\r\n\r\n");
    if (end != std::string::npos && end + 4 <= limits.max_head_bytes) {
      head_len = end + 4;
      return Read::Complete;
    }
    return c.buf.size() > limits.max_head_bytes ? Read::TooLarge : Read::Pending;
  }

  Read read_more(Conn& c, size_t& head_len) {
    char chunk[8192];
    if (c.closing) {
      for (;;) {
        auto n = ::recv(c.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
          if ((c.drained += static_cast<size_t>(n)) > kMaxDrainBytes) return Read::Closed;
          continue;
        }
        if (n < 0 && would_block()) return Read::Pending;
        if (n < 0 && interrupted()) continue;
        return Read::Closed;
      }
    }
    // Never more than one byte past the cap is kept: a flood costs no memory.
    while (c.buf.size() <= limits.max_head_bytes) {
      size_t room = limits.max_head_bytes + 1 - c.buf.size();
      auto n = ::recv(c.fd, chunk, static_cast<int>(std::min(room, sizeof chunk)), 0);
      if (n > 0) {
        c.buf.append(chunk, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && would_block()) break;
      if (n < 0 && interrupted()) continue;
      return Read::Closed;
    }
    return scan(c, head_len);
  }

  // Parses and checks a complete head. A refusal is answered here and leaves `c` closing.
  std::optional<Job> admit(Conn& c, size_t head_len) {
    Job job;
    if (auto r = parse_head(std::string_view(c.buf).substr(0, head_len - 4), limits.max_header_fields, job.req)) {
      refuse(c, text_response(r->status, r->text));
      return std::nullopt;
    }
    Response refusal;
    if (screen && screen(job.req, refusal)) {
      refuse(c, refusal);
      return std::nullopt;
    }
    if (job.req.has_header("Transfer-Encoding")) {
      refuse(c, text_response(501, "Chunked request bodies are not accepted"));
      return std::nullopt;
    }
    job.conn = std::move(c);
    job.head_len = head_len;
    return job;
  }

  // A complete head: refused here, or passed to a worker. True when `c` stays with the reader.
  bool dispatch(Conn& c, size_t head_len) {
    auto job = admit(c, head_len);
    if (!job) return true;
    {
      std::lock_guard lock(mutex);
      jobs.push_back(std::move(*job));
    }
    jobs_cv.notify_one();
    return false;
  }

  Response too_large() const {
    return text_response(431,
                         "The request head is larger than " + std::to_string(limits.max_head_bytes / 1024) + " KiB");
  }

  void accept_all(std::vector<Conn>& waiting) {
    for (;;) {
#ifdef _WIN32
      socket_t c = ::accept(listener, nullptr, nullptr);
      if (c == kNoSocket) return;
      set_nonblocking(c);
#else
      socket_t c = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (c == kNoSocket) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
#endif
      if (open.fetch_add(1) >= limits.max_connections) {
        close_conn(c);
        continue;
      }
      // A reply may leave in more than one segment (a stream, a large file): never hold one back
      // for the client's delayed acknowledgement of the previous.
      int one = 1;
      setsockopt(c, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
      Conn conn;
      conn.fd = c;
      conn.deadline = Clock::now() + limits.idle;
      waiting.push_back(std::move(conn));
    }
  }

  void read_heads() {
    std::vector<Conn> waiting;
    std::vector<pollfd_t> fds;
    while (!stopping) {
      {
        std::lock_guard lock(mutex);
        for (auto& c : incoming) waiting.push_back(std::move(c));
        incoming.clear();
      }
      // A connection handed back may hold its next request already.
      for (size_t i = 0; i < waiting.size();) {
        size_t head_len = 0;
        Conn& c = waiting[i];
        if (!c.closing && !c.buf.empty() && scan(c, head_len) == Read::Complete && !dispatch(c, head_len)) {
          waiting.erase(waiting.begin() + static_cast<long>(i));
          continue;
        }
        ++i;
      }

      auto now = Clock::now();
      auto next = now + std::chrono::seconds(1);
      fds.clear();
      fds.push_back(waker.poll_entry());
      pollfd_t l{};
      l.fd = listener;
      l.events = POLLIN;
      fds.push_back(l);
      for (auto& c : waiting) {
        pollfd_t p{};
        p.fd = c.fd;
        p.events = POLLIN;
        fds.push_back(p);
        next = std::min(next, c.deadline);
      }
      auto wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
      int n = poll_many(fds.data(), fds.size(), static_cast<int>(std::max<long long>(wait_ms, 0) + 1));
      if (n < 0 && !interrupted()) break;
      if (fds[0].revents) waker.drain();

      now = Clock::now();
      std::vector<Conn> keep;
      keep.reserve(waiting.size());
      for (size_t i = 0; i < waiting.size(); ++i) {
        Conn& c = waiting[i];
        size_t head_len = 0;
        Read r = fds[i + 2].revents ? read_more(c, head_len) : Read::Pending;
        if (r == Read::Closed) {
          close_conn(c.fd);
        } else if (c.closing) {
          if (now >= c.deadline) close_conn(c.fd);
          else keep.push_back(std::move(c));
        } else if (r == Read::TooLarge) {
          refuse(c, too_large());
          keep.push_back(std::move(c));
        } else if (r == Read::Complete) {
          if (dispatch(c, head_len)) keep.push_back(std::move(c));
        } else if (now >= c.deadline) {
          if (c.started) {
            refuse(c, text_response(408, "The request head took too long"));
            keep.push_back(std::move(c));
          } else {
            close_conn(c.fd);  // idle: closed without a word
          }
        } else {
          keep.push_back(std::move(c));
        }
      }
      waiting.swap(keep);
      if (fds[1].revents) accept_all(waiting);
    }
    for (auto& c : waiting) close_conn(c.fd);
  }

  // --- workers ---

  void work() {
    for (;;) {
      std::optional<Job> job;
      {
        std::unique_lock lock(mutex);
        jobs_cv.wait(lock, [&] { return stopping || !jobs.empty(); });
        if (jobs.empty()) return;  // stopping: queued requests are dropped with their sockets below
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      while (job) job = answer(std::move(*job));
    }
  }

  // Answers one request; the connection's next request when it followed at once.
  std::optional<Job> answer(Job job) {
    Conn& c = job.conn;
    Request& req = job.req;
    c.buf.erase(0, job.head_len);
    bool keep_alive = req.version == "HTTP/1.1" && !iequals(req.header("Connection"), "close");
    size_t length = req.has_header("Content-Length") ? std::stoull(req.header("Content-Length")) : 0;
    bool complete = true;  // the body was read to its end: the connection may carry another request
    if (length > limits.max_body_bytes) {
      req.body_too_large = true;
      complete = false;
    } else {
      if (length > c.buf.size() && iequals(req.header("Expect"), "100-continue") &&
          !send_all(c.fd, "HTTP/1.1 100 Continue\r\n\r\n", Clock::now() + limits.write_deadline))
        return finish(std::move(c), false);
      if (!receive_until(c.fd, c.buf, length, Clock::now() + limits.body_deadline)) return finish(std::move(c), false);
      req.body = c.buf.substr(0, length);
      c.buf.erase(0, length);
    }

    bool head_only = req.method == "HEAD";
    if (head_only) req.method = "GET";
    Response res;
    try {
      handler(req, res);
    } catch (const std::exception&) {
      res = text_response(500, "Internal error");
    }
    if (res.stream && !head_only) {
      start_stream(std::move(c), std::move(res));
      return std::nullopt;
    }
    keep_alive = keep_alive && complete && !stopping;
    bool sent;
    std::string_view body = res.static_body ? *res.static_body : std::string_view(res.body);
    if (!head_only && !bodiless(res.status) && body.size() >= kSeparateBody) {
      // A large body (a long session's answer) is sent from where it lies, not copied behind the head.
      auto deadline = Clock::now() + limits.write_deadline;
      sent = send_all(c.fd, head_text(res, body.size(), false, keep_alive), deadline) && send_all(c.fd, body, deadline);
    } else {
      std::string out = reply_bytes(res, keep_alive);
      if (head_only) out.resize(out.find("\r\n\r\n") + 4);
      sent = send_all(c.fd, out, Clock::now() + limits.write_deadline);
    }
    return finish(std::move(c), sent && keep_alive);
  }

  // A connection done with one request: its next request when that follows at once, else back
  // to the head reader to wait for one, or to close.
  std::optional<Job> finish(Conn c, bool again) {
    if (!again) {
      linger(c);
      hand_back(std::move(c));
      return std::nullopt;
    }
    c.started = false;
    c.deadline = Clock::now() + limits.idle;
    size_t head_len = 0;
    switch (next_head_soon(c, head_len)) {
      case Read::Complete:
        if (auto job = admit(c, head_len)) return job;
        break;
      case Read::TooLarge: refuse(c, too_large()); break;
      default: break;
    }
    hand_back(std::move(c));
    return std::nullopt;
  }

  // A kept-alive client usually sends its next request as soon as it has the answer: waiting a
  // moment for it here saves two hand-overs between threads per request. Skipped while other
  // requests wait for a worker; a head that is not complete in that moment goes to the reader.
  Read next_head_soon(Conn& c, size_t& head_len) {
    {
      std::lock_guard lock(mutex);
      if (!jobs.empty() || stopping) return Read::Pending;
    }
    auto until = Clock::now() + kNextRequestWait;
    char chunk[8192];
    for (;;) {
      Read r = scan(c, head_len);
      if (r != Read::Pending) return r;
      size_t room = limits.max_head_bytes + 1 - c.buf.size();
      auto n = ::recv(c.fd, chunk, static_cast<int>(std::min(room, sizeof chunk)), 0);
      if (n > 0) {
        c.buf.append(chunk, static_cast<size_t>(n));
      } else if (n < 0 && interrupted()) {
        continue;
      } else if (n < 0 && would_block()) {
        if (Clock::now() >= until) return Read::Pending;
        pollfd_t p{};
        p.fd = c.fd;
        p.events = POLLIN;
        poll_many(&p, 1, 1);
      } else {
        return Read::Pending;  // closed or failed: the reader finds out and closes it
      }
    }
  }

  void start_stream(Conn c, Response res) {
    std::lock_guard lock(mutex);
    std::erase_if(streams, [](StreamThread& s) {
      if (!s.done->load()) return false;
      s.thread.join();
      return true;
    });
    if (streams.size() >= limits.max_streams || stopping) {
      refuse(c, text_response(503, "Too many open event streams"));
      incoming.push_back(std::move(c));
      waker.wake();
      return;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    streams.push_back({std::thread([this, c = std::move(c), res = std::move(res), done]() mutable {
                         stream(std::move(c), res);
                         *done = true;
                       }),
                       done});
  }

  void stream(Conn c, const Response& res) {
    if (send_all(c.fd, head_text(res, 0, true, false), Clock::now() + limits.write_deadline)) {
      StreamWriter write = [&](std::string_view piece) {
        if (piece.empty()) return !stopping.load();
        char size[20];
        int n = std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        std::string chunk(size, static_cast<size_t>(n));
        chunk.append(piece);
        chunk += "\r\n";
        return send_all(c.fd, chunk, Clock::now() + limits.write_deadline);
      };
      while (!stopping && !peer_gone(c.fd) && res.stream(write)) {}
      if (!peer_gone(c.fd)) send_all(c.fd, "0\r\n\r\n", Clock::now() + limits.write_deadline);
    }
    finish(std::move(c), false);
  }

  void shut_down_threads(std::vector<std::thread>& workers) {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    jobs_cv.notify_all();
    for (auto& w : workers) w.join();
    std::vector<StreamThread> left;
    {
      std::lock_guard lock(mutex);
      left.swap(streams);
    }
    for (auto& s : left) s.thread.join();
    std::lock_guard lock(mutex);
    for (auto& j : jobs) close_conn(j.conn.fd);
    for (auto& c : incoming) close_conn(c.fd);
    jobs.clear();
    incoming.clear();
  }
};

Server::Server(Handler handler, Limits limits, Screen screen) {
  start_sockets();
  impl_ = std::make_unique<Impl>();
  impl_->handler = std::move(handler);
  impl_->screen = std::move(screen);
  impl_->limits = limits;
}

Server::~Server() {
  stop();
  if (impl_->listener != kNoSocket) close_socket(impl_->listener);
}

Result<int> Server::bind(const std::string& address, int port) {
  auto& s = *impl_;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (port < 0 || port > 65535 || inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1)
    return fail("cannot listen on " + address + ":" + std::to_string(port));
#ifdef _WIN32
  socket_t l = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
#else
  socket_t l = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
#endif
  if (l == kNoSocket) return fail("cannot listen on " + address);
  int one = 1;
#ifdef _WIN32
  // Windows lets another socket take over a port bound with SO_REUSEADDR; claim it outright.
  setsockopt(l, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
#else
  // Quick rebinding after a restart only (no SO_REUSEPORT: a second server must not share the port).
  setsockopt(l, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
#endif
  if (::bind(l, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(l, 128) != 0) {
    close_socket(l);
    return fail("cannot listen on " + address + ":" + std::to_string(port));
  }
  set_nonblocking(l);
  socklen_t len = sizeof addr;
  getsockname(l, reinterpret_cast<sockaddr*>(&addr), &len);
  if (s.listener != kNoSocket) close_socket(s.listener);
  s.listener = l;
  return static_cast<int>(ntohs(addr.sin_port));
}

void Server::run() {
  auto& s = *impl_;
  {
    std::lock_guard lock(s.mutex);
    if (s.stopping || s.listener == kNoSocket) return;
    s.running = true;
  }
  std::vector<std::thread> workers;
  for (size_t i = 0; i < s.limits.workers; ++i) workers.emplace_back([&s] { s.work(); });
  s.read_heads();
  s.shut_down_threads(workers);
  std::lock_guard lock(s.mutex);
  s.running = false;
  s.changed.notify_all();
}

void Server::stop() {
  auto& s = *impl_;
  std::unique_lock lock(s.mutex);
  s.stopping = true;
  s.waker.wake();
  s.changed.wait(lock, [&] { return !s.running; });
}

}  // namespace halvex::http
