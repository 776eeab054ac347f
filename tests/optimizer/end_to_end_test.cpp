// The optimizer through the real binary: batch runs on machine files, and the linux platform,
// where nothing of the machine may change.
#include "optimizer/optimizer_fixture.h"

namespace halvex::test {
namespace {

fs::path machine_file(const TempDir& dir, const Json& machine) {
  auto p = dir / "machine.json";
  write_text(p, machine.dump(2));
  return p;
}

// Six commands share one batch run and one simulated machine, so status and the last backup are
// read both after the tweak and after its rollback. The Windows key exists but Dwm does not, so
// disable_mpo has to create Dwm.
TEST(OptimizerEndToEnd, DisableMpoThenRollBack) {
  TempDir appdata;
  auto file = machine_file(
      appdata, optimizer_machine(appdata, {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows", Json::object()}}));
  auto out = run_batch(
      file, {cmd("disable_mpo"), cmd("get_optimization_status"), cmd("get_last_optimizer_backup"),
             cmd("restore_last_optimizer_backup"), cmd("get_optimization_status"), cmd("get_last_optimizer_backup")});
  // Each input line yields exactly one output line, in order; checking the count first keeps the
  // indexing up to out[5] in range.
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0]["ok"], (Json{{"name", "Disable MPO"},
                                {"success", true},
                                {"message", "OverlayTestMode=5 установлен. Перезагрузите ПК для применения."}}));
  EXPECT_EQ(out[1]["ok"]["mpo_disabled"], true);
  // The record's name is the simulated clock's start in whole seconds (1700000000000 ms gives
  // 1700000000), then the label with its space turned into an underscore: "Disable MPO" becomes
  // "Disable_MPO".
  auto record = backup_dir(appdata) / "1700000000_Disable_MPO.json";
  EXPECT_EQ(out[2]["ok"], (Json{{"filename", "1700000000_Disable_MPO.json"},
                                {"path", record.string()},
                                {"label", "Disable MPO"},
                                {"created_at_unix", 1700000000}}));
  EXPECT_EQ(out[3]["ok"], (Json{{"name", "Optimizer Rollback"},
                                {"success", true},
                                {"message", "Restored previous state for Disable MPO"}}));
  EXPECT_EQ(out[4]["ok"]["mpo_disabled"], false);
  // Rolling back consumes the record, so the next last-backup query answers null and the file
  // itself is gone.
  EXPECT_EQ(out[5]["ok"], nullptr);
  EXPECT_FALSE(fs::exists(record));
}

// The Dwm key is marked denied: the write is refused, yet the command still answers "ok" with
// success false. The record written before the attempt stays, so the following query still finds
// it by its label.
TEST(OptimizerEndToEnd, RefusedMachineKeyKeepsTheRecord) {
  TempDir appdata;
  auto file = machine_file(
      appdata,
      optimizer_machine(appdata, {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\Dwm", {{"denied", true}}}}));
  auto out = run_batch(file, {cmd("disable_mpo"), cmd("get_last_optimizer_backup")});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]["ok"]["success"], false);
  EXPECT_EQ(out[0]["ok"]["message"], "Ошибка (нужны права администратора): Access is denied. (os error 5)");
  EXPECT_EQ(out[1]["ok"]["label"], "Disable MPO");
}

// Only the mouse, GameBar and one network-interface key exist. powercfg and sc each have a single
// null-args answer with empty output and exit code 0.
TEST(OptimizerEndToEnd, ApplyAllLeavesGameModeOnAndRollsBackOneAtATime) {
  TempDir appdata;
  Json machine = optimizer_machine(
      appdata,
      {{"HKEY_CURRENT_USER\\Control Panel\\Mouse", {{"MouseSpeed", {{"REG_SZ", "1"}}}}},
       {"HKEY_CURRENT_USER\\Software\\Microsoft\\GameBar", {{"AutoGameModeEnabled", {{"REG_DWORD", 0}}}}},
       {"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{a}", Json::object()}},
      {{"powercfg", {program_answer(nullptr, "")}}, {"sc", {program_answer(nullptr, "")}}});
  auto file = machine_file(appdata, machine);
  std::vector<Json> lines = {cmd("apply_all_optimizations"), cmd("get_optimization_status")};
  // The first ten rollbacks undo the ten records of apply_all, and an eleventh proves the store is
  // empty. Output indexes are 0 for apply, 1 for status, 2 to 12 for the rollbacks and 13 for the
  // final status.
  for (int i = 0; i < 11; ++i) lines.push_back(cmd("restore_last_optimizer_backup"));
  lines.push_back(cmd("get_optimization_status"));
  auto out = run_batch(file, lines);
  ASSERT_EQ(out.size(), lines.size());
  // apply_all_optimizations answers an array with one result per tweak, ten here.
  ASSERT_EQ(out[0]["ok"].size(), 10u);
  EXPECT_EQ(out[1]["ok"]["game_mode_enabled"], true);
  EXPECT_EQ(out[1]["ok"]["game_bar_disabled"], false);
  EXPECT_EQ(out[1]["ok"]["mouse_acceleration_disabled"], true);
  EXPECT_EQ(out[1]["ok"]["nagle_algorithm_disabled"], true);
  EXPECT_EQ(out[1]["ok"]["fullscreen_optimizations_disabled"], true);
  // Dumping the whole line on failure shows which rollback broke and why.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[2 + i]["ok"]["success"], true) << out[2 + i].dump();
  EXPECT_EQ(out[12]["ok"]["message"], "No optimizer backup found");
  // Every registry change is undone, whatever order the same-second records came in.
  Json after = out[13]["ok"];
  EXPECT_EQ(after["game_bar_disabled"], true);
  EXPECT_EQ(after["mouse_acceleration_disabled"], false);
  EXPECT_EQ(after["nagle_algorithm_disabled"], false);
  EXPECT_EQ(after["fullscreen_optimizations_disabled"], false);
  EXPECT_EQ(after["timer_resolution_optimized"], false);
  EXPECT_EQ(after["nvidia_performance_mode"], false);
}

// No registry keys at all: here the simulated tools' answers decide the outcome. The first
// /setactive fails with exit 1 and the second succeeds; the CPMINCORES query prints no hex index;
// sc reports SysMain as DISABLED; powershell prints CS2_NOT_RUNNING.
TEST(OptimizerEndToEnd, ToolOutputsDecideThePowerAndServiceTweaks) {
  TempDir appdata;
  Json machine = optimizer_machine(
      appdata, Json::object(),
      {{"powercfg",
        {program_answer({"/setactive", "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"}, "", 1, "Unable to perform operation."),
         program_answer({"/setactive", "e9a42b02-d5df-448d-aa00-03f14749eb61"}, ""),
         program_answer({"-query", "SCHEME_CURRENT", "SUB_PROCESSOR", "CPMINCORES"}, "Setting index: none\r\n"),
         program_answer(nullptr, "")}},
       {"sc",
        {program_answer({"qc", "SysMain"}, "        START_TYPE         : 4   DISABLED\r\n"),
         program_answer(nullptr, "")}},
       {"powershell", {program_answer(nullptr, "CS2_NOT_RUNNING\r\n")}}});
  auto file = machine_file(appdata, machine);
  auto out = run_batch(file, {cmd("set_high_performance_power_plan"), cmd("disable_cpu_parking"),
                              cmd("disable_superfetch"), cmd("set_cs2_high_priority"), cmd("clear_shader_cache")});
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0]["ok"]["name"], "Ultimate Performance Power Plan");
  EXPECT_EQ(out[3]["ok"], (Json{{"name", "CS2 High Priority"},
                                {"success", false},
                                {"message", "CS2 is not running. Launch CS2 first, then apply."}}));
  // The fixture clears LOCALAPPDATA and both ProgramFiles variables, so no cache folder is found;
  // zero objects are deleted and the command still reports success.
  EXPECT_EQ(out[4]["ok"], (Json{{"name", "Clear Shader Cache"},
                                {"success", true},
                                {"message",
                                 "Удалено 0 объектов из кэша шейдеров. Запустите CS2 — шейдеры "
                                 "перекомпилируются автоматически."}}));
  // "Setting index: none" holds no 0x value, so the AC index reads as none and the parking
  // record's second entry keeps a null value for rollback.
  auto parking = Json::parse(read_text(backup_dir(appdata) / "1700000000_Disable_CPU_Core_Parking.json"));
  EXPECT_EQ(
      parking["entries"][1],
      (Json{{"type", "PowerAcValue"}, {"subgroup", "SUB_PROCESSOR"}, {"setting", "CPMINCORES"}, {"value", nullptr}}));
  auto service = Json::parse(read_text(backup_dir(appdata) / "1700000000_Disable_SysMain__Superfetch_.json"));
  // sc's DISABLED line is stored in the lower-case form that parse_start_type returns.
  EXPECT_EQ(service["entries"][0]["start_type"], "disabled");
}

#ifndef _WIN32
// Linux platform with real environment variables pointing at temporary folders. Files a Windows
// tweak could delete are planted under LOCALAPPDATA and ProgramFiles, and at the end they must
// still read "keep".
TEST(OptimizerEndToEnd, OnLinuxNothingChangesAndNothingIsOn) {
  TempDir home, local, pf;
  write_text(local / "NVIDIA" / "DXCache" / "cache.bin", "keep");
  write_text(pf / "Steam" / "steamapps" / "shadercache" / "730" / "cache.foz", "keep");
  const std::vector<std::string> tweaks = {"disable_mpo",
                                           "disable_hags",
                                           "set_timer_resolution",
                                           "disable_steam_recording",
                                           "enable_game_mode",
                                           "disable_game_bar",
                                           "set_nvidia_performance_mode",
                                           "disable_nagle_algorithm",
                                           "disable_mouse_acceleration",
                                           "disable_fullscreen_optimizations",
                                           "set_high_performance_power_plan",
                                           "disable_cpu_parking",
                                           "disable_superfetch",
                                           "set_cs2_high_priority",
                                           "clear_shader_cache",
                                           "apply_all_optimizations",
                                           "get_optimization_status",
                                           "restore_last_optimizer_backup"};
  std::string input;
  for (const auto& t : tweaks) input += cmd(t).dump() + "\n";
  // Unlike run_batch this uses --platform linux, not a machine file. HOME and APPDATA both point
  // at the same folder, so whatever the program writes lands in one place that is checked below.
  auto r = run_halvex(
      {"batch", "--platform", "linux"}, input,
      {{"HOME", home.str()}, {"APPDATA", home.str()}, {"LOCALAPPDATA", local.str()}, {"ProgramFiles", pf.str()}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto out = json_lines(r.out);
  // One line per command; since the command names are all distinct, mapping them by name loses
  // none.
  ASSERT_EQ(out.size(), tweaks.size());
  std::map<std::string, Json> by_name;
  for (size_t i = 0; i < tweaks.size(); ++i) by_name[tweaks[i]] = out[i];

  const std::string unavailable =
      "The Windows registry is not available on this system; only Steam's settings can be read";
  // Tweaks report a missing registry in different shapes: some embed the text in an "ok" message
  // with their own prefix, Nagle reports a not-found error, and the ones checked next fail the
  // whole command with an "error" field.
  EXPECT_EQ(by_name["disable_mpo"]["ok"]["message"], "Ошибка (нужны права администратора): " + unavailable);
  EXPECT_EQ(by_name["enable_game_mode"]["ok"]["message"], "Failed: " + unavailable);
  EXPECT_EQ(by_name["disable_nagle_algorithm"]["ok"]["message"],
            "Cannot open registry: The system cannot find the file specified. (os error 2)");
  EXPECT_EQ(by_name["disable_mouse_acceleration"]["error"], unavailable);
  EXPECT_EQ(by_name["disable_fullscreen_optimizations"]["error"], unavailable);
  EXPECT_EQ(by_name["apply_all_optimizations"]["error"], unavailable);
  EXPECT_EQ(by_name["set_nvidia_performance_mode"]["ok"]["success"], false);
  EXPECT_EQ(by_name["set_high_performance_power_plan"]["ok"]["message"],
            "Failed to run powercfg: powercfg is a Windows tool and is not run on this system");
  EXPECT_EQ(by_name["set_cs2_high_priority"]["ok"]["message"],
            "Failed: powershell is a Windows tool and is not run on this system");
  EXPECT_EQ(by_name["disable_superfetch"]["ok"]["success"], false);
  EXPECT_EQ(by_name["disable_cpu_parking"]["ok"]["success"], false);
  EXPECT_EQ(by_name["clear_shader_cache"]["ok"]["message"],
            "Удалено 0 объектов из кэша шейдеров. Запустите CS2 — шейдеры перекомпилируются автоматически.");
  // Every status field is false, and there are exactly fourteen of them, so a new field that came
  // out true would not slip through.
  for (auto& [key, value] : by_name["get_optimization_status"]["ok"].items()) EXPECT_EQ(value, false) << key;
  EXPECT_EQ(by_name["get_optimization_status"]["ok"].size(), 14u);
  // Records were written to the program's own folder; replaying one touches nothing either.
  EXPECT_TRUE(by_name["restore_last_optimizer_backup"].contains("ok"));

  EXPECT_EQ(read_text(local / "NVIDIA" / "DXCache" / "cache.bin"), "keep");
  EXPECT_EQ(read_text(pf / "Steam" / "steamapps" / "shadercache" / "730" / "cache.foz"), "keep");
  // Only the program's own folder was written to.
  std::vector<std::string> top;
  // Only one entry at the top of HOME: the Korvane folder, the same one the fixture's backup_dir
  // builds on.
  for (auto& e : fs::directory_iterator(home.path())) top.push_back(e.path().filename().string());
  EXPECT_EQ(top, (std::vector<std::string>{"Korvane"}));
}
#endif

}  // namespace
}  // namespace halvex::test
