#pragma once
// The command-line front doors: call, batch, commands; and the options every front door shares.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace halvex {

inline constexpr const char* kVersion = HALVEX_VERSION;  // CMake's project version

struct CliOptions {
  std::string platform;  // empty = the host's own
  bool help = false;
  bool version = false;
  std::optional<int> port;  // serve
  std::vector<std::string> positional;
};

// Error: a usage text (exit code 2).
Result<CliOptions> parse_cli(int argc, char** argv);
std::string usage_text();

int run_call(platform::Platform& p, const std::string& command, const std::string& json_args, std::ostream& out,
             std::ostream& err);
int run_batch(platform::Platform& p, std::istream& in, std::ostream& out);
int run_commands(std::ostream& out);

}  // namespace halvex
