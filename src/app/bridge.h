#pragma once
// What both front doors share for a call from the page: the caps on untrusted input and the run
// of a command on the worker pool.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "lib/context.h"
#include "lib/json.h"
#include "lib/result.h"
#include "lib/worker_pool.h"

namespace halvex {

inline constexpr size_t kMaxBodyBytes = 1 << 20;
inline constexpr int kMaxJsonDepth = 64;

// True when arrays/objects in `text` nest deeper than `max_depth` (strings are skipped), so a
// hostile body is refused before a tree is built from it.
bool json_nesting_exceeds(std::string_view text, int max_depth);

// The argument object of a call. Errors: a clear text (over 1 MiB, nested too deep, not an object).
Result<Json> parse_args_object(std::string_view text);

struct BridgeCall {
  std::string command;
  Json args;
};
// The desktop bridge's message: the JSON text {"command": NAME, "args": {...}}; absent or null
// args mean an empty object.
Result<BridgeCall> parse_bridge_message(std::string_view text);

// Runs the command on the pool; `done` is called on the pool's thread with the result.
void run_command_async(WorkerPool& pool, Context& ctx, std::string command, Json args,
                       std::function<void(Result<Json>)> done);

// Compact JSON text; invalid UTF-8 in texts is replaced rather than thrown on.
std::string json_text(const Json& j);

// Runs the command on the pool; `done` gets the answer's compact JSON text: json_text of the
// value, or the text a command wrote itself, passed on without being parsed and written again.
void run_command_text_async(WorkerPool& pool, Context& ctx, std::string command, Json args,
                            std::function<void(Result<std::string>)> done);

}  // namespace halvex
