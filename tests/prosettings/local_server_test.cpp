// The HTTP client of this platform against a real server on the loopback interface.
#ifndef _WIN32
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

#include "commands/prosettings/pro_player.h"
#include "common/test_support.h"
#include "platform/host.h"

namespace halvex::prosettings {
namespace {

// Describes one answer from the loopback server; an empty string field leaves its header out.
struct Reply {
  int status = 200;
  std::string content_type;
  std::string body;
  // Sent as a Location header, as given, so a relative target stays relative.
  std::string location;
  std::string encoding;
};
using Handler = std::function<Reply(const std::string& user_agent)>;

// A small HTTP/1.1 server on 127.0.0.1: one connection at a time, closed after each answer.
class LoopbackServer {
 public:
  // Binds an ephemeral loopback port, reads the port back, then starts the serving thread; any
  // failing step throws before the thread exists.
  explicit LoopbackServer(std::map<std::string, Handler> routes) : routes_(std::move(routes)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, so parallel test runs do not collide.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // getsockname fills addr with the port the kernel picked; port_ comes from it on the next
    // line.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("cannot listen on the loopback interface");
    port_ = ntohs(addr.sin_port);
    // Started last, so serve never sees a socket that has not been set up or a port_ that has not
    // been filled in.
    thread_ = std::thread([this] { serve(); });
  }
  // serve polls with a 20 ms timeout, so the thread sees stop_ within about that time. The socket
  // is closed only after the join, so the thread never polls a closed descriptor.
  ~LoopbackServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  int port() const { return port_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // A timeout or a failed poll just goes back to the stop_ check.
      if (::poll(&p, 1, 20) <= 0) continue;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      // Answered on this thread before the next accept, which is what makes the server handle one
      // connection at a time.
      answer(c);
      ::close(c);
    }
  }
  // Reads up to the blank line that ends the headers and ignores any request body. It routes on
  // the exact request target and closes the connection after one answer.
  void answer(int c) {
    std::string req;
    char buf[4096];
    while (req.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      // If the peer closes or recv fails before the headers end, nothing is sent.
      if (n <= 0) return;
      req.append(buf, static_cast<size_t>(n));
    }
    // The target lies between the first two spaces of "GET /path HTTP/1.1"; any query string stays
    // part of it, so it matches no route.
    size_t sp1 = req.find(' '), sp2 = req.find(' ', sp1 + 1);
    std::string path = req.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string agent;
    // Matched with this exact capitalisation; 14 is the length of "\r\nUser-Agent: ". A missing
    // header leaves agent empty.
    if (size_t ua = req.find("\r\nUser-Agent: "); ua != std::string::npos)
      agent = req.substr(ua + 14, req.find("\r\n", ua + 14) - ua - 14);
    auto it = routes_.find(path);
    // Unknown paths get a plain-text 404 rather than failing the connection.
    Reply r = it == routes_.end() ? Reply{404, "text/plain", "no route", ""} : it->second(agent);
    // The reason phrase is a fixed placeholder. Connection: close and Content-Length let the
    // client know where the body ends.
    std::string head = "HTTP/1.1 " + std::to_string(r.status) +
                       " X\r\nConnection: close\r\nContent-Length: " + std::to_string(r.body.size()) + "\r\n";
    if (!r.content_type.empty()) head += "Content-Type: " + r.content_type + "\r\n";
    if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
    if (!r.encoding.empty()) head += "Content-Encoding: " + r.encoding + "\r\n";
    std::string out = head + "\r\n" + r.body;
    // send may write only part of the buffer, so the loop carries on from the offset. MSG_NOSIGNAL
    // stops a peer that has hung up from raising SIGPIPE.
    for (size_t sent = 0; sent < out.size();) {
      ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  // Looked up by exact path from the server thread only; it is never changed after construction.
  std::map<std::string, Handler> routes_;
  int fd_ = -1;
  int port_ = 0;
  // Atomic because the test thread writes it and the server thread reads it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A small gzip stream that expands to `size` zero bytes.
std::string gzip_of_zeros(size_t size) {
  // Relies on head and gzip being on PATH. If popen fails, the result is an empty string.
  std::string cmd = "head -c " + std::to_string(size) + " /dev/zero | gzip -c";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// Each test gets its own server on a fresh port, built before the test body and stopped after it.
class LocalSite : public ::testing::Test {
 protected:
  LoopbackServer server_{{
      {"/players/moved/",
       [](const std::string&) {
         // A relative target; WithoutRedirectsTheTargetIsReported shows the client turning it into
         // an absolute URL.
         return Reply{301, "", "", "/players/b1t/"};
       }},
      {"/players/b1t/",
       [](const std::string& agent) {
         // "Игрок" and the team "Натус" in windows-1251; the agent is echoed back in a cell.
         return Reply{200, "text/html; charset=windows-1251",
                      "<title>\xC8\xE3\xF0\xEE\xEA CS2 Settings</title><table>"
                      "<tr data-field=\"team\"><td>\xCD\xE0\xF2\xF3\xF1</td></tr>"
                      "<tr data-field=\"agent\"><td>" +
                          agent +
                          "</td></tr>"
                          "<tr data-field=\"dpi\"><td>800</td></tr></table>",
                      ""};
       }},
      {"/players/latin/",
       [](const std::string&) {
         // The charset label is quoted; BodiesDecodedByDeclaredCharset expects this latin-1 label
         // to be read as windows-1252.
         return Reply{200, "text/html; charset=\"ISO-8859-1\"", "<tr data-field=\"team\"><td>Caf\xE9 \x80</td></tr>",
                      ""};
       }},
      {"/players/plain/",
       [](const std::string&) {
         // No charset, so the body is read as UTF-8 and the final invalid byte becomes U+FFFD.
         return Reply{200, "text/html", "<tr data-field=\"team\"><td>\xD0\x9D\xD0\x90\xD0\x92\xD0\x98 \xFF</td></tr>",
                      ""};
       }},
      {"/players/ghost/",
       [](const std::string&) {
         // An error status that still carries a full page; the command is expected to parse it
         // anyway.
         return Reply{404, "text/html; charset=utf-8",
                      "<title>Ghost CS2 Settings</title><tr data-field=\"dpi\"><td>400</td></tr>", ""};
       }},
      {"/players/loop/",
       [](const std::string&) {
         // Redirects to itself, so any redirect limit runs out.
         return Reply{302, "", "", "/players/loop/"};
       }},
      // Off the site: a redirect to an admin page on the machine itself.
      {"/players/away/",
       [](const std::string&) {
         return Reply{302, "", "", "http://127.0.0.1:1/admin"};
       }},
      // Past the 4 MiB cap: as sent, and only once unpacked (a few KiB of gzip).
      {"/players/huge/",
       [](const std::string&) {
         // 5u << 20 is 5 MiB, past the 4 MiB limit as sent.
         return Reply{200, "text/html", std::string(5u << 20, 'x'), ""};
       }},
      {"/players/bomb/",
       [](const std::string&) {
         // 64u << 20 zero bytes, sent compressed with Content-Encoding: gzip, so only the unpacked
         // size exceeds the limit.
         return Reply{200, "text/html", gzip_of_zeros(64u << 20), "", "gzip"};
       }},
  }};
  // url("") gives the bare origin, which LoopbackSite uses to rewrite site URLs.
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(server_.port()) + path; }
};

// The redirect is followed, the windows-1251 body is decoded, and the echoed agent cell proves
// that kUserAgent was sent on the second hop.
TEST_F(LocalSite, RedirectCharsetAndAgent) {
  auto r = platform::host_http_get(url("/players/moved/"), kUserAgent, kMaxRedirects);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->status, 200);
  auto s = parse_player_page(r->body, url("/players/moved/"));
  EXPECT_EQ(s.player_name, "Игрок");
  EXPECT_EQ(s.team, "Натус");
  EXPECT_EQ(s.raw_fields.at("agent"), kUserAgent);
  EXPECT_EQ(s.dpi, 800u);
}

TEST_F(LocalSite, BodiesDecodedByDeclaredCharset) {
  auto latin = platform::host_http_get(url("/players/latin/"), kUserAgent, kMaxRedirects);
  ASSERT_TRUE(latin);
  EXPECT_EQ(parse_player_page(latin->body, "").team, "Café €");  // latin-1 labels read as windows-1252
  auto plain = platform::host_http_get(url("/players/plain/"), kUserAgent, kMaxRedirects);
  ASSERT_TRUE(plain);
  EXPECT_EQ(parse_player_page(plain->body, "").team, "НАВИ \xEF\xBF\xBD");  // UTF-8; a bad byte replaced
}

// A 404 comes back as a successful response with its status, not as an error.
TEST_F(LocalSite, NotFoundPageIsStillAPage) {
  auto r = platform::host_http_get(url("/players/ghost/"), kUserAgent, kMaxRedirects);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  auto s = parse_player_page(r->body, "");
  EXPECT_EQ(s.player_name, "Ghost");
  EXPECT_EQ(s.dpi, 400u);
}

// A self-redirect and a closed port both fail at the Network stage. For the unsupported scheme
// only the failure itself is checked, not its stage.
TEST_F(LocalSite, TransportFailures) {
  auto loop = platform::host_http_get(url("/players/loop/"), kUserAgent, kMaxRedirects);
  ASSERT_FALSE(loop);
  EXPECT_EQ(loop.error().stage, platform::HttpError::Network);
  EXPECT_NE(loop.error().message.find("redirect"), std::string::npos) << loop.error().message;

  // Port 1 on loopback is taken to be closed; the away route relies on the same thing.
  auto closed = platform::host_http_get("http://127.0.0.1:1/players/x/", kUserAgent, kMaxRedirects);
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().stage, platform::HttpError::Network);
  auto scheme = platform::host_http_get("gopher://127.0.0.1/players/x/", kUserAgent, kMaxRedirects);
  ASSERT_FALSE(scheme);
}

// Both the raw and the unpacked answer fail at the Read stage with the same message.
TEST_F(LocalSite, AnswersOverTheCapFailWhetherSentOrUnpacked) {
  for (const char* path : {"/players/huge/", "/players/bomb/"}) {
    SCOPED_TRACE(path);
    auto r = platform::host_http_get(url(path), kUserAgent, kMaxRedirects);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().stage, platform::HttpError::Read);
    EXPECT_EQ(r.error().message, "the answer is larger than 4 MiB");
  }
}

// With a limit of 0 the 301 is returned as a response, and its relative Location comes back
// resolved to an absolute URL.
TEST_F(LocalSite, WithoutRedirectsTheTargetIsReported) {
  auto r = platform::host_http_get(url("/players/moved/"), kUserAgent, 0);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->status, 301);
  EXPECT_EQ(r->location, url("/players/b1t/"));
}

