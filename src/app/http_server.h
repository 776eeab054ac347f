#pragma once
// A small HTTP/1.1 server for serve mode: loopback only, one thread per connection, keep-alive,
// request bodies by Content-Length, streamed (chunked) responses for server-sent events. Built
// on plain sockets so that the same code runs on Linux and on Windows (Winsock).
#include <atomic>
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
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The body was longer than the server's limit and was not read; the connection closes after
  // the answer.
  bool body_too_large = false;

  // The first header of that name (ASCII case-insensitive), or empty.
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
  // A query parameter, percent-decoded; empty when absent.
  std::string param(std::string_view name) const;
};

// Writes one piece of a streamed body; false once the peer has gone or the server stops.
using StreamWriter = std::function<bool(std::string_view)>;

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // When set, the body is streamed instead: called until it returns false (the stream is done)
  // and the connection closes after it.
  std::function<bool(const StreamWriter&)> stream;

  void set_header(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
  void set_content(std::string content, std::string_view type) {
    body = std::move(content);
    set_header("Content-Type", std::string(type));
  }
};

using Handler = std::function<void(const Request&, Response&)>;

struct Limits {
  size_t max_body_bytes = 1 << 20;
  size_t max_head_bytes = 16 << 10;  // request line and headers
  int max_connections = 64;
  int keep_alive_seconds = 5;   // idle time between requests on one connection
  int io_timeout_seconds = 10;  // a request or a write that stalls this long ends the connection
};

class Server {
 public:
  explicit Server(Handler handler, Limits limits = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds an IPv4 address (port 0: any free port) and returns the port.
  Result<int> bind(const std::string& address, int port);
  // Accepts and answers until stop(); returns at once when stop() came first.
  void run();
  // From any thread: ends the listener and every connection, and waits for run() to return.
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Percent-decoding; '+' stands for a space only in query texts.
std::string percent_decode(std::string_view text, bool plus_is_space);

}  // namespace halvex::http
