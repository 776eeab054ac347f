#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/windows/windows_platform.h"
#include "wine_support.h"

namespace halvex::platform {
namespace {

// A loopback HTTP server on its own thread: one request per connection, answers by path.
class LoopbackServer {
 public:
  // Port 0 lets the system pick a free port, and getsockname reads the chosen one back, so no
  // fixed port can clash. The serving thread starts last, once listener_ and port_ are set.
  LoopbackServer() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener_, 16);
    int len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // The order matters: closing the listener makes accept return INVALID_SOCKET so serve() returns,
  // only then can join finish, and WSACleanup comes after because the thread uses sockets until it
  // exits.
  ~LoopbackServer() {
    closesocket(listener_);  // ends accept()
    thread_.join();
    WSACleanup();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Returns a copy taken under the lock, so the test can read it while the server thread may still
  // be appending.
  std::vector<std::string> requests() {
    std::lock_guard lock(m_);
    return requests_;
  }

 private:
  // Unknown paths get a 500 whose body names the path, so a stray request shows up as a failed
  // body check.
  static std::string respond(const std::string& path) {
    // Every answer carries both Content-Length and Connection: close.
    auto reply = [](const std::string& status, const std::string& headers, const std::string& body) {
      return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
             "\r\nConnection: close\r\n\r\n" + body;
    };
    if (path == "/utf8") return reply("200 OK", "Content-Type: text/html; charset=utf-8\r\n", "Привет ✓");
    // The last body byte is not valid UTF-8, so this path checks that invalid bytes are replaced
    // when no charset is declared.
    if (path == "/nocharset") return reply("200 OK", "Content-Type: text/html\r\n", "Привет \xFF");
    // "Привет" in windows-1251 and in KOI8-R.
    if (path == "/cp1251")
      return reply("200 OK", "Content-Type: text/html; charset=\"Windows-1251\"\r\n", "\xCF\xF0\xE8\xE2\xE5\xF2");
    if (path == "/koi8")
      return reply("200 OK", "Content-Type: text/plain;charset=koi8-r\r\n", "\xF0\xD2\xC9\xD7\xC5\xD4");
    if (path == "/missing") return reply("404 Not Found", "Content-Type: text/html\r\n", "no such player");
    // /hop/N redirects to hop N-1 until N is 0. For example, /hop/3 gives the absolute "/hop/2",
    // which gives the relative "1", resolved against /hop/2 to /hop/1, which gives "/hop/0".
    // /hop/N therefore needs exactly N redirects.
    if (path.starts_with("/hop/")) {
      int left = std::stoi(path.substr(5));
      if (left == 0) return reply("200 OK", "", "arrived");
      // Alternate absolute and relative locations.
      std::string next = left % 2 ? "/hop/" + std::to_string(left - 1) : std::to_string(left - 1);
      return reply("302 Found", "Location: " + next + "\r\n", "");
    }
    // The target is on another host, not this loopback server.
    if (path == "/away") return reply("302 Found", "Location: http://example.invalid/players/x\r\n", "");
    // Past the 4 MiB cap: declared, and only found out while reading.
    if (path == "/huge") return reply("200 OK", "", std::string(5u << 20, 'x'));
    // The same 5 MiB (5u << 20 bytes) with no Content-Length, so the client can only find the size
    // out by reading until the server closes.
    if (path == "/huge-unsized") return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5u << 20, 'x');
    return reply("500 Internal Server Error", "", "unexpected " + path);
  }

  // Reads until the blank line that ends the headers or until the peer stops sending, logs the
  // request, answers, then half-closes the socket before closing it so the client sees the end of
  // the answer.
  void serve() {
    for (;;) {
      SOCKET c = accept(listener_, nullptr, nullptr);
      if (c == INVALID_SOCKET) return;
      // A client that refuses an answer stops reading; the send must not wait for it forever.
      DWORD send_timeout_ms = 3000;
      setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&send_timeout_ms), sizeof send_timeout_ms);
      std::string req;
      char buf[4096];
      while (req.find("\r\n\r\n") == std::string::npos) {
        int n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.append(buf, static_cast<size_t>(n));
      }
      {
        std::lock_guard lock(m_);
        requests_.push_back(req);
      }
      // The path is the text between the first two spaces of the request line, so "GET /utf8
      // HTTP/1.1" gives "/utf8". An empty request gives an empty path and therefore a 500.
      size_t sp1 = req.find(' '), sp2 = req.find(' ', sp1 + 1);
      std::string path = sp1 == std::string::npos ? "" : req.substr(sp1 + 1, sp2 - sp1 - 1);
      std::string out = respond(path);
      send(c, out.data(), static_cast<int>(out.size()), 0);
      shutdown(c, SD_SEND);
      closesocket(c);
    }
  }

  // m_ guards requests_. serve() appends to it on the server thread and requests() copies it on
  // the test thread.
  SOCKET listener_;
  int port_ = 0;
  std::thread thread_;
  std::mutex m_;
  std::vector<std::string> requests_;
};

