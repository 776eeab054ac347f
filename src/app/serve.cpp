#include "app/serve.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <future>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <pthread.h>
#include <sys/random.h>
#endif

#include "app/assets.h"
#include "app/bridge.h"
#include "app/http_server.h"
#include "app/page_policy.h"
#include "lib/worker_pool.h"
#ifdef _WIN32
#include "app/win/session_window.h"
#endif

namespace halvex {

std::string random_token() {
  unsigned char bytes[32];
#ifdef _WIN32
  if (BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
    throw std::runtime_error("no system random source");
#else
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no system random source");
    }
    got += static_cast<size_t>(n);
  }
#endif
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char b : bytes) {
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += kAlphabet[(acc >> bits) & 63];
    }
  }
  if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 63];
  return out;
}

namespace {

// Compares without an early exit, so the time taken says nothing about how much of a guess matched.
// (The token's length is public.)
bool same_secret(std::string_view given, std::string_view secret) {
  if (secret.empty() || given.size() != secret.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < secret.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ secret[i]);
  return diff == 0;
}

struct Subscriber {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::string> queue;
  bool closed = false;
};

// Fans events out to every open event stream; a stream that stops reading loses its oldest events
// rather than growing without bound.
class EventHub final : public Emitter {
 public:
  void emit(std::string_view name, const Json& payload) override {
    std::string frame = "event: " + std::string(name) + "\ndata: " + json_text(payload) + "\n\n";
    std::lock_guard lock(mutex_);
    std::erase_if(subs_, [](const auto& w) { return w.expired(); });
    for (auto& w : subs_) {
      auto s = w.lock();
      if (!s) continue;
      std::lock_guard sl(s->mutex);
      if (s->queue.size() >= 1000) s->queue.pop_front();
      s->queue.push_back(frame);
      s->cv.notify_one();
    }
  }

  std::shared_ptr<Subscriber> subscribe() {
    auto s = std::make_shared<Subscriber>();
    std::lock_guard lock(mutex_);
    s->closed = closed_;
    subs_.push_back(s);
    return s;
  }

  void close_all() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (auto& w : subs_) {
      if (auto s = w.lock()) {
        std::lock_guard sl(s->mutex);
        s->closed = true;
        s->cv.notify_all();
      }
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<Subscriber>> subs_;
  bool closed_ = false;
};

void send_text(http::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text + "\n", "text/plain; charset=utf-8");
}

// An interface file in the form stored at build time that the client accepts: nothing is
// compressed or inflated while serving. Each form has its own validator; content-hashed names
// never change, so browsers may keep them for good.
void answer_file(const http::Request& req, http::Response& res, const std::string& csp) {
  const assets::Entry* e = assets::find(req.path);
  if (!e) return send_text(res, 404, "Not found");
  auto coding = assets::choose_coding(req.header("Accept-Encoding"), *e);
  std::string tag = assets::etag(*e, coding);
  res.set_header("Content-Security-Policy", csp);
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Cache-Control", e->immutable ? "public, max-age=31536000, immutable" : "no-cache");
  res.set_header("ETag", tag);
  if (e->gzip.size || e->brotli.size) res.set_header("Vary", "Accept-Encoding");
  if (assets::etag_matches(req.header("If-None-Match"), tag)) {
    res.status = 304;
    return;
  }
  res.set_header("Content-Type", e->mime);
  if (auto encoding = assets::content_encoding(coding); !encoding.empty())
    res.set_header("Content-Encoding", std::string(encoding));
  res.static_body = assets::bytes_of(*e, coding).view();
}

// How long an event stream waits for events before it checks on its client, and how often an
// idle one sends a comment (which finds peers that vanished without closing).
constexpr auto kStreamTick = std::chrono::milliseconds(250);
constexpr auto kStreamKeepAlive = std::chrono::seconds(15);
// The live statistics stream's beat: the Analyzer samples once a second while it is shown.
constexpr auto kLiveInterval = std::chrono::milliseconds(1000);

}  // namespace

struct ServeServer::Impl {
  Impl(platform::Platform& p, std::string t) : token(std::move(t)), ctx(p, hub) {}

