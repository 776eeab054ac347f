/*
 * Parses the command line and runs the one-shot front doors: a single call, a batch of JSON lines
 * on stdin, and the list of command names. Both call paths build a Context over the chosen
 * platform and send each command through run_on_pool, so commands run on a worker thread as they
 * do elsewhere. In a batch, command answers and emitted events go to the same stream, and one
 * mutex keeps their lines whole.
 */
#include "app/cli.h"

#include <future>
#include <iostream>
#include <mutex>

#include "app/bridge.h"
#include "lib/context.h"
#include "lib/dispatcher.h"
#include "lib/worker_pool.h"
#include "platform/sim/sim_platform.h"

namespace halvex {

std::string usage_text() {
  return "Halvex " + std::string(kVersion) +
         " — settings, monitoring and tuning for Counter-Strike 2\n"
         "\n"
         "Usage:\n"
         "  halvex [--platform P]                 open the desktop window\n"
         "  halvex serve [--port N]               serve the interface on http://127.0.0.1 (token in the URL)\n"
         "  halvex call COMMAND [JSON]            run one command, print its JSON result\n"
         "  halvex batch                          JSON lines {\"command\": …, \"args\": …} on stdin, one answer per line\n"
         "  halvex commands                       list the command names\n"
         "\n"
         "Options (with every front door):\n"
         "  --platform windows|linux|sim:FILE     the machine to act on (default: this one)\n"
         "  --help, --version\n"
         "\n"
         "Exit codes: 0 success, 1 command error (text on stderr), 2 usage error.\n";
}

// Options may come before or after positional words. Once a positional word is seen, a later
// unknown word starting with '-' is kept as a positional, so `call CMD -x` passes -x on. Known
// options are still read anywhere.
Result<CliOptions> parse_cli(int argc, char** argv) {
  CliOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const std::string& name) -> Result<std::string> {
      // For "--platform=sim:f" the text after '=' is the value; otherwise the next argument is
      // consumed by advancing i.
      if (a.size() > name.size() && a[name.size()] == '=') return a.substr(name.size() + 1);
      if (i + 1 >= argc) return fail(name + " needs a value");
      return std::string(argv[++i]);
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version" || a == "-V") {
      o.version = true;
    } else if (a == "--platform" || a.starts_with("--platform=")) {
      auto v = value("--platform");
      if (!v) return fail(v.error());
      o.platform = *v;
    } else if (a == "--port" || a.starts_with("--port=")) {
      auto v = value("--port");
      if (!v) return fail(v.error());
      try {
        size_t used = 0;
        // stoi stops at the first non-digit, so `used` must cover the whole text and "80x" is
        // refused. stoi's own throws on non-numbers or overflow land in the same catch.
        int port = std::stoi(*v, &used);
        if (used != v->size() || port < 0 || port > 65535) throw std::out_of_range("port");
        o.port = port;
      } catch (const std::exception&) {
        return fail("--port needs a number from 0 to 65535");
      }
    } else if (a.size() > 1 && a[0] == '-' && o.positional.empty()) {
      return fail("unknown option " + a);
    } else {
      o.positional.push_back(a);
    }
  }
  return o;
}

namespace {

// Runs one call on the pool (never on the caller's thread, as every front door does) and waits.
Result<Json> run_on_pool(WorkerPool& pool, Context& ctx, const std::string& command, const Json& args) {
  std::promise<Result<Json>> done;
  auto fut = done.get_future();
  // The promise is captured by reference; it stays alive because fut.get() blocks until the task
  // has set the value.
  run_command_async(pool, ctx, command, args, [&](Result<Json> r) { done.set_value(std::move(r)); });
  return fut.get();
}

class LineEmitter final : public Emitter {
 public:
  LineEmitter(std::ostream& out, std::mutex& m) : out_(out), m_(m) {}
  // Each event becomes one line {"event": name, "payload": …}. The mutex keeps it from
  // interleaving with the answers run_batch writes from its own thread.
  void emit(std::string_view name, const Json& payload) override {
    Json line;
    line["event"] = name;
    line["payload"] = payload;
    std::lock_guard lock(m_);
    out_ << json_text(line) << '\n' << std::flush;
  }

