// Serve mode: what it answers, what it refuses, and its event stream.
#include <atomic>
#include <chrono>
#include <csignal>
#include <regex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "app/assets.h"
#include "app/bridge.h"
#include "app/serve.h"
#include "app/app_test_support.h"
#include "app/serve_test_client.h"

namespace halvex::test {
namespace {

using namespace std::chrono_literals;

// nested(n) is n empty arrays, one inside the next. Inside {"a": ...} the object adds a level, so
// nested(63) makes 64 levels and nested(64) makes 65.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// RunningServeTest supplies port, server and fixture. Each helper opens one request through
// http_request.
class ServeTest : public RunningServeTest {
 protected:
  std::optional<HttpReply> get(const std::string& path, const Headers& headers = {}) const {
    return http_request(port, "GET", path, headers);
  }
  // own("localhost") gives "localhost:<port>", a Host or Origin the server accepts as its own.
  std::string own(const char* host) const { return std::string(host) + ":" + std::to_string(port); }
  Headers auth() const { return {{"Authorization", "Bearer " + server->token()}}; }

  std::optional<HttpReply> post(const std::string& command, const std::string& body, const Headers& headers) {
    return http_request(port, "POST", "/ipc/" + command, headers, body);
  }
  // Command failures still come back as status 200, with an "error" member in the body.
  // Json::parse throws if the body is not JSON.
  Json ipc(const std::string& command, const Json& args) {
    auto r = post(command, args.dump(), auth());
    EXPECT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    return Json::parse(r->body);
  }
};

// Forty-three URL-safe characters is the unpadded base64url length of 32 bytes. The token travels
// in the URL fragment.
TEST_F(ServeTest, TokenIsLongRandomAndUrlSafe) {
  EXPECT_TRUE(std::regex_match(server->token(), std::regex("[A-Za-z0-9_-]{43}")));
  EXPECT_NE(random_token(), random_token());
  EXPECT_EQ(server->url(), "http://127.0.0.1:" + std::to_string(port) + "/#token=" + server->token());
}

// Each request differs from an accepted one in one respect.
TEST_F(ServeTest, RefusesRequestsWithoutTheTokenFromElsewhereOrMalformed) {
  const std::string token = server->token();
  // A guess of the same length checks that the token comparison looks at the content, not only the
  // length.
  std::string same_length_guess(token.size(), 'A');
  // The braces make the oversized body a valid JSON object, so a 413 can only come from its size.
  std::string big(kMaxBodyBytes + 10, ' ');
  big.front() = '{';
  big.back() = '}';
  struct Case {
    const char* what;
    std::string method, path;
    Headers headers;
    std::string body;
    int status;
  };
  // Bearer in the Authorization header is the only way a command accepts the token; a query token
  // is refused. /events and /live take it in the query.
  const std::vector<Case> cases = {
      {"no token", "POST", "/ipc/detect_cs2", {}, "{}", 401},
      {"wrong token", "POST", "/ipc/detect_cs2", {{"Authorization", "Bearer " + same_length_guess}}, "{}", 401},
      {"token prefix", "POST", "/ipc/detect_cs2", {{"Authorization", "Bearer " + token.substr(0, 10)}}, "{}", 401},
      {"token without the Bearer scheme", "POST", "/ipc/detect_cs2", {{"Authorization", token}}, "{}", 401},
      {"token in the query", "POST", "/ipc/detect_cs2?token=" + token, {}, "{}", 401},
      {"events without token", "GET", "/events", {}, "", 401},
      {"events with a wrong token", "GET", "/events?token=" + same_length_guess, {}, "", 401},
      {"live statistics without token", "GET", "/live", {}, "", 401},
      {"live statistics with a wrong token", "GET", "/live?token=" + same_length_guess, {}, "", 401},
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
  // A refused request must not carry an "ok" member, which would mean a command ran.
  for (const auto& c : cases) {
    auto r = http_request(port, c.method, c.path, c.headers, c.body);
    ASSERT_TRUE(r) << c.what;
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

  // An unknown command is answered with 200 and an error text, not with an HTTP error status.
  EXPECT_EQ(ipc("no_such_command", Json::object()), (Json{{"error", "Command no_such_command not found"}}));
  Json bad = ipc("detect_cs2", {{"overridePath", 5}});
  ASSERT_TRUE(bad.contains("error"));
  EXPECT_TRUE(bad["error"].get<std::string>().starts_with("invalid args `overridePath` for command `detect_cs2`: "))
      << bad;
  Json missing = ipc("detect_cs2", {{"overridePath", (fixture.dir / "nowhere").string()}});
  // The dispatcher's error text, non-ASCII included, reaches the client unchanged.
  EXPECT_EQ(missing["error"], "cs2.exe не найден в указанной папке: " + (fixture.dir / "nowhere").string());
}

// get sends no Accept-Encoding, so every file must come back as its identity bytes, each with the
// security policy header.
TEST_F(ServeTest, ServesEveryInterfaceFileWithItsTypeAndThePolicy) {
  ASSERT_FALSE(assets::table().empty());
  for (const auto& e : assets::table()) {
    auto r = get(e.path);
    ASSERT_TRUE(r) << e.path;
    EXPECT_EQ(r->status, 200) << e.path;
    EXPECT_EQ(r->header("Content-Type"), e.mime) << e.path;
    EXPECT_EQ(r->body, e.identity.view()) << e.path;
    std::string csp = r->header("Content-Security-Policy");
    EXPECT_NE(csp.find("script-src 'self' 'unsafe-eval'"), std::string::npos) << csp;
    EXPECT_NE(csp.find("object-src 'none'"), std::string::npos) << csp;
    EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos) << csp;
  }
  auto page = get("/");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<title>Halvex</title>"), std::string::npos);
  // Near misses of real paths, such as "/index.htm", must not fall back to any file.
  for (const char* missing : {"/assets/missing.js", "/index.htm", "/brand/none.png"}) {
    auto r = get(missing);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << missing;
  }
}

TEST_F(ServeTest, AnswersFilesFromTheirStoredFormsWithValidators) {
  bool some_compressed = false;
  for (const auto& e : assets::table()) {
    // This check guards against a table with no compressed forms, which would leave the loop
    // testing identity alone.
    some_compressed |= e.brotli.size > 0 && e.gzip.size > 0;
    // All eight requests for a file share one connection, which also checks that replies,
    // including 304s, leave it usable.
    HttpConnection c(port);  // one kept-alive connection per file
    for (std::string accept : {"", "gzip", "br", "gzip, deflate, br"}) {
      SCOPED_TRACE(std::string(e.path) + " Accept-Encoding: " + accept);
      Headers headers;
      if (!accept.empty()) headers.emplace_back("Accept-Encoding", accept);
      // The expected coding comes from choose_coding itself, so this checks that the server
      // applies the same choice.
      auto coding = assets::choose_coding(accept, e);
      auto r = c.request("GET", e.path, headers);
      ASSERT_TRUE(r);
      EXPECT_EQ(r->status, 200);
      EXPECT_EQ(r->body, assets::bytes_of(e, coding).view());
      EXPECT_EQ(r->header("Content-Encoding"), assets::content_encoding(coding));
      EXPECT_EQ(r->header("ETag"), assets::etag(e, coding));
      // Immutable files may be cached for 31536000 seconds (365 days). The rest must be
      // revalidated on each use.
      EXPECT_EQ(r->header("Cache-Control"), e.immutable ? "public, max-age=31536000, immutable" : "no-cache");

      // An unrelated tag comes first in the list, so a match on the second member must still give
      // 304, with an empty body and no Content-Length.
      headers.emplace_back("If-None-Match", "\"other\", " + assets::etag(e, coding));
      auto again = c.request("GET", e.path, headers);
      ASSERT_TRUE(again);
      EXPECT_EQ(again->status, 304);
      EXPECT_EQ(again->body, "");
      EXPECT_FALSE(again->has_header("Content-Length"));
    }
  }
  EXPECT_TRUE(some_compressed) << "no file of the table has compressed forms";
  // The bundler names its output by content: the page's main script may be kept for good.
  if (assets::interface_built()) {
    auto page = get("/");
    ASSERT_TRUE(page);
    std::smatch script;
    // The page names its main script by a content-derived file name, which is found here by
    // pattern.
    ASSERT_TRUE(std::regex_search(page->body, script, std::regex(R"re(/assets/index-[^"]+\.js)re")));
    const auto* e = assets::find(script.str());
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->immutable);
    EXPECT_GT(e->brotli.size, 0u);
    // The page that names the hashed scripts is not itself immutable.
    EXPECT_FALSE(assets::find("/index.html")->immutable);
  }
}

// The server's end of the connection whose client end is bound to `client_port`: one of this
// process's own sockets.
int server_end_of(int server_port, int client_port) {
  // The server runs in this process, so its accepted socket is one of the descriptors listed under
  // /proc/self/fd. Descriptors that are not connected IPv4 sockets are skipped.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in local{}, peer{};
    socklen_t n = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &n) != 0 || local.sin_family != AF_INET) continue;
    n = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &n) != 0) continue;
    // The client's own socket has the ports the other way round, so only the server's end matches.
    // If no socket matches, the function returns -1.
    if (ntohs(local.sin_port) == server_port && ntohs(peer.sin_port) == client_port) return fd;
  }
  return -1;
}

