#pragma once
// Simulated Windows machines for the optimizer tests: the program's folder in a temporary
// APPDATA, and no variable of the real environment that could point a tweak at real files.
#include "common/test_support.h"

namespace halvex::test {

inline Json optimizer_machine(const TempDir& appdata, Json registry = Json::object(), Json programs = Json::object(),
                              Json env_extra = Json::object()) {
  Json env = {{"APPDATA", appdata.str()},
              {"HOME", nullptr},
              {"LOCALAPPDATA", nullptr},
              {"ProgramFiles(x86)", nullptr},
              {"ProgramFiles", nullptr}};
  for (auto it = env_extra.begin(); it != env_extra.end(); ++it) env[it.key()] = it.value();
  return Json{
      {"env", env}, {"clock", {{"start_ms", 1700000000000ull}}}, {"registry", registry}, {"programs", programs}};
}

inline fs::path backup_dir(const TempDir& appdata) { return appdata / "Korvane" / "optimizer-backups"; }

inline std::vector<fs::path> backup_files(const TempDir& appdata) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(backup_dir(appdata), ec)) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

inline Json program_answer(Json args, const std::string& out, int exit = 0, const std::string& err = "") {
  return Json{{"args", args}, {"exit", exit}, {"stdout", out}, {"stderr", err}};
}

// The value of a DWORD in the simulated registry, or none.
inline std::optional<uint32_t> sim_dword(SimRig& rig, platform::Hive hive, std::string_view path,
                                         std::string_view name) {
  auto key = rig.platform->reg_open(hive, path, platform::RegAccess::Read);
  if (!key) return std::nullopt;
  auto v = (*key)->read(name);
  if (!v) return std::nullopt;
  return platform::reg_dword(*v);
}

inline std::optional<std::string> sim_text(SimRig& rig, platform::Hive hive, std::string_view path,
                                           std::string_view name) {
  auto key = rig.platform->reg_open(hive, path, platform::RegAccess::Read);
  if (!key) return std::nullopt;
  auto v = (*key)->read(name);
  if (!v) return std::nullopt;
  return platform::reg_text(*v);
}

// A batch of command lines run through the real binary on a machine file.
inline std::vector<Json> run_batch(const fs::path& machine_file, const std::vector<Json>& commands) {
  std::string input;
  for (const auto& c : commands) input += c.dump() + "\n";
  auto r = run_halvex({"batch", "--platform", "sim:" + machine_file.string()}, input);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return json_lines(r.out);
}

inline Json cmd(const std::string& name) { return Json{{"command", name}, {"args", Json::object()}}; }

constexpr auto HKLM = platform::Hive::LocalMachine;
constexpr auto HKCU = platform::Hive::CurrentUser;

}  // namespace halvex::test
