// Serve mode: what it answers, what it refuses, and its event stream.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <regex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "app/assets.h"
#include "app/bridge.h"
#include "app/serve.h"
#include "app/app_test_support.h"

namespace halvex::test {
namespace {

using namespace std::chrono_literals;

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

class ServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform = sim(fixture.machine());
    server = std::make_unique<ServeServer>(*platform);
    auto bound = server->bind(0);
    ASSERT_TRUE(bound) << bound.error();
    port = *bound;
    runner = std::thread([this] { server->run(); });
  }
  void TearDown() override {
    server->stop();
    runner.join();
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(10, 0);
    return c;
  }
  std::string own(const char* host) const { return std::string(host) + ":" + std::to_string(port); }
  httplib::Headers auth() const { return {{"Authorization", "Bearer " + server->token()}}; }

  httplib::Result post(const std::string& command, const std::string& body, httplib::Headers headers) {
    return client().Post(("/ipc/" + command).c_str(), headers, body, "application/json");
  }
  Json ipc(const std::string& command, const Json& args) {
    auto r = post(command, args.dump(), auth());
    EXPECT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    return Json::parse(r->body);
  }

  SteamFixture fixture;
  std::unique_ptr<platform::SimPlatform> platform;
  std::unique_ptr<ServeServer> server;
  std::thread runner;
  int port = 0;
};

TEST_F(ServeTest, TokenIsLongRandomAndUrlSafe) {
  EXPECT_TRUE(std::regex_match(server->token(), std::regex("[A-Za-z0-9_-]{43}")));
  EXPECT_NE(random_token(), random_token());
  EXPECT_EQ(server->url(), "http://127.0.0.1:" + std::to_string(port) + "/#token=" + server->token());
}

// Each request differs from an accepted one in one respect.
TEST_F(ServeTest, RefusesRequestsWithoutTheTokenFromElsewhereOrMalformed) {
  const std::string token = server->token();
  std::string same_length_guess(token.size(), 'A');
  std::string big(kMaxBodyBytes + 10, ' ');
  big.front() = '{';
  big.back() = '}';
  struct Case {
    const char* what;
    std::string method, path;
    httplib::Headers headers;
    std::string body;
    int status;
  };
  const std::vector<Case> cases = {
      {"no token", "POST", "/ipc/detect_cs2", {}, "{}", 401},
      {"wrong token", "POST", "/ipc/detect_cs2", {{"Authorization", "Bearer " + same_length_guess}}, "{}", 401},
      {"token prefix", "POST", "/ipc/detect_cs2", {{"Authorization", "Bearer " + token.substr(0, 10)}}, "{}", 401},
      {"token without the Bearer scheme", "POST", "/ipc/detect_cs2", {{"Authorization", token}}, "{}", 401},
      {"token in the query", "POST", "/ipc/detect_cs2?token=" + token, {}, "{}", 401},
      {"events without token", "GET", "/events", {}, "", 401},
      {"events with a wrong token", "GET", "/events?token=" + same_length_guess, {}, "", 401},
      {"page under a foreign Host", "GET", "/", {{"Host", "attacker.example:" + std::to_string(port)}}, "", 403},
      {"command under a foreign Host",
       "POST",
       "/ipc/detect_cs2",
       {{"Host", "attacker.example:" + std::to_string(port)}, {"Authorization", "Bearer " + token}},
       "{}",
       403},
      {"Host without the port", "GET", "/", {{"Host", "127.0.0.1"}}, "", 403},
      {"foreign Origin",
       "POST",
       "/ipc/detect_cs2",
       {{"Origin", "http://attacker.example"}, {"Authorization", "Bearer " + token}},
       "{}",
       403},
      {"Origin on another port",
       "POST",
       "/ipc/detect_cs2",
       {{"Origin", "http://127.0.0.1:1"}, {"Authorization", "Bearer " + token}},
       "{}",
       403},
      {"null Origin", "POST", "/ipc/detect_cs2", {{"Origin", "null"}, {"Authorization", "Bearer " + token}}, "{}", 403},
      {"body over 1 MiB", "POST", "/ipc/detect_cs2", {{"Authorization", "Bearer " + token}}, big, 413},
      {"array body", "POST", "/ipc/detect_cs2", {{"Authorization", "Bearer " + token}}, "[]", 400},
      {"text that is not JSON", "POST", "/ipc/detect_cs2", {{"Authorization", "Bearer " + token}}, "{nope", 400},
      {"empty body", "POST", "/ipc/detect_cs2", {{"Authorization", "Bearer " + token}}, "", 400},
      {"65 levels",
       "POST",
       "/ipc/detect_cs2",
       {{"Authorization", "Bearer " + token}},
       "{\"a\":" + nested(64) + "}",
       400},
      // The accepted neighbours of the cases above.
      {"64 levels",
       "POST",
       "/ipc/detect_cs2",
       {{"Authorization", "Bearer " + token}},
       "{\"a\":" + nested(63) + "}",
       200},
      {"own Origin under localhost",
       "POST",
       "/ipc/detect_cs2",
       {{"Host", own("localhost")}, {"Origin", "http://" + own("localhost")}, {"Authorization", "Bearer " + token}},
       "{}",
       200},
      {"page without a token", "GET", "/", {}, "", 200},
  };
  for (const auto& c : cases) {
    auto cl = client();
    auto r = c.method == "GET" ? cl.Get(c.path.c_str(), c.headers)
                               : cl.Post(c.path.c_str(), c.headers, c.body, "application/json");
    ASSERT_TRUE(r) << c.what << ": " << httplib::to_string(r.error());
    EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
    if (c.status != 200) EXPECT_EQ(r->body.find("\"ok\""), std::string::npos) << c.what;
  }
}