// A browser-like agent string; the first test checks that the server receives it verbatim.
constexpr const char* kAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) HalvexTest/1.0";

TEST(WinHttp, SendsTheUserAgentAndDecodesByTheDeclaredCharset) {
  LoopbackServer server;
  WindowsPlatform p;
  struct Case {
    const char* path;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"/utf8", 200, "Привет ✓"},
      {"/cp1251", 200, "Привет"},
      {"/koi8", 200, "Привет"},
      {"/nocharset", 200, "Привет \xEF\xBF\xBD"},  // UTF-8 when none is declared, invalid bytes replaced
      {"/missing", 404, "no such player"},         // any status comes back with its body
  };
  for (const auto& c : cases) {
    auto r = p.http_get(server.url(c.path), kAgent, 10);
    ASSERT_TRUE(r.has_value()) << c.path << ": " << r.error().message;
    EXPECT_EQ(r->status, c.status) << c.path;
    EXPECT_EQ(r->body, c.body) << c.path;
  }
  // The cases run in order against one server, so requests[0] is the /utf8 request.
  auto requests = server.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests[0].find("User-Agent: " + std::string(kAgent) + "\r\n"), std::string::npos) << requests[0];
  EXPECT_TRUE(requests[0].starts_with("GET /utf8 HTTP/1.1\r\n")) << requests[0];
}

// /hop/10 needs ten redirects, which a limit of 10 allows. /hop/11 needs eleven, one too many.
TEST(WinHttp, FollowsRedirectsUpToTheLimit) {
  LoopbackServer server;
  WindowsPlatform p;
  auto within = p.http_get(server.url("/hop/10"), kAgent, 10);
  ASSERT_TRUE(within.has_value()) << within.error().message;
  EXPECT_EQ(within->status, 200);
  EXPECT_EQ(within->body, "arrived");

  auto beyond = p.http_get(server.url("/hop/11"), kAgent, 10);
  ASSERT_FALSE(beyond.has_value());
  EXPECT_EQ(beyond.error().stage, HttpError::Network);
  EXPECT_NE(beyond.error().message.find("too many redirects"), std::string::npos) << beyond.error().message;
}

TEST(WinHttp, RedirectsStayOnTheHostOrAreHandedToTheCaller) {
  LoopbackServer server;
  WindowsPlatform p;
  // Following a redirect to another host is refused, and the refusal is a Network-stage error.
  auto away = p.http_get(server.url("/away"), kAgent, 10);
  ASSERT_FALSE(away.has_value());
  EXPECT_EQ(away.error().stage, HttpError::Network);
  EXPECT_NE(away.error().message.find("refused"), std::string::npos) << away.error().message;

  // With no redirect allowed the answer is the redirect itself, its target resolved.
  auto handed = p.http_get(server.url("/hop/1"), kAgent, 0);
  ASSERT_TRUE(handed.has_value()) << handed.error().message;
  EXPECT_EQ(handed->status, 302);
  // The Location "/hop/0" comes back as a full URL on the same host and port.
  EXPECT_EQ(handed->location, server.url("/hop/0"));
}

TEST(WinHttp, AnswersOverTheCapFail) {
  LoopbackServer server;
  WindowsPlatform p;
  // Both answers are 5 MiB, over the 4 MiB cap, and both fail at the Read stage whether or not the
  // size was declared.
  for (const char* path : {"/huge", "/huge-unsized"}) {
    auto r = p.http_get(server.url(path), kAgent, 10);
    ASSERT_FALSE(r.has_value()) << path;
    EXPECT_EQ(r.error().stage, HttpError::Read) << path;
    EXPECT_EQ(r.error().message, "the answer is larger than 4 MiB") << path;
  }
}

TEST(WinHttp, TransportFailuresAreNetworkErrors) {
  // A port that was just free: nothing listens there.
  int port = 0;
  {
    LoopbackServer probe;
    port = std::stoi(probe.url("").substr(std::string("http://127.0.0.1:").size()));
  }
  WindowsPlatform p;
  auto refused = p.http_get("http://127.0.0.1:" + std::to_string(port) + "/", kAgent, 10);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().stage, HttpError::Network);
  EXPECT_NE(refused.error().message.find("12029"), std::string::npos) << refused.error().message;

  // A malformed URL and a non-http scheme are reported at the Network stage too.
  auto bad = p.http_get("not a url", kAgent, 10);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().stage, HttpError::Network);
  auto ftp = p.http_get("ftp://127.0.0.1/x", kAgent, 10);
  ASSERT_FALSE(ftp.has_value());
  EXPECT_EQ(ftp.error().stage, HttpError::Network);
}

}  // namespace
}  // namespace halvex::platform