// Without TCP_NODELAY a reply that leaves in two segments waits for the client's delayed
// acknowledgement of the first (about 40 ms per request on a kept-alive connection).
TEST_F(ServeTest, AcceptedConnectionsAreNotHeldForAcknowledgements) {
  HttpConnection c(port);
  auto r = c.request("GET", "/index.html");
  ASSERT_TRUE(r);  // answered, so accepted and still open
  sockaddr_in local{};
  socklen_t n = sizeof local;
  ASSERT_EQ(::getsockname(c.fd(), reinterpret_cast<sockaddr*>(&local), &n), 0);
  // The client's local port, its ephemeral one, picks out which accepted connection is this one.
  int accepted = server_end_of(port, ntohs(local.sin_port));
  ASSERT_GE(accepted, 0);
  int nodelay = 0;
  socklen_t len = sizeof nodelay;
  ASSERT_EQ(::getsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &nodelay, &len), 0);
  EXPECT_NE(nodelay, 0);
}

TEST_F(ServeTest, StreamsEventsToEveryOpenStreamAndEndsThemOnStop) {
  const std::string frame = "event: cs2://config-changed\ndata: {\"file\":\"config.cfg\",\"kind\":\"modify\"}\n\n";
  std::atomic<int> got{0};
  auto listen = [&] {
    std::string seen;
    HttpConnection cl(port);
    // The callback returns false to stop reading once the frame is seen and true to keep going.
    // Data is accumulated because a frame may arrive split over several calls.
    cl.request("GET", "/events?token=" + server->token(), {}, {}, [&](std::string_view data) {
      seen.append(data);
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
  std::thread open_stream([&] { get("/events?token=" + server->token()); });
  std::this_thread::sleep_for(200ms);
  auto t0 = std::chrono::steady_clock::now();
  server->stop();
  open_stream.join();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);
}

// The live statistics stream samples at once and then on a one-second beat, and only while its
// client holds it: the machine's samples are taken in turn, so the sample a command gets after
// the stream closed shows how many the stream took.
TEST(ServeLiveStream, SamplesOnTheBeatWhileHeldAndStopsWhenLeft) {
  SteamFixture fixture;
  Json machine = fixture.machine();
  // The nine entries give CPU usage 10, 20, ... 90, one per sample, in order.
  machine["system"] = Json::array();
  for (int cpu = 10; cpu <= 90; cpu += 10)
    machine["system"].push_back({{"cpus", {{{"brand", "Sim CPU"}, {"mhz", 3900}}}},
                                 {"cpu_usage_percent", cpu},
                                 {"memory", {{"total_bytes", 16ull << 30}, {"available_bytes", 8ull << 30}}}});
  auto platform = sim(machine);
  ServeServer server(*platform);
  // bind(0) takes a free port and returns it or an error.
  auto port = server.bind(0);
  ASSERT_TRUE(port) << port.error();
  std::thread runner([&] { server.run(); });

  std::vector<Json> samples;
  std::vector<std::chrono::steady_clock::time_point> times;
  {
    HttpConnection cl(*port);
    std::string seen;
    cl.request("GET", "/live?token=" + server.token(), {}, {}, [&](std::string_view data) {
      seen.append(data);
      // Each frame ends at a blank line. Whole frames are parsed and erased, and a partial one
      // waits for the next data.
      for (size_t end; (end = seen.find("\n\n")) != std::string::npos; seen.erase(0, end + 2)) {
        std::string frame = seen.substr(0, end);
        EXPECT_TRUE(frame.starts_with("event: sample\ndata: ")) << frame;
        samples.push_back(Json::parse(frame.substr(frame.find("data: ") + 6)));
        times.push_back(std::chrono::steady_clock::now());
      }
      // Returning false after two samples closes the stream.
      return samples.size() < 2;
    });
  }  // the client leaves
  ASSERT_EQ(samples.size(), 2u);
  // The first sample comes at once and the second one beat later.
  EXPECT_EQ(samples[0]["ok"]["cpu_usage_percent"], 10);
  EXPECT_EQ(samples[1]["ok"]["cpu_usage_percent"], 20);
  EXPECT_GE(times[1] - times[0], 700ms);  // a beat, not a loop

  // Had the stream kept sampling during these 2.5 s it would have taken 30 and 40, so the command
  // sees 30 only if the stream took exactly two.
  std::this_thread::sleep_for(2500ms);  // two more beats, had the stream gone on sampling
  auto r =
      http_request(*port, "POST", "/ipc/get_realtime_stats", {{"Authorization", "Bearer " + server.token()}}, "{}");
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body)["ok"]["cpu_usage_percent"], 30);
  server.stop();
  runner.join();
}