TEST_F(ServeTest, AnswersCommandsWithTheDispatchersValuesAndTexts) {
  Json found = ipc("detect_cs2", Json::object());
  ASSERT_TRUE(found.contains("ok")) << found;
  EXPECT_EQ(found["ok"]["found"], true);
  EXPECT_EQ(found["ok"]["steam_id"], "123456789");
  EXPECT_EQ(found["ok"]["cfg_path"], (fixture.game / "game" / "csgo" / "cfg").string());
  EXPECT_EQ(found["ok"].begin().key(), "found");  // record keys keep their order over the wire

  EXPECT_EQ(ipc("no_such_command", Json::object()), (Json{{"error", "Command no_such_command not found"}}));
  Json bad = ipc("detect_cs2", {{"overridePath", 5}});
  ASSERT_TRUE(bad.contains("error"));
  EXPECT_TRUE(bad["error"].get<std::string>().starts_with("invalid args `overridePath` for command `detect_cs2`: "))
      << bad;
  Json missing = ipc("detect_cs2", {{"overridePath", (fixture.dir / "nowhere").string()}});
  EXPECT_EQ(missing["error"], "cs2.exe не найден в указанной папке: " + (fixture.dir / "nowhere").string());
}

TEST_F(ServeTest, ServesEveryInterfaceFileWithItsTypeAndThePolicy) {
  ASSERT_FALSE(assets::table().empty());
  for (const auto& e : assets::table()) {
    auto r = client().Get(e.path);
    ASSERT_TRUE(r) << e.path;
    EXPECT_EQ(r->status, 200) << e.path;
    EXPECT_EQ(r->get_header_value("Content-Type"), e.mime) << e.path;
    EXPECT_EQ(r->body.size(), e.size) << e.path;
    std::string csp = r->get_header_value("Content-Security-Policy");
    EXPECT_NE(csp.find("script-src 'self' 'unsafe-eval'"), std::string::npos) << csp;
    EXPECT_NE(csp.find("object-src 'none'"), std::string::npos) << csp;
    EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos) << csp;
  }
  auto page = client().Get("/");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<title>Halvex</title>"), std::string::npos);
  for (const char* missing : {"/assets/missing.js", "/index.htm", "/brand/none.png"}) {
    auto r = client().Get(missing);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << missing;
  }
}