  std::string token;
  int port = 0;
  std::string csp = content_security_policy(update_origin());
  EventHub hub;
  Context ctx;
  WorkerPool pool;  // after ctx: finishes its tasks before the context goes
  ServeServer::NativeCalls native;
  // Last: stopped (its workers joined) before the pool and the context go.
  http::Server http{[this](const http::Request& req, http::Response& res) { handle(req, res); },
                    http::Limits{.max_body_bytes = kMaxBodyBytes},
                    [this](const http::Request& req, http::Response& res) { return refused(req, res); }};

  bool own_host(const std::string& host) const {
    return host == "127.0.0.1:" + std::to_string(port) || host == "localhost:" + std::to_string(port);
  }

  // Runs on the head alone, before any body is read. A page on another site can reach loopback
  // through DNS rebinding or a plain form post; the Host and Origin checks refuse both before
  // anything else runs.
  bool refused(const http::Request& req, http::Response& res) {
    if (!own_host(req.header("Host"))) {
      send_text(res, 403, "Forbidden: unexpected Host");
      return true;
    }
    if (req.has_header("Origin")) {
      std::string origin = req.header("Origin");
      if (!origin.starts_with("http://") || !own_host(origin.substr(7))) {
        send_text(res, 403, "Forbidden: foreign Origin");
        return true;
      }
    }
    std::string_view path = req.path;
    if (path.starts_with("/ipc/")) {
      std::string auth = req.header("Authorization");
      if (!auth.starts_with("Bearer ") || !same_secret(std::string_view(auth).substr(7), token)) {
        res.set_header("WWW-Authenticate", "Bearer");
        send_text(res, 401, "Unauthorized");
        return true;
      }
    } else if (path == "/events" || path == "/live") {
      if (!same_secret(req.param("token"), token)) {
        send_text(res, 401, "Unauthorized");
        return true;
      }
    }
    return false;
  }

  void handle(const http::Request& req, http::Response& res) {
    if (req.path.starts_with("/ipc/")) {
      if (req.method != "POST") return send_text(res, 405, "Method not allowed");
      return call(req, res);
    }
    if (req.method != "GET") return send_text(res, 405, "Method not allowed");
    if (req.path == "/events") return events(res);
    if (req.path == "/live") return live(res);
    answer_file(req, res, csp);
  }

  // The answer's JSON text; a command's own text is passed on as it is.
  Result<std::string> run_and_wait(std::string command, Json args) {
    std::promise<Result<std::string>> done;
    auto answer = done.get_future();
    run_command_text_async(pool, ctx, std::move(command), std::move(args),
                           [&done](Result<std::string> result) { done.set_value(std::move(result)); });
    return answer.get();
  }

  // {"ok": …} written around the answer's text as json_text writes the object, or {"error": …}.
  static std::string reply_text(const Result<std::string>& r) {
    if (!r) {
      Json body = Json::object();
      body["error"] = r.error();
      return json_text(body);
    }
    std::string body;
    body.reserve(r->size() + 7);
    body += "{\"ok\":";
    body += *r;
    body += '}';
    return body;
  }

