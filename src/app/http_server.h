#pragma once
// A small HTTP/1.1 server for serve mode, on plain sockets so that the same code runs on Linux and
// on Windows (Winsock). Loopback clients may still be hostile, so no client can hold a thread
// while its request head arrives: one thread reads every head (non-blocking, a deadline for the
// whole head, bounded in bytes and fields) and checks it before a fixed pool of workers sees it.
// Streamed replies (server-sent events) move to threads of their own, a few at most, so that
// open streams never take the workers that answer commands. A connection whose request was
// refused or whose body stayed unread is closed after the answer, so that body is never read as
// the next request.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/result.h"

namespace halvex::http {

struct Request {
  std::string method;
  std::string path;   // percent-decoded, without the query
  std::string query;  // raw, after '?'
  std::string version;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The body was longer than the server's limit and was not read; the connection closes after
  // the answer.
  bool body_too_large = false;

  // The first header of that name (ASCII case-insensitive), or empty.
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
  size_t count(std::string_view name) const;
  // A query parameter, percent-decoded; empty when absent.
  std::string param(std::string_view name) const;
};

// Writes one piece of a streamed body; false once the peer has gone or the server stops. An empty
// piece writes nothing and only reports whether the stream may go on.
using StreamWriter = std::function<bool(std::string_view)>;

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // When set, sent instead of `body`: bytes that outlive the server (the embedded files).
  std::optional<std::string_view> static_body;
  // When set, the body is streamed (chunked) on a stream thread instead: called again and again
  // until it returns false. It should return within a fraction of a second when it has nothing
  // to send, so that a closed peer is noticed; the connection closes after it.
  std::function<bool(const StreamWriter&)> stream;

  void set_header(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
  void set_content(std::string content, std::string_view type) {
    body = std::move(content);
    set_header("Content-Type", std::string(type));
  }
};

using Handler = std::function<void(const Request&, Response&)>;
// Looks at a complete, well-formed head before its body is read: fills the response and answers
// true to refuse it (the connection then closes).
using Screen = std::function<bool(const Request&, Response&)>;

struct Limits {
  size_t max_body_bytes = 1 << 20;
  size_t max_head_bytes = 32 << 10;  // request line and header fields
  size_t max_header_fields = 100;
  std::chrono::milliseconds head_deadline{5000};    // from a head's first byte to its end
  std::chrono::milliseconds idle{5000};             // waiting for a request on an open connection
  std::chrono::milliseconds body_deadline{10000};   // reading one request's body
  std::chrono::milliseconds write_deadline{10000};  // one reply (or one piece of a stream)
  size_t workers = 16;
  size_t max_streams = 8;  // further streams are answered 503
  size_t max_connections = 512;
};

struct Refusal {
  int status;
  std::string text;
};

// Parses a head (request line and fields, without the blank line that ends it) into `req`.
// Refuses what two parsers could read differently: folded lines, names with blanks, more than
// `max_fields` fields, other than exactly one Host, more than one Origin, Content-Length values
// that disagree or are not numbers, Content-Length beside Transfer-Encoding.
std::optional<Refusal> parse_head(std::string_view head, size_t max_fields, Request& req);

class Server {
 public:
  explicit Server(Handler handler, Limits limits = {}, Screen screen = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds an IPv4 address (port 0: any free port) and returns the port.
  Result<int> bind(const std::string& address, int port);
  // Accepts and answers until stop(); returns at once when stop() came first.
  void run();
  // From any thread: ends the listener, every connection and stream, and waits for run() to
  // return (a command being answered is finished first).
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Percent-decoding; '+' stands for a space only in query texts.
std::string percent_decode(std::string_view text, bool plus_is_space);

}  // namespace halvex::http