 private:
  std::ostream& out_;
  std::mutex& m_;
};

}  // namespace

int run_call(platform::Platform& p, const std::string& command, const std::string& json_args, std::ostream& out,
             std::ostream& err) {
  Json args = Json::object();
  if (!json_args.empty()) {
    // A non-empty argument text must be valid JSON but need not be an object. Bad input exits 2, a
    // usage error, before any pool or context is built.
    if (json_nesting_exceeds(json_args, kMaxJsonDepth)) {
      err << "halvex: the arguments are nested deeper than " << kMaxJsonDepth << " levels\n";
      return 2;
    }
    args = Json::parse(json_args, nullptr, false);
    if (args.is_discarded()) {
      err << "halvex: the arguments are not valid JSON\n";
      return 2;
    }
  }
  NullEmitter emitter;
  Context ctx(p, emitter);
  WorkerPool pool;
  auto r = run_on_pool(pool, ctx, command, args);
  if (!r) {
    err << r.error() << '\n';
    return 1;
  }
  out << json_text(*r) << '\n';
  return 0;
}

int run_batch(platform::Platform& p, std::istream& in, std::ostream& out) {
  std::mutex out_mutex;
  LineEmitter emitter(out, out_mutex);
  // Null unless the platform is the simulated one; only then can advance_ms lines move its clock.
  auto* sim = dynamic_cast<platform::SimPlatform*>(&p);
  int status = 0;
  {
    WorkerPool pool;
    Context ctx(p, emitter);
    std::string line;
    while (std::getline(in, line)) {
      // A trailing carriage return is dropped so CRLF input parses. Blank or whitespace-only lines
      // get no answer at all.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      Json answer;
      // Checked before parsing: the reader recurses once per level, and a deep enough line would
      // overflow the stack and leave every later line unanswered. The line adds one level.
      bool too_deep = json_nesting_exceeds(line, kMaxJsonDepth + 1);
      Json req = too_deep ? Json() : Json::parse(line, nullptr, false);
      if (too_deep) {
        answer["error"] = "the arguments are nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      } else if (req.is_discarded() || !req.is_object()) {
        answer["error"] = "batch line is not a JSON object";
      } else if (req.contains("advance_ms")) {
        if (!req["advance_ms"].is_number_unsigned()) {
          answer["error"] = "advance_ms needs a non-negative integer";
        } else if (!sim || !sim->virtual_clock()) {
          answer["error"] = "advance_ms needs a simulated machine with a clock";
        } else {
          sim->advance_ms(req["advance_ms"].get<uint64_t>());
          answer["ok"] = nullptr;
        }
      } else if (!req.contains("command") || !req["command"].is_string()) {
        answer["error"] = "batch line needs a \"command\" text";
      } else {
        // Args are passed on as given, with no object check; absent args become an empty object.
        Json args = req.contains("args") ? req["args"] : Json::object();
        auto r = run_on_pool(pool, ctx, req["command"].get<std::string>(), args);
        if (r) answer["ok"] = std::move(*r);
        else answer["error"] = r.error();
      }
      if (answer.contains("error")) status = 1;
      std::lock_guard lock(out_mutex);
      // Each answer is flushed at once, so a process reading the output sees it before it sends
      // the next line.
      out << json_text(answer) << '\n' << std::flush;
    }
  }
  (void)status;  // a batch answers every line; its own exit is 0 unless the input could not be read
  return in.bad() ? 2 : 0;
}

int run_commands(std::ostream& out) {
  for (const auto& n : command_registry().names()) out << n << '\n';
  return 0;
}

}  // namespace halvex