// A stop that comes before the listener has started must still end run(); found hanging under ASan.
TEST(ServeServerLifecycle, StopRightAfterStartEndsRun) {
  SteamFixture fixture;
  auto platform = sim(fixture.machine());
  // Even rounds stop at once, and odd rounds wait i ms, so stop() lands before, during and after
  // run() starts listening.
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
  // This must return at once; a run() that listened after the stop would hang the test.
  never_run.run();
}

// The application window's own calls reach its hook, behind the same token; every other command
// still goes to the dispatcher, and without a hook they are unknown commands.
TEST(ServeServerNativeCalls, OnlyTheShellsOwnCallsReachTheHook) {
  SteamFixture fixture;
  auto platform = sim(fixture.machine());
  // The same calls are made to a server with the hook and to one without it.
  for (bool hooked : {true, false}) {
    SCOPED_TRACE(hooked ? "with the hook" : "without it");
    ServeServer server(*platform);
    std::vector<std::string> seen;
    if (hooked)
      server.set_native_calls([&seen](const std::string& command, const Json& args) -> Result<Json> {
        seen.push_back(command);
        if (command == "__pick_folder") return Json{{"path", args.value("start", "")}};
        return fail("unknown shell call " + command);
      });
    auto port = server.bind(0);
    ASSERT_TRUE(port) << port.error();
    std::thread runner([&] { server.run(); });
    // On a failed request an empty HttpReply is returned, so the checks below fail instead of
    // dereferencing nothing.
    auto call = [&](const std::string& command, const std::string& body, bool with_token = true) {
      Headers h;
      if (with_token) h.push_back({"Authorization", "Bearer " + server.token()});
      auto r = http_request(*port, "POST", "/ipc/" + command, h, body);
      EXPECT_TRUE(r);
      return r ? *r : HttpReply{};
    };

    // A shell call without the token is refused before the hook, so it never appears in seen.
    EXPECT_EQ(call("__pick_folder", R"({"start":"C:\\Games"})", false).status, 401);
    auto picked = call("__pick_folder", R"({"start":"C:\\Games"})");
    EXPECT_EQ(picked.status, 200);
    Json expected = hooked ? Json{{"ok", {{"path", "C:\\Games"}}}} : Json{{"error", "Command __pick_folder not found"}};
    EXPECT_EQ(Json::parse(picked.body), expected);
    auto other = Json::parse(call("__open_external", "{}").body);
    EXPECT_EQ(other["error"], hooked ? "unknown shell call __open_external" : "Command __open_external not found");
    EXPECT_TRUE(Json::parse(call("detect_cs2", "{}").body)["ok"]["found"].get<bool>());
    std::vector<std::string> reached;
    if (hooked) reached = {"__pick_folder", "__open_external"};
    // Exactly the two authenticated shell calls reached the hook; detect_cs2 went to the
    // dispatcher.
    EXPECT_EQ(seen, reached);

    server.stop();
    runner.join();
  }
}