// The whole command on a platform whose HTTP goes to the loopback server in place of the site.
class LoopbackSite final : public platform::Platform {
 public:
  LoopbackSite(platform::Platform& base, std::string origin) : base_(base), origin_(std::move(origin)) {}
  std::string name() const override { return "loopback"; }
  Result<std::unique_ptr<platform::WmiConnection>> wmi_connect(std::string_view ns) override {
    return base_.wmi_connect(ns);
  }
  std::expected<std::unique_ptr<platform::RegKey>, platform::OsError> reg_open(platform::Hive h, std::string_view p,
                                                                               platform::RegAccess a) override {
    return base_.reg_open(h, p, a);
  }
  std::expected<std::unique_ptr<platform::RegKey>, platform::OsError> reg_create(platform::Hive h,
                                                                                 std::string_view p) override {
    return base_.reg_create(h, p);
  }
  Result<platform::ProcessOutput> run(std::string_view p, const std::vector<std::string>& a) override {
    return base_.run(p, a);
  }
  std::unique_ptr<platform::SystemMonitor> system_monitor() override { return base_.system_monitor(); }
  std::optional<std::string> env(std::string_view n) override { return base_.env(n); }
  uint64_t now_ms() override { return base_.now_ms(); }
  void sleep_ms(uint64_t ms) override { base_.sleep_ms(ms); }
  Result<std::unique_ptr<platform::DirNotifier>> dir_notifier(platform::FsHandler h) override {
    return base_.dir_notifier(std::move(h));
  }
  // One call per request. For /players/moved/ the test below records two URLs, so the command
  // makes one call per hop.
  std::expected<platform::HttpResponse, platform::HttpError> http_get(std::string_view url, std::string_view agent,
                                                                      int max_redirects) override {
    // Recorded before any rewriting, so requested holds the URLs exactly as the command asked for
    // them.
    requested.emplace_back(url);
    std::string site = "https://" + std::string(kProSettingsHost);
    std::string local(url);
    if (local.starts_with(site)) local = origin_ + local.substr(site.size());
    auto r = platform::host_http_get(local, agent, max_redirects);
    // The loopback server's own address stands for the site in a redirect's target too.
    if (r && r->location.starts_with(origin_ + "/")) r->location = site + r->location.substr(origin_.size());
    return r;
  }
  // Public so that tests can inspect and clear it between calls.
  std::vector<std::string> requested;

