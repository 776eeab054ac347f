/*
 * Checks and parses the JSON a page sends, then runs commands on a worker pool for every front
 * door. The depth scan runs before any parse, so an over-deep text is refused without building a
 * tree. parse_args_object and parse_bridge_message each check the size, scan the depth and parse
 * with exceptions off. The two async runners pass the command to dispatch on a pool thread and
 * call `done` there; the text runner passes on text a command wrote itself, unchanged.
 */
#include "app/bridge.h"

#include "lib/dispatcher.h"

namespace halvex {

// One pass that counts open brackets. A quote switches into string state, and inside a string a
// backslash skips the next character, so brackets in "a[b" or "\"{" are not counted. Example:
// "[[1]]" with max_depth 1 returns true at the second '['.
bool json_nesting_exceeds(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '{' || c == '[') {
      if (++depth > max_depth) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

Result<Json> parse_args_object(std::string_view text) {
  if (text.size() > kMaxBodyBytes) return fail("the arguments are larger than 1 MiB");
  if (json_nesting_exceeds(text, kMaxJsonDepth)) return fail("the arguments are nested deeper than 64 levels");
  // With exceptions off, bad JSON gives a discarded value instead of a throw, so every failure
  // becomes a text error.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("the arguments are not a JSON object");
  return j;
}

Result<BridgeCall> parse_bridge_message(std::string_view text) {
  if (text.size() > kMaxBodyBytes) return fail("the call is larger than 1 MiB");
  // The envelope adds one level around the arguments.
  if (json_nesting_exceeds(text, kMaxJsonDepth + 1)) return fail("the arguments are nested deeper than 64 levels");
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("the call is not a JSON object");
  auto cmd = j.find("command");
  if (cmd == j.end() || !cmd->is_string()) return fail("the call names no command");
  BridgeCall call{cmd->get<std::string>(), Json::object()};
  if (auto a = j.find("args"); a != j.end() && !a->is_null()) {
    if (!a->is_object()) return fail("the arguments are not a JSON object");
    call.args = std::move(*a);
  }
  return call;
}

void run_command_async(WorkerPool& pool, Context& ctx, std::string command, Json args,
                       std::function<void(Result<Json>)> done) {
  // ctx is captured by reference, so the context must outlive every task submitted here.
  pool.submit([&ctx, command = std::move(command), args = std::move(args), done = std::move(done)] {
    done(dispatch(command_registry(), ctx, command, args));
  });
}

void run_command_text_async(WorkerPool& pool, Context& ctx, std::string command, Json args,
                            std::function<void(Result<std::string>)> done) {
  pool.submit([&ctx, command = std::move(command), args = std::move(args), done = std::move(done)] {
    auto r = dispatch_answer(command_registry(), ctx, command, args);
    if (!r) return done(fail(std::move(r.error())));
    if (auto* text = std::get_if<JsonText>(&*r)) return done(std::move(text->text));
    done(json_text(std::get<Json>(*r)));
  });
}

std::string json_text(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace halvex