  void call(const http::Request& req, http::Response& res) {
    if (req.body_too_large) return send_text(res, 413, "the arguments are larger than 1 MiB");
    auto args = parse_args_object(req.body);
    if (!args) return send_text(res, 400, args.error());
    std::string command = req.path.substr(5);
    Result<std::string> r;
    if (native && command.starts_with("__")) {
      auto value = native(command, *args);
      if (value) r = json_text(*value);
      else r = fail(std::move(value.error()));
    } else {
      r = run_and_wait(std::move(command), std::move(*args));
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(reply_text(r), "application/json");
  }

  // The live statistics, pushed: one sample at once, then one on each beat for as long as the
  // page holds the stream, each an `{"ok": …}` or `{"error": …}` reply as `/ipc/` would give. A
  // request a second cost the page several times what a pushed message does. A sample that
  // takes longer than a beat skips the beats it missed rather than piling samples up.
  void live(http::Response& res) {
    res.set_header("Content-Type", "text/event-stream");
    res.set_header("Cache-Control", "no-store");
    res.stream = [this, due = std::chrono::steady_clock::now()](const http::StreamWriter& write) mutable {
      auto now = std::chrono::steady_clock::now();
      if (now < due) {
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kStreamTick, due - now));
        return write({});
      }
      std::string frame = "event: sample\ndata: " + reply_text(run_and_wait("get_realtime_stats", Json::object()));
      frame += "\n\n";
      now = std::chrono::steady_clock::now();
      while (due <= now) due += kLiveInterval;
      return write(frame);
    };
  }

  void events(http::Response& res) {
    auto sub = hub.subscribe();
    res.set_header("Content-Type", "text/event-stream");
    res.set_header("Cache-Control", "no-store");
    res.stream = [sub, opened = false,
                  last = std::chrono::steady_clock::now()](const http::StreamWriter& write) mutable {
      std::string out;
      if (!opened) {
        opened = true;  // answer at once so the page's EventSource reports "open"
        out = ": connected\n\n";
      } else {
        std::unique_lock lock(sub->mutex);
        sub->cv.wait_for(lock, kStreamTick, [&] { return sub->closed || !sub->queue.empty(); });
        if (sub->closed) return false;
        while (!sub->queue.empty()) {
          out += sub->queue.front();
          sub->queue.pop_front();
        }
      }
      auto now = std::chrono::steady_clock::now();
      if (out.empty() && now - last >= kStreamKeepAlive) out = ": keep-alive\n\n";
      if (out.empty()) return write({});
      last = now;
      return write(out);
    };
  }
};

ServeServer::ServeServer(platform::Platform& p, std::string token)
    : impl_(std::make_unique<Impl>(p, token.empty() ? random_token() : std::move(token))) {}

ServeServer::~ServeServer() { stop(); }

Result<int> ServeServer::bind(int port) {
  auto bound = impl_->http.bind("127.0.0.1", port);
  if (!bound)
    return fail(port == 0 ? "cannot listen on 127.0.0.1" : "cannot listen on 127.0.0.1:" + std::to_string(port));
  impl_->port = *bound;
  return *bound;
}

void ServeServer::set_native_calls(NativeCalls calls) { impl_->native = std::move(calls); }

void ServeServer::run() { impl_->http.run(); }

void ServeServer::stop() {
  impl_->hub.close_all();
  impl_->http.stop();
}

int ServeServer::port() const { return impl_->port; }
const std::string& ServeServer::token() const { return impl_->token; }
std::string ServeServer::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/#token=" + impl_->token;
}
Emitter& ServeServer::events() { return impl_->hub; }

#ifdef _WIN32
namespace {
std::atomic<ServeServer*> g_serving{nullptr};
BOOL WINAPI on_console_event(DWORD) {
  if (auto* s = g_serving.load()) s->stop();
  return TRUE;
}
}  // namespace
#endif

int run_serve(platform::Platform& p, int port) {
#ifndef _WIN32
  // Signals are taken by sigtimedwait below; block them before any thread starts so none of the
  // server's threads is interrupted instead.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
#endif
  ServeServer server(p);
  auto bound = server.bind(port);
  if (!bound) {
    std::cerr << "halvex: " << bound.error() << '\n';
    return 1;
  }
  std::cout << "Halvex serving at " << server.url() << std::endl;

  std::atomic<bool> finished{false};
  std::thread runner([&] {
    server.run();
    finished = true;
  });
#ifdef _WIN32
  g_serving = &server;
  SetConsoleCtrlHandler(on_console_event, TRUE);
  {
    // halvex.exe serve has no console: the end of the Windows session is its only stop signal.
    window::SessionWatch session_watch([&] {
      std::cerr << "halvex: the Windows session is ending; stopping" << std::endl;
      server.stop();
      for (int i = 0; i < 100 && !finished; ++i) Sleep(50);
    });
    runner.join();
  }
  g_serving = nullptr;
#else
  const timespec tick{0, 200'000'000};
  while (!finished) {
    if (sigtimedwait(&stop_signals, nullptr, &tick) > 0) {
      server.stop();
      break;
    }
  }
  runner.join();
#endif
  return 0;
}

}  // namespace halvex
