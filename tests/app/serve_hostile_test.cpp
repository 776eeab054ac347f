// Serve mode under hostile local clients: slow heads, held streams, header floods, smuggled
// requests. Every client is on the loopback interface and bounded in count and time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/app_test_support.h"
#include "app/bridge.h"
#include "app/serve.h"
#include "app/http_server.h"
#include "app/serve_test_client.h"

namespace halvex::test {
namespace {

using namespace std::chrono_literals;

int connect_to(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ADD_FAILURE() << "cannot connect";
    return -1;
  }
  return fd;
}

// Sends what the peer takes; false once it stopped taking (closed or reset).
bool send_all(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t n = ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    s.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Everything the server sends until it closes; the guard only ends a test that would hang.
std::string read_to_close(int fd, std::chrono::seconds guard = 20s) {
  std::string out;
  auto until = std::chrono::steady_clock::now() + guard;
  char buf[4096];
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

size_t count_of(std::string_view hay, std::string_view needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string_view::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

class HostileClients : public RunningServeTest {
 protected:
  std::string host() const { return "127.0.0.1:" + std::to_string(port); }
};

TEST_F(HostileClients, CommandsAreAnsweredWhileSlowHeadsAndEventStreamsHoldConnections) {
  // 40 clients that drip a head one byte at a time, none of them finishing.
  std::vector<int> slow;
  for (int i = 0; i < 40; ++i) slow.push_back(connect_to(port));
  std::atomic<bool> stop{false};
  std::thread dripper([&] {
    const std::string head = "GET / HTTP/1.1\r\nX-Slow: " + std::string(4096, 'a');
    for (size_t at = 0; !stop && at < head.size(); ++at) {
      for (int fd : slow) (void)::send(fd, &head[at], 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(50ms);
    }
  });
  // 32 event streams held open.
  std::vector<int> streams;
  for (int i = 0; i < 32; ++i) {
    int fd = connect_to(port);
    send_all(fd, "GET /events?token=" + server->token() + " HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
    streams.push_back(fd);
  }

  HttpConnection c(port, 20s);  // a guard, not a measurement
  auto r = c.request("POST", "/ipc/detect_cs2", {{"Authorization", "Bearer " + server->token()}}, "{}");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(r->body.find("\"ok\""), std::string::npos) << r->body;

  // Streams beyond the cap are turned away at once rather than holding a thread.
  size_t open = 0, busy = 0;
  for (int fd : streams) {
    pollfd p{fd, POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 20000), 0);
    char buf[512];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    std::string got(buf, n > 0 ? static_cast<size_t>(n) : 0);
    if (got.starts_with("HTTP/1.1 200")) ++open;
    else if (got.starts_with("HTTP/1.1 503")) ++busy;
  }
  EXPECT_EQ(open + busy, 32u);
  EXPECT_GT(busy, 0u);

  stop = true;
  dripper.join();
  for (int fd : slow) ::close(fd);
  for (int fd : streams) ::close(fd);
}

// A page that reloads leaves its old stream behind without a word: the server must notice the
// closed client and free its place, or a few reloads would lock the page out of events.
TEST_F(HostileClients, StreamsOfClosedClientsFreeTheirPlaces) {
  auto open_stream = [&] {
    int fd = connect_to(port);
    send_all(fd, "GET /events?token=" + server->token() + " HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
    pollfd p{fd, POLLIN, 0};
    char buf[64];
    ssize_t n = ::poll(&p, 1, 20000) > 0 ? ::recv(fd, buf, sizeof buf, 0) : 0;
    return std::pair{fd, std::string(buf, n > 0 ? static_cast<size_t>(n) : 0)};
  };
  for (int round = 0; round < 3; ++round) {
    std::vector<int> fds;
    size_t served = 0;
    // Places may still be held by the previous round's closed streams: retry until all are served.
    for (int tries = 0; served < 8 && tries < 100; ++tries) {
      auto [fd, got] = open_stream();
      if (got.starts_with("HTTP/1.1 200")) {
        ++served;
        fds.push_back(fd);
      } else {
        ASSERT_TRUE(got.starts_with("HTTP/1.1 503")) << got;
        ::close(fd);
        std::this_thread::sleep_for(50ms);
      }
    }
    EXPECT_EQ(served, 8u) << "round " << round;
    for (int fd : fds) ::close(fd);
  }
}

TEST_F(HostileClients, ASlowHeadIsCutOffAfterItsDeadline) {
  int fd = connect_to(port);
  send_all(fd, "GET / HTTP/1.1\r\n");
  std::string got = read_to_close(fd);  // the server ends it, though the client never does
  EXPECT_TRUE(got.starts_with("HTTP/1.1 408")) << got;
  ::close(fd);
}

TEST_F(HostileClients, MalformedOrOversizedHeadsAreRefusedBeforeAnyHandler) {
  const std::string token_header = "Authorization: Bearer " + server->token() + "\r\n";
  std::string many_fields, long_field = "X-Long: " + std::string(40 * 1024, 'a') + "\r\n";
  for (int i = 0; i < 101; ++i) many_fields += "X-" + std::to_string(i) + ": y\r\n";
  struct Case {
    const char* what;
    std::string head;
    const char* status;
  } cases[] = {
      {"101 fields", "GET / HTTP/1.1\r\nHost: " + host() + "\r\n" + many_fields + "\r\n", "431"},
      {"a head over 32 KiB", "GET / HTTP/1.1\r\nHost: " + host() + "\r\n" + long_field + "\r\n", "431"},
      {"two Host fields", "GET / HTTP/1.1\r\nHost: " + host() + "\r\nHost: " + host() + "\r\n\r\n", "400"},
      {"no Host field", "GET / HTTP/1.1\r\n\r\n", "400"},
      {"two Origin fields",
       "GET / HTTP/1.1\r\nHost: " + host() + "\r\nOrigin: http://" + host() + "\r\nOrigin: http://" + host() +
           "\r\n\r\n",
       "400"},
      {"disagreeing lengths",
       "POST /ipc/detect_cs2 HTTP/1.1\r\nHost: " + host() + "\r\n" + token_header +
           "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}",
       "400"},
      {"length beside chunked",
       "POST /ipc/detect_cs2 HTTP/1.1\r\nHost: " + host() + "\r\n" + token_header +
           "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n{}",
       "400"},
      {"a foreign Host", "GET / HTTP/1.1\r\nHost: attacker.example:" + std::to_string(port) + "\r\n\r\n", "403"},
      {"a foreign Origin", "GET / HTTP/1.1\r\nHost: " + host() + "\r\nOrigin: http://attacker.example\r\n\r\n", "403"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int fd = connect_to(port);
    send_all(fd, c.head);
    std::string got = read_to_close(fd);
    EXPECT_TRUE(got.starts_with(std::string("HTTP/1.1 ") + c.status)) << got.substr(0, 200);
    EXPECT_EQ(count_of(got, "HTTP/1.1 "), 1u);
    ::close(fd);
  }
}

TEST_F(HostileClients, AHeaderFloodIsCutOffEarly) {
  int fd = connect_to(port);
  send_all(fd, "GET / HTTP/1.1\r\nHost: " + host() + "\r\n");
  // Far more fields than any buffer between the two ends holds: the server stops reading long before.
  const std::string block = [] {
    std::string b;
    for (int i = 0; i < 1000; ++i) b += "X: y\r\n";
    return b;
  }();
  size_t sent_blocks = 0;
  while (sent_blocks < 20000 && send_all(fd, block)) ++sent_blocks;
  std::string got = read_to_close(fd);
  EXPECT_LT(sent_blocks, 20000u);
  EXPECT_TRUE(got.empty() || got.starts_with("HTTP/1.1 431")) << got.substr(0, 200);
  ::close(fd);
}

TEST_F(HostileClients, ARefusedRequestsBodyIsNeverAnsweredAsARequest) {
  const std::string hidden = "GET / HTTP/1.1\r\nHost: " + host() + "\r\n\r\n";
  struct Case {
    const char* what;
    std::string extra;  // fields that get the request refused
    const char* status;
    size_t length = 0;  // the declared body length, when not the hidden request's
  } cases[] = {
      {"no token", "", "401"},
      {"a foreign Origin", "Authorization: Bearer " + server->token() + "\r\nOrigin: http://attacker.example\r\n",
       "403"},
      {"a body over the limit", "Authorization: Bearer " + server->token() + "\r\n", "413", kMaxBodyBytes + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int fd = connect_to(port);
    send_all(fd, "POST /ipc/detect_cs2 HTTP/1.1\r\nHost: " + host() + "\r\n" + c.extra +
                     "Content-Length: " + std::to_string(c.length ? c.length : hidden.size()) + "\r\n\r\n");
    // The refusal arrives before the body is sent, which then comes in a segment of its own.
    pollfd p{fd, POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 20000), 0);
    send_all(fd, hidden);
    std::string got = read_to_close(fd);
    EXPECT_TRUE(got.starts_with(std::string("HTTP/1.1 ") + c.status)) << got.substr(0, 200);
    EXPECT_EQ(count_of(got, "HTTP/1.1 "), 1u) << got;
    ::close(fd);
  }
}

TEST_F(HostileClients, KeptAliveConnectionsStillCarrySeveralRequests) {
  int fd = connect_to(port);
  const std::string get = "GET /index.html HTTP/1.1\r\nHost: " + host() + "\r\n\r\n";
  send_all(fd, get + get + "GET /index.html HTTP/1.1\r\nHost: " + host() + "\r\nConnection: close\r\n\r\n");
  std::string got = read_to_close(fd);
  EXPECT_EQ(count_of(got, "HTTP/1.1 200"), 3u);
  ::close(fd);
}

TEST(RequestHead, ParsesFieldsAndRefusesAmbiguity) {
  http::Request h;
  ASSERT_FALSE(http::parse_head("GET /a%20b?c=d HTTP/1.1\r\nHost: x\r\nX-Y:  z ", 10, h));
  EXPECT_EQ(h.method, "GET");
  EXPECT_EQ(h.path, "/a b");
  EXPECT_EQ(h.param("c"), "d");
  EXPECT_EQ(h.header("x-y"), "z");
  struct Case {
    const char* head;
    size_t max_fields;
    std::optional<int> status;
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: x\r\n y", 10, 400},  // a folded line
      {"GET / HTTP/1.1\r\nHost: x\r\nBad Name: y", 10, 400},
      {"GET / HTTP/1.1\r\nHost: x\r\nContent-Length: -1", 10, 400},
      {"GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 1 2", 10, 400},
      {"GET / HTTP/1.1\r\nHost: x\r\nA: 1", 1, 431},
      {"GET / HTTP/2.0\r\nHost: x", 10, 400},
      {"GET http://x/ HTTP/1.1\r\nHost: x", 10, 400},
      {"GET / HTTP/1.1\r\nHost: x\r\nhost: x", 10, 400},
      {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\ncontent-length: 3", 10, std::nullopt},  // agreeing
  };
  for (const auto& c : cases) {
    http::Request req;
    auto refusal = http::parse_head(c.head, c.max_fields, req);
    EXPECT_EQ(refusal ? std::optional<int>(refusal->status) : std::nullopt, c.status) << c.head;
  }
}

}  // namespace
}  // namespace halvex::test
