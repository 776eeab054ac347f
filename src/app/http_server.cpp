#include "app/http_server.h"

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace halvex::http {

namespace {

#ifdef _WIN32
using socket_t = SOCKET;
constexpr socket_t kNoSocket = INVALID_SOCKET;
void close_socket(socket_t s) { closesocket(s); }
int poll_one(socket_t s, short events, int ms) {
  WSAPOLLFD p{s, events, 0};
  return WSAPoll(&p, 1, ms);
}
constexpr int kShutBoth = SD_BOTH;
constexpr int kSendFlags = 0;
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
constexpr socket_t kNoSocket = -1;
void close_socket(socket_t s) { ::close(s); }
int poll_one(socket_t s, short events, int ms) {
  pollfd p{s, events, 0};
  return ::poll(&p, 1, ms);
}
constexpr int kShutBoth = SHUT_RDWR;
constexpr int kSendFlags = MSG_NOSIGNAL;  // a closed peer is an error, not a signal
void start_sockets() {}
#endif

using Clock = std::chrono::steady_clock;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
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

bool Request::has_header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) return true;
  return false;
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

struct Server::Impl {
  Handler handler;
  Limits limits;
  socket_t listener = kNoSocket;
  std::mutex mutex;
  std::condition_variable changed;
  std::set<socket_t> connections;
  int active = 0;
  bool running = false;
  std::atomic<bool> stopping{false};

  // Waits until the socket has data, the deadline passes or the server stops.
  bool wait_readable(socket_t s, Clock::time_point deadline) {
    while (!stopping) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      int r = poll_one(s, POLLIN, static_cast<int>(std::min<long long>(left, 200)));
      if (r > 0) return true;
      if (r < 0) return false;
    }
    return false;
  }

  // Appends what arrives; false on a closed or failed connection, a timeout or a stop.
  bool receive(socket_t s, std::string& buf, Clock::time_point deadline) {
    if (!wait_readable(s, deadline)) return false;
    char chunk[16384];
    auto n = ::recv(s, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buf.append(chunk, static_cast<size_t>(n));
    return true;
  }

  bool send_all(socket_t s, std::string_view data) {
    while (!data.empty()) {
      if (stopping) return false;
      int part = static_cast<int>(std::min<size_t>(data.size(), 1 << 20));
      auto n = ::send(s, data.data(), part, kSendFlags);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  void simple_answer(socket_t s, int status, std::string_view text) {
    std::string out =
        "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
        "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(text.size() + 1) +
        "\r\nConnection: close\r\n\r\n" + std::string(text) + "\n";
    send_all(s, out);
  }

  // Parses the request line and headers of `head` (without the blank line). Error: a status.
  static std::optional<int> parse_head(std::string_view head, Request& req, std::string& version) {
    size_t eol = head.find("\r\n");
    std::string_view line = head.substr(0, eol);
    size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    if (sp1 == std::string_view::npos || sp2 == sp1) return 400;
    req.method = std::string(line.substr(0, sp1));
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    version = std::string(line.substr(sp2 + 1));
    if (!valid_token(req.method) || target.empty() || target.front() != '/' || !version.starts_with("HTTP/1."))
      return 400;
    size_t q = target.find('?');
    req.path = percent_decode(target.substr(0, q), false);
    if (q != std::string_view::npos) req.query = std::string(target.substr(q + 1));
    std::string_view rest = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 2);
    while (!rest.empty()) {
      size_t e = rest.find("\r\n");
      std::string_view h = rest.substr(0, e);
      rest = e == std::string_view::npos ? std::string_view() : rest.substr(e + 2);
      size_t colon = h.find(':');
      // Folded lines and names with spaces are refused, as the standard asks of servers.
      if (colon == std::string_view::npos || !valid_token(h.substr(0, colon))) return 400;
      req.headers.emplace_back(std::string(h.substr(0, colon)), std::string(trim(h.substr(colon + 1))));
      if (req.headers.size() > 100) return 431;
    }
    return std::nullopt;
  }

  std::string head_text(const Response& res, size_t length, bool chunked, bool keep_alive) {
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + reason(res.status) + "\r\n";
    for (const auto& [k, v] : res.headers) {
      if (iequals(k, "Content-Length") || iequals(k, "Transfer-Encoding") || iequals(k, "Connection")) continue;
      out += k + ": " + v + "\r\n";
    }
    if (chunked) out += "Transfer-Encoding: chunked\r\n";
    else out += "Content-Length: " + std::to_string(length) + "\r\n";
    out += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return out;
  }

  void serve_connection(socket_t s) {
    int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
#ifdef _WIN32
    DWORD send_timeout = static_cast<DWORD>(limits.io_timeout_seconds) * 1000;
#else
    timeval send_timeout{limits.io_timeout_seconds, 0};
#endif
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&send_timeout), sizeof send_timeout);

    std::string buf;
    for (bool first = true; !stopping; first = false) {
      // The head: idle time before its first byte, the I/O limit for the rest.
      auto idle = Clock::now() + std::chrono::seconds(first ? limits.io_timeout_seconds : limits.keep_alive_seconds);
      size_t end;
      while ((end = buf.find("\r\n\r\n")) == std::string::npos) {
        if (buf.size() > limits.max_head_bytes) return simple_answer(s, 431, "the request head is too large");
        auto deadline = buf.empty() ? idle : Clock::now() + std::chrono::seconds(limits.io_timeout_seconds);
        if (!receive(s, buf, deadline)) return;
      }
      if (end > limits.max_head_bytes) return simple_answer(s, 431, "the request head is too large");

      Request req;
      std::string version;
      if (auto bad = parse_head(std::string_view(buf).substr(0, end), req, version))
        return simple_answer(s, *bad, "malformed request");
      buf.erase(0, end + 4);

      std::string connection = req.header("Connection");
      bool keep_alive = version == "HTTP/1.1" && !iequals(connection, "close");
      if (req.has_header("Transfer-Encoding")) return simple_answer(s, 501, "chunked request bodies are not accepted");
      size_t length = 0;
      if (req.has_header("Content-Length")) {
        std::string text = req.header("Content-Length");
        if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
          return simple_answer(s, 400, "malformed Content-Length");
        length = std::stoull(text);
      }
      if (length > limits.max_body_bytes) {
        req.body_too_large = true;
        keep_alive = false;  // the body stays unread
      } else {
        while (buf.size() < length)
          if (!receive(s, buf, Clock::now() + std::chrono::seconds(limits.io_timeout_seconds))) return;
        req.body = buf.substr(0, length);
        buf.erase(0, length);
      }

      bool head_only = req.method == "HEAD";
      if (head_only) req.method = "GET";
      Response res;
      try {
        handler(req, res);
      } catch (const std::exception&) {
        res = Response{};
        res.status = 500;
        res.set_content("internal error\n", "text/plain; charset=utf-8");
      }

      if (res.stream && !head_only) {
        if (!send_all(s, head_text(res, 0, true, false))) return;
        StreamWriter write = [&](std::string_view piece) {
          if (piece.empty()) return !stopping.load();
          char size[20];
          int n = std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
          return send_all(s, std::string_view(size, static_cast<size_t>(n))) && send_all(s, piece) &&
                 send_all(s, "\r\n");
        };
        while (!stopping && res.stream(write)) {}
        send_all(s, "0\r\n\r\n");
        return;
      }
      std::string out = head_text(res, res.body.size(), false, keep_alive);
      if (!head_only) out += res.body;
      if (!send_all(s, out) || !keep_alive) return;
    }
  }
};