 private:
  platform::Platform& base_;
  std::string origin_;
};

TEST_F(LocalSite, CommandEndToEnd) {
  // A simulated platform with an empty machine supplies every service except HTTP.
  auto base = test::sim(Json::object());
  LoopbackSite site(*base, url(""));
  NullEmitter emitter;
  Context ctx(site, emitter);
  const std::string host(kProSettingsHost);

  auto r =
      dispatch(command_registry(), ctx, "fetch_prosettings_player", {{"url", "https://" + host + "/players/moved/"}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["player_name"], "Игрок");
  EXPECT_EQ((*r)["team"], "Натус");
  // source_url keeps the URL that was asked for, not the redirect target.
  EXPECT_EQ((*r)["source_url"], "https://" + host + "/players/moved/");

  auto ghost =
      dispatch(command_registry(), ctx, "fetch_prosettings_player", {{"url", "https://" + host + "/players/ghost/"}});
  ASSERT_TRUE(ghost) << ghost.error();
  EXPECT_EQ((*ghost)["dpi"], 400);

  auto loop =
      dispatch(command_registry(), ctx, "fetch_prosettings_player", {{"url", "https://" + host + "/players/loop/"}});
  ASSERT_FALSE(loop);
  // The redirect loop reaches the caller as a "Network error: " message.
  EXPECT_TRUE(loop.error().starts_with("Network error: ")) << loop.error();

  const size_t before = site.requested.size();
  auto refused = dispatch(command_registry(), ctx, "fetch_prosettings_player", {{"url", url("/players/b1t/")}});
  EXPECT_EQ(refused.error(), "URL must be from " + host + "/players/");
  // The loopback URL is refused by the site check before http_get is called.
  EXPECT_EQ(site.requested.size(), before);  // the refused URL was never requested
}

TEST_F(LocalSite, EveryRedirectTargetPassesTheSiteCheckAndEverythingGoesOverHttps) {
  auto base = test::sim(Json::object());
  LoopbackSite site(*base, url(""));
  NullEmitter emitter;
  Context ctx(site, emitter);
  const std::string host(kProSettingsHost);

  auto away =
      dispatch(command_registry(), ctx, "fetch_prosettings_player", {{"url", "https://" + host + "/players/away/"}});
  // The off-site target fails the site check, and the error names the target. Only the first hop
  // was requested.
  EXPECT_EQ(away.error(), "Network error: redirected away from " + host + "/players/ to http://127.0.0.1:1/admin");
  EXPECT_EQ(site.requested, std::vector<std::string>{"https://" + host + "/players/away/"});

  site.requested.clear();
  auto moved =
      dispatch(command_registry(), ctx, "fetch_prosettings_player", {{"url", "http://" + host + "/players/moved/"}});
  ASSERT_TRUE(moved) << moved.error();
  // Given http, yet both recorded requests use https, so the command upgrades the scheme before
  // requesting.
  EXPECT_EQ((*moved)["source_url"], "http://" + host + "/players/moved/");  // the argument as given
  EXPECT_EQ(site.requested,
            (std::vector<std::string>{"https://" + host + "/players/moved/", "https://" + host + "/players/b1t/"}));

  auto huge =
      dispatch(command_registry(), ctx, "fetch_prosettings_player", {{"url", "https://" + host + "/players/huge/"}});
  // Read-stage failures carry a "Read error: " prefix.
  EXPECT_EQ(huge.error(), "Read error: the answer is larger than 4 MiB");
}

}  // namespace
}  // namespace halvex::prosettings
#endif
