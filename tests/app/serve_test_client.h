/*
 * A blocking HTTP/1.1 client that the serve-mode tests use to talk to a server on the loopback
 * address. HttpConnection opens one socket when it is constructed. request() writes the request
 * with send_all() and then parses the reply through read_reply(). read_reply() pulls bytes with
 * fill() and splits lines with line(). All of these share one buffer, buf_, which keeps any bytes
 * past the end of one reply for the next request on the same socket. HttpReply holds the parsed
 * status, the headers in arrival order and the body.
 */
#pragma once
// A small blocking HTTP/1.1 client for the serve-mode tests: one request at a time on a kept-alive
// connection, bodies by Content-Length, chunked or to the close, every wait bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvex::test {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Compares header names without regard to ASCII case. Casting to unsigned char keeps bytes above
// 0x7F from reaching tolower as negative values.
inline bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

struct HttpReply {
  int status = 0;
  Headers headers;
  std::string body;
  // Returns the first matching header, or an empty string when there is none; use has_header to
  // tell a missing header from an empty one.
  std::string header(std::string_view name) const {
    for (const auto& [k, v] : headers)
      if (same_name(k, name)) return v;
    return {};
  }
  bool has_header(std::string_view name) const {
    for (const auto& [k, v] : headers)
      if (same_name(k, name)) return true;
    return false;
  }
};

class HttpConnection {
 public:
  explicit HttpConnection(int port, std::chrono::milliseconds timeout = std::chrono::seconds(10))
      : port_(port), timeout_(timeout) {
    // SOCK_CLOEXEC keeps the socket from leaking into processes the tests start.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // On a failed socket or connect, fd_ stays -1, and every later request() returns nothing
    // instead of touching a closed descriptor.
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~HttpConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  int fd() const { return fd_; }

  // Sends a request (Host, and Content-Length with a body or a POST, added unless given) and reads
  // its reply; nothing on a failed connection or a timeout. `on_body` sees the body as it arrives
  // and may end the read early by answering false.
  std::optional<HttpReply> request(const std::string& method, const std::string& target, const Headers& headers = {},
                                   const std::string& body = {},
                                   const std::function<bool(std::string_view)>& on_body = {}) {
    if (fd_ < 0) return std::nullopt;
    std::string out = method + " " + target + " HTTP/1.1\r\n";
    bool host = false;
    for (const auto& [k, v] : headers) {
      // The Host check ignores case, so a caller's "host" header also stops the default from being
      // added.
      host |= same_name(k, "Host");
      out += k + ": " + v + "\r\n";
    }
    if (!host) out += "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    // A POST with an empty body still gets "Content-Length: 0", so the server does not wait for a
    // body.
    if (method == "POST" || !body.empty())
      out += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    out += "\r\n" + body;
    if (!send_all(out)) return std::nullopt;
    // HEAD replies carry body headers but no body, so read_reply must not try to read one.
    return read_reply(method == "HEAD", on_body);
  }

  bool send_all(std::string_view s) {
    while (!s.empty()) {
      // MSG_NOSIGNAL turns a peer that has closed into an error return instead of a SIGPIPE that
      // would kill the test process; the loop covers partial sends.
      ssize_t n = ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      s.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

 private:
  bool fill() {
    pollfd p{fd_, POLLIN, 0};
    // A return of false means a timeout, a poll error, or, after recv, an orderly close (0 bytes);
    // callers treat all three as the end of input.
    if (::poll(&p, 1, static_cast<int>(timeout_.count())) <= 0) return false;
    char chunk[16384];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buf_.append(chunk, static_cast<size_t>(n));
    return true;
  }

  std::optional<std::string> line() {
    size_t eol;
    // Blocks until a whole CRLF-terminated line is buffered; bytes after it stay in buf_ for the
    // header or body readers.
    while ((eol = buf_.find("\r\n")) == std::string::npos)
      if (!fill()) return std::nullopt;
    std::string l = buf_.substr(0, eol);
    buf_.erase(0, eol + 2);
    return l;
  }

  std::optional<HttpReply> read_reply(bool head_only, const std::function<bool(std::string_view)>& on_body) {
    HttpReply r;
    auto status = line();
    if (!status || !status->starts_with("HTTP/1.")) return std::nullopt;
    // The status code starts after the 9 characters of "HTTP/1.x ": "HTTP/1.1 200 OK" gives
    // atoi("200 OK") = 200.
    r.status = std::atoi(status->c_str() + 9);
    for (;;) {
      auto l = line();
      if (!l) return std::nullopt;
      if (l->empty()) break;
      size_t colon = l->find(':');
      std::string value = l->substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      r.headers.emplace_back(l->substr(0, colon), value);
    }
    // The caller's callback sees each piece before it is added to the body, so the reply's body
    // still holds a piece the callback refused.
    auto take = [&](std::string piece) {
      bool more = !on_body || on_body(piece);
      r.body += piece;
      return more;
    };
    // Replies that carry no body by rule (HEAD, 304, 204, any 1xx) return right after the headers
    // so that no read waits for bytes that will never come.
    if (head_only || r.status == 304 || r.status == 204 || r.status / 100 == 1) return r;
    if (same_name(r.header("Transfer-Encoding"), "chunked")) {
      for (;;) {
        auto size_line = line();
        if (!size_line) return r;  // the stream ended without its last chunk
        // Chunk sizes are hexadecimal: "1a" is 26 bytes, so the loop waits until 28 bytes are
        // buffered, counting the CRLF after the data.
        size_t size = std::stoul(*size_line, nullptr, 16);
        while (buf_.size() < size + 2)
          if (!fill()) return r;
        std::string piece = buf_.substr(0, size);
        buf_.erase(0, size + 2);
        // A zero-size chunk ends the body. A false answer from on_body stops early and leaves any
        // unread chunks on the socket.
        if (size == 0 || !take(std::move(piece))) return r;
      }
    }
    if (r.has_header("Content-Length")) {
      size_t size = std::stoul(r.header("Content-Length"));
      while (buf_.size() < size)
        if (!fill()) return std::nullopt;
      take(buf_.substr(0, size));
      buf_.erase(0, size);
      return r;
    }
    // With neither framing header, the body runs until the server closes the socket or the timeout
    // passes.
    while (fill()) {}
    take(std::move(buf_));
    buf_.clear();
    return r;
  }

  int port_;
  std::chrono::milliseconds timeout_;
  int fd_ = -1;
  std::string buf_;
};

// One request on a connection of its own.
inline std::optional<HttpReply> http_request(int port, const std::string& method, const std::string& target,
                                             const Headers& headers = {}, const std::string& body = {}) {
  // The connection closes when c goes out of scope, so the server sees exactly one request on it.
  HttpConnection c(port);
  return c.request(method, target, headers, body);
}

}  // namespace halvex::test
