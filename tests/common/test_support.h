#pragma once
// Shared by every test suite: temporary folders, simulated machines, calls through the
// dispatcher and runs of the real binary.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>

#include "lib/context.h"
#include "lib/dispatcher.h"
#include "lib/json.h"
#include "platform/sim/sim_platform.h"

namespace halvex::test {

namespace fs = std::filesystem;

// A fresh folder under the system's temp folder, removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("halvex-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& p) const { return path_ / p; }
  std::string str() const { return path_.string(); }

 private:
  fs::path path_;
};

inline void write_text(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::unique_ptr<platform::SimPlatform> sim(const Json& machine) {
  auto p = platform::SimPlatform::from_json(machine);
  if (!p) throw std::runtime_error(p.error());
  return std::move(*p);
}

// A simulated machine plus a context, for calling commands through the dispatcher.
struct SimRig {
  explicit SimRig(const Json& machine) : platform(sim(machine)), ctx(*platform, emitter) {}
  Result<Json> call(std::string_view command, const Json& args = Json::object()) {
    return dispatch(command_registry(), ctx, command, args);
  }
  std::unique_ptr<platform::SimPlatform> platform;
  NullEmitter emitter;
  Context ctx;
};

struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the real binary with a shell-free argument list and the given stdin text.
inline RunResult run_halvex(const std::vector<std::string>& args, const std::string& input = "",
                            const std::vector<std::pair<std::string, std::string>>& env = {}) {
  TempDir io;
  write_text(io / "in", input);
  std::string cmd;
  for (auto& [k, v] : env) cmd += k + "='" + v + "' ";
  cmd += std::string("'") + HALVEX_BINARY + "'";
  for (const auto& a : args) {
    std::string q;
    for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    cmd += " '" + q + "'";
  }
  cmd += " <'" + (io / "in").string() + "' >'" + (io / "out").string() + "' 2>'" + (io / "err").string() + "'";
  int status = std::system(cmd.c_str());
  RunResult r;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_text(io / "out");
  r.err = read_text(io / "err");
  return r;
}

// Splits batch output into JSON lines.
inline std::vector<Json> json_lines(const std::string& out) {
  std::vector<Json> lines;
  size_t start = 0;
  while (start < out.size()) {
    size_t nl = out.find('\n', start);
    if (nl == std::string::npos) nl = out.size();
    if (nl > start) lines.push_back(Json::parse(out.substr(start, nl - start)));
    start = nl + 1;
  }
  return lines;
}

}  // namespace halvex::test