// The real binary: its one line on stdout, a fresh token per run, a clean exit on SIGTERM.
struct ServeProcess {
  pid_t pid = -1;
  int out = -1;
  std::string line;

  // The child sends its stdout to the pipe and its stderr to /dev/null, then runs the binary,
  // exiting with 127 if execv fails. The parent reads the first line a byte at a time, stopping at
  // a newline, at end of file or after 10 s of silence.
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
    // pid is -1 once the process has been reaped, and -1 or less if fork failed.
    if (pid <= 0) return -1;
    kill(pid, SIGTERM);
    return wait_exit();
  }
  int wait_exit() {
    // 200 tries 50 ms apart give the 10 s limit.
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        // A process ended by a signal reports 128 plus the signal number, as shells do.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(50ms);
    }
    return -1;
  }
  // Any process still running is killed and reaped, so no test leaves a server behind.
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
  // One run uses the default port and one asks for port 0. Both must print the address line, each
  // with its own token.
  ServeProcess first({"serve", "--platform", platform});
  ServeProcess second({"serve", "--port", "0", "--platform", platform});
  const std::regex shape(R"(Halvex serving at http://127\.0\.0\.1:(\d+)/#token=([A-Za-z0-9_-]{32,}))");
  std::smatch m1, m2;
  ASSERT_TRUE(std::regex_match(first.line, m1, shape)) << first.line;
  ASSERT_TRUE(std::regex_match(second.line, m2, shape)) << second.line;
  EXPECT_NE(m1[2].str(), m2[2].str());

  int port = std::stoi(m1[1].str());
  auto r = http_request(port, "POST", "/ipc/detect_cs2", {{"Authorization", "Bearer " + m1[2].str()}}, "{}");
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body)["ok"]["found"], true) << r->body;

  // A port already taken is a clear failure, not a silent second server.
  ServeProcess taken({"serve", "--port", m1[1].str(), "--platform", platform});
  // The process fails before printing its address and exits with status 1.
  EXPECT_EQ(taken.line, "");
  EXPECT_EQ(taken.wait_exit(), 1);

  // SIGTERM must end each server with exit status 0.
  EXPECT_EQ(first.stop(), 0);
  EXPECT_EQ(second.stop(), 0);
}

}  // namespace
}  // namespace halvex::test