TEST_F(ServeTest, StreamsEventsToEveryOpenStreamAndEndsThemOnStop) {
  const std::string frame = "event: cs2://config-changed\ndata: {\"file\":\"config.cfg\",\"kind\":\"modify\"}\n\n";
  std::atomic<int> got{0};
  auto listen = [&] {
    std::string seen;
    auto cl = client();
    cl.Get(("/events?token=" + server->token()).c_str(), [&](const char* data, size_t n) {
      seen.append(data, n);
      if (seen.find(frame) != std::string::npos) {
        ++got;
        return false;
      }
      return true;
    });
  };
  std::thread a(listen), b(listen);
  // The streams may open after an emit: repeat until both have seen one.
  for (int i = 0; i < 200 && got < 2; ++i) {
    server->events().emit("cs2://config-changed", Json{{"file", "config.cfg"}, {"kind", "modify"}});
    std::this_thread::sleep_for(25ms);
  }
  a.join();
  b.join();
  EXPECT_EQ(got, 2);

  // An open stream must not keep the server from stopping.
  std::thread open_stream([&] { client().Get(("/events?token=" + server->token()).c_str()); });
  std::this_thread::sleep_for(200ms);
  auto t0 = std::chrono::steady_clock::now();
  server->stop();
  open_stream.join();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);
}

// A stop that comes before the listener has started must still end run(); found hanging under ASan.
TEST(ServeServerLifecycle, StopRightAfterStartEndsRun) {
  SteamFixture fixture;
  auto platform = sim(fixture.machine());
  for (int i = 0; i < 20; ++i) {
    ServeServer server(*platform);
    ASSERT_TRUE(server.bind(0));
    std::thread runner([&] { server.run(); });
    if (i % 2) std::this_thread::sleep_for(std::chrono::milliseconds(i));
    server.stop();
    runner.join();
  }
  ServeServer never_run(*platform);
  ASSERT_TRUE(never_run.bind(0));
  never_run.stop();  // without run(): returns at once, and a later run() does not listen
  never_run.run();
}

// The real binary: its one line on stdout, a fresh token per run, a clean exit on SIGTERM.
struct ServeProcess {
  pid_t pid = -1;
  int out = -1;
  std::string line;

  explicit ServeProcess(const std::vector<std::string>& args) {
    int pipefd[2];
    if (pipe(pipefd) != 0) throw std::runtime_error("pipe");
    pid = fork();
    if (pid == 0) {
      dup2(pipefd[1], 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      close(pipefd[0]);
      std::vector<char*> argv{const_cast<char*>(HALVEX_BINARY)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(HALVEX_BINARY, argv.data());
      _exit(127);
    }
    close(pipefd[1]);
    out = pipefd[0];
    char c;
    pollfd p{out, POLLIN, 0};
    while (poll(&p, 1, 10000) > 0 && read(out, &c, 1) == 1 && c != '\n') line += c;
  }
  // Exit status after SIGTERM, or -1 if it did not end within 10 s.
  int stop() {
    if (pid <= 0) return -1;
    kill(pid, SIGTERM);
    return wait_exit();
  }
  int wait_exit() {
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(50ms);
    }
    return -1;
  }
  ~ServeProcess() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }
};

TEST(ServeBinary, PrintsItsAddressAndStopsCleanlyOnSignal) {
  SteamFixture fixture;
  const std::string platform = "sim:" + fixture.machine_file().string();
  ServeProcess first({"serve", "--platform", platform});
  ServeProcess second({"serve", "--port", "0", "--platform", platform});
  const std::regex shape(R"(Halvex serving at http://127\.0\.0\.1:(\d+)/#token=([A-Za-z0-9_-]{32,}))");
  std::smatch m1, m2;
  ASSERT_TRUE(std::regex_match(first.line, m1, shape)) << first.line;
  ASSERT_TRUE(std::regex_match(second.line, m2, shape)) << second.line;
  EXPECT_NE(m1[2].str(), m2[2].str());

  int port = std::stoi(m1[1].str());
  httplib::Client c("127.0.0.1", port);
  auto r = c.Post("/ipc/detect_cs2", {{"Authorization", "Bearer " + m1[2].str()}}, "{}", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body)["ok"]["found"], true) << r->body;

  // A port already taken is a clear failure, not a silent second server.
  ServeProcess taken({"serve", "--port", m1[1].str(), "--platform", platform});
  EXPECT_EQ(taken.line, "");
  EXPECT_EQ(taken.wait_exit(), 1);

  EXPECT_EQ(first.stop(), 0);
  EXPECT_EQ(second.stop(), 0);
}

}  // namespace
}  // namespace halvex::test