Server::Server(Handler handler, Limits limits) : impl_(std::make_unique<Impl>()) {
  start_sockets();
  impl_->handler = std::move(handler);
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
  socket_t l = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (l == kNoSocket) return fail("cannot listen on " + address);
  int one = 1;
#ifdef _WIN32
  // Windows lets another socket take over a port bound with SO_REUSEADDR; claim it outright.
  setsockopt(l, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
#else
  // Quick rebinding after a restart only (no SO_REUSEPORT: a second server must not share the port).
  setsockopt(l, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
#endif
  if (::bind(l, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(l, 64) != 0) {
    close_socket(l);
    return fail("cannot listen on " + address + ":" + std::to_string(port));
  }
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
  while (!s.stopping) {
    if (poll_one(s.listener, POLLIN, 100) <= 0) continue;
    socket_t c = ::accept(s.listener, nullptr, nullptr);
    if (c == kNoSocket) continue;
    std::unique_lock lock(s.mutex);
    if (s.stopping) {
      close_socket(c);
      break;
    }
    if (s.active >= s.limits.max_connections) {
      lock.unlock();
      s.simple_answer(c, 503, "too many connections");
      close_socket(c);
      continue;
    }
    ++s.active;
    s.connections.insert(c);
    lock.unlock();
    std::thread([&s, c] {
      s.serve_connection(c);
      std::lock_guard done(s.mutex);
      s.connections.erase(c);
      close_socket(c);
      --s.active;
      s.changed.notify_all();
    }).detach();
  }
  std::lock_guard lock(s.mutex);
  s.running = false;
  s.changed.notify_all();
}

void Server::stop() {
  auto& s = *impl_;
  std::unique_lock lock(s.mutex);
  s.stopping = true;
  for (socket_t c : s.connections) ::shutdown(c, kShutBoth);
  s.changed.wait(lock, [&] { return !s.running && s.active == 0; });
}

}  // namespace halvex::http
