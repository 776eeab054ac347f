// Registry tweaks on the simulated machine: what they write, what they record, what they answer.
#include "commands/optimizer/backup.h"
#include "optimizer/optimizer_fixture.h"

namespace halvex::test {
namespace {

// Key paths relative to their hive; full() prefixes the hive name the way the simulated registry's
// key names are written.
constexpr const char* kDwm = "SOFTWARE\\Microsoft\\Windows\\Dwm";
constexpr const char* kGameBar = "Software\\Microsoft\\GameBar";
constexpr const char* kInterfaces = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces";
constexpr const char* kNvTweak = "SYSTEM\\CurrentControlSet\\Services\\nvlddmkm\\Global\\NVTweak";
constexpr const char* kMouse = "Control Panel\\Mouse";
constexpr const char* kLayers = "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";

// Any hive other than HKLM gets the HKEY_CURRENT_USER prefix.
std::string full(platform::Hive h, std::string_view path) {
  return std::string(h == HKLM ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") + std::string(path);
}

// Expects exactly one record on disk; on none it returns an empty record, so the caller's size
// asserts fail instead of reading past the list.
optimizer::OptimizerBackup only_record(const TempDir& appdata) {
  auto files = backup_files(appdata);
  EXPECT_EQ(files.size(), 1u);
  if (files.empty()) return {};
  return optimizer::OptimizerBackup::from_json(Json::parse(read_text(files[0])));
}

// One row per tweak that writes a single DWORD: the command, the name it answers with, where it
// writes, the number it writes, and its success and refusal messages.
struct Writer {
  const char* command;
  const char* name;
  platform::Hive hive;
  const char* path;
  const char* value;
  uint32_t number;
  const char* on_success;
  const char* on_failure;
};

const Writer kWriters[] = {
    {"disable_mpo", "Disable MPO", HKLM, kDwm, "OverlayTestMode", 5,
     "OverlayTestMode=5 установлен. Перезагрузите ПК для применения.",
     "Ошибка (нужны права администратора): Access is denied. (os error 5)"},
    {"disable_hags", "Disable HAGS", HKLM, "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers", "HwSchMode", 1,
     "Hardware Accelerated GPU Scheduling disabled. Restart required.",
     "Failed (need admin): Access is denied. (os error 5)"},
    {"set_timer_resolution", "Timer Resolution", HKLM, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\kernel",
     "GlobalTimerResolutionRequests", 1,
     "GlobalTimerResolutionRequests=1 set. Windows scheduler will honor 0.5ms timer requests. Restart required.",
     "Failed (need admin): Access is denied. (os error 5)"},
    {"disable_steam_recording", "Disable Steam Recording", HKCU, "SOFTWARE\\Valve\\Steam\\GameRecording",
     "CurrentRecordingMode", 3, "Steam Game Recording отключён. Перезапустите Steam.",
     "Не удалось записать реестр: Access is denied. (os error 5)"},
    {"enable_game_mode", "Enable Game Mode", HKCU, kGameBar, "AutoGameModeEnabled", 1,
     "Game Mode enabled — Windows will prioritize game CPU scheduling", "Failed: Access is denied. (os error 5)"},
};

// Each writer is run twice, each time on a fresh APPDATA: first on a writable machine, then with
// its key denied.
TEST(OptimizerValueWriters, WriteTheirValueOrReportTheRefusal) {
  for (const auto& w : kWriters) {
    SCOPED_TRACE(w.command);
    {
      TempDir appdata;
      // The prior value is recorded; the key is created when missing.
      Json reg = Json::object();
      // Only enable_game_mode starts with its value present (0). The other keys are absent, so the
      // command must create them, and their records hold no prior value.
      if (std::string(w.command) == "enable_game_mode") reg[full(w.hive, w.path)] = {{w.value, {{"REG_DWORD", 0}}}};
      SimRig rig(optimizer_machine(appdata, reg));
      auto r = rig.call(w.command);
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(*r, (Json{{"name", w.name}, {"success", true}, {"message", w.on_success}}));
      EXPECT_EQ(sim_dword(rig, w.hive, w.path, w.value), w.number);
      auto rec = only_record(appdata);
      EXPECT_EQ(rec.label, w.name);
      ASSERT_EQ(rec.entries.size(), 1u);
      auto& e = std::get<optimizer::RegistryDwordEntry>(rec.entries[0]);
      // A prior 0 is recorded for the pre-set value; for a value that did not exist the entry
      // holds nullopt, which lets rollback delete it.
      EXPECT_EQ(e.value, reg.empty() ? std::nullopt : std::optional<uint32_t>(0));
    }
    {
      TempDir appdata;
      SimRig rig(optimizer_machine(appdata, {{full(w.hive, w.path), {{"denied", true}}}}));
      auto r = rig.call(w.command);
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(*r, (Json{{"name", w.name}, {"success", false}, {"message", w.on_failure}}));
      // The record is written before the refused write and is not removed when the write fails.
      EXPECT_EQ(backup_files(appdata).size(), 1u);  // the record stays
    }
  }
}

// GameConfigStore is denied but GameBar is writable. Both GameBar values are still set to 0 and
// the answer reports partial failure; the three-entry record keeps AutoGameModeEnabled's prior 1
// first and GameDVR_Enabled third.
TEST(OptimizerValueWriters, GameBarReportsPartialFailureAfterTryingEveryValue) {
  TempDir appdata;
  SimRig rig(optimizer_machine(appdata, {{"HKEY_CURRENT_USER\\System\\GameConfigStore", {{"denied", true}}},
                                         {full(HKCU, kGameBar), {{"AutoGameModeEnabled", {{"REG_DWORD", 1}}}}}}));
  auto r = rig.call("disable_game_bar");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"name", "Disable Xbox Game Bar"},
                      {"success", false},
                      {"message", "Partial failure — try running as Administrator"}}));
  EXPECT_EQ(sim_dword(rig, HKCU, kGameBar, "AutoGameModeEnabled"), 0u);
  EXPECT_EQ(sim_dword(rig, HKCU, kGameBar, "AllowAutoGameMode"), 0u);
  auto rec = only_record(appdata);
  ASSERT_EQ(rec.entries.size(), 3u);
  EXPECT_EQ(std::get<optimizer::RegistryDwordEntry>(rec.entries[0]).value, 1u);
  EXPECT_EQ(std::get<optimizer::RegistryDwordEntry>(rec.entries[2]).name, "GameDVR_Enabled");

  // On a machine where nothing is denied the same command answers the full-success message.
  TempDir fresh;
  SimRig ok(optimizer_machine(fresh));
  EXPECT_EQ((*ok.call("disable_game_bar"))["message"], "Game Bar and GameDVR disabled. Restart required.");
}

// Cases as nvidia-smi present, admin, expected success: no tool but a writable key succeeds,
// neither fails, and the tool alone succeeds even with the key denied.
TEST(OptimizerNvidia, SucceedsWhenAnyOfItsThreeStepsWorks) {
  struct Case {
    bool smi_present;
    bool admin;
    bool success;
  } cases[] = {{false, true, true}, {false, false, false}, {true, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "nvidia-smi " << c.smi_present << ", admin " << c.admin);
    TempDir appdata;
    Json reg = Json::object();
    if (!c.admin) reg[full(HKLM, kNvTweak)] = {{"denied", true}, {"PowerMizerEnable", {{"REG_DWORD", 1}}}};
    Json programs = Json::object();
    if (c.smi_present) programs["nvidia-smi"] = {program_answer(nullptr, "")};
    SimRig rig(optimizer_machine(appdata, reg, programs));
    auto r = rig.call("set_nvidia_performance_mode");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["name"], "NVIDIA Maximum Performance Mode");
    EXPECT_EQ((*r)["success"], c.success);
    EXPECT_EQ((*r)["message"],
              c.success ? "GPU clocks will not throttle between frames. Eliminates GPU clock ramp-up stutters."
                        : "nvidia-smi not found or failed. Install NVIDIA drivers properly.");
    auto rec = only_record(appdata);
    // The record always holds the PowerMizerEnable entry and then a note, whichever step worked.
    ASSERT_EQ(rec.entries.size(), 2u);
    EXPECT_EQ(std::get<optimizer::RegistryDwordEntry>(rec.entries[0]).value,
              c.admin ? std::nullopt : std::optional<uint32_t>(1));
    EXPECT_EQ(std::get<optimizer::NoteEntry>(rec.entries[1]).message,
              "nvidia-smi runtime changes are not fully reversible from this backup; registry PowerMizerEnable is "
              "restored.");
    // With admin the value is absent at first (recorded null) and ends at 0; a denied key keeps
    // its 1.
    EXPECT_EQ(sim_dword(rig, HKLM, kNvTweak, "PowerMizerEnable"), c.admin ? 0u : 1u);
  }
}

// Two interfaces, {bbb} denied: only {aaa} is patched and counted. Its record starts with
// TcpAckFrequency at its prior 2 and ends with TCPNoDelay.
TEST(OptimizerNagle, PatchesEveryInterfaceItCanOpen) {
  TempDir appdata;
  SimRig rig(
      optimizer_machine(appdata, {
                                     {full(HKLM, kInterfaces) + "\\{aaa}", {{"TcpAckFrequency", {{"REG_DWORD", 2}}}}},
                                     {full(HKLM, kInterfaces) + "\\{bbb}", {{"denied", true}}},
                                 }));
  auto r = rig.call("disable_nagle_algorithm");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"name", "Disable Nagle Algorithm"},
                      {"success", true},
                      {"message", "Patched 1 network interface(s). Restart required."}}));
  EXPECT_EQ(sim_dword(rig, HKLM, std::string(kInterfaces) + "\\{aaa}", "TCPNoDelay"), 1u);
  auto rec = only_record(appdata);
  ASSERT_EQ(rec.entries.size(), 4u);
  auto& first = std::get<optimizer::RegistryDwordEntry>(rec.entries[0]);
  EXPECT_EQ(first.path, std::string(kInterfaces) + "\\{aaa}");
  EXPECT_EQ(first.name, "TcpAckFrequency");
  EXPECT_EQ(first.value, 2u);
  EXPECT_EQ(std::get<optimizer::RegistryDwordEntry>(rec.entries[3]).name, "TCPNoDelay");
}

// An existing but empty Interfaces key counts as success with nothing patched, while all-refused
// counts as failure, yet both leave one record. A missing Interfaces key fails before any record
// is written.
TEST(OptimizerNagle, AnswersWhenNothingWasPatched) {
  struct Case {
    const char* what;
    Json registry;
    bool success;
    const char* message;
    size_t records;
  } cases[] = {
      {"no interfaces",
       {{full(HKLM, kInterfaces), Json::object()}},
       true,
       "No interfaces patched — may need Administrator rights",
       1},
      {"all refused",
       {{full(HKLM, kInterfaces) + "\\{a}", {{"denied", true}}}},
       false,
       "No interfaces patched — may need Administrator rights",
       1},
      {"no Interfaces key", Json::object(), false,
       "Cannot open registry: The system cannot find the file specified. (os error 2)", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir appdata;
    SimRig rig(optimizer_machine(appdata, c.registry));
    auto r = rig.call("disable_nagle_algorithm");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["success"], c.success);
    EXPECT_EQ((*r)["message"], c.message);
    EXPECT_EQ(backup_files(appdata).size(), c.records);
  }
  TempDir appdata;
  SimRig rig(optimizer_machine(appdata, {{full(HKLM, kInterfaces), Json::object()}}));
  ASSERT_TRUE(rig.call("disable_nagle_algorithm"));
  // The empty-interfaces record still carries an "entries" array, written empty.
  EXPECT_NE(read_text(backup_files(appdata).at(0)).find("\"entries\": []"), std::string::npos);
}

// MouseSpeed is 1 and MouseThreshold1 is 6, while MouseThreshold2 is absent, so its record entry
// holds no prior value.
TEST(OptimizerMouse, SetsTheThreeTextsOrFailsWithoutTheKey) {
  TempDir appdata;
  SimRig rig(optimizer_machine(
      appdata, {{full(HKCU, kMouse), {{"MouseSpeed", {{"REG_SZ", "1"}}}, {"MouseThreshold1", {{"REG_SZ", "6"}}}}}}));
  auto r = rig.call("disable_mouse_acceleration");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(
      *r,
      (Json{{"name", "Disable Mouse Acceleration"},
            {"success", true},
            {"message", "MouseSpeed=0, thresholds disabled. Mouse pointer acceleration removed. Re-login required."}}));
  for (const char* v : {"MouseSpeed", "MouseThreshold1", "MouseThreshold2"})
    EXPECT_EQ(sim_text(rig, HKCU, kMouse, v), "0");
  auto rec = only_record(appdata);
  ASSERT_EQ(rec.entries.size(), 3u);
  EXPECT_EQ(std::get<optimizer::RegistryStringEntry>(rec.entries[0]).value, "1");
  EXPECT_EQ(std::get<optimizer::RegistryStringEntry>(rec.entries[1]).value, "6");
  EXPECT_EQ(std::get<optimizer::RegistryStringEntry>(rec.entries[2]).value, std::nullopt);

  // Rolling back restores the texts and removes the value that was not there.
  ASSERT_EQ((*rig.call("restore_last_optimizer_backup"))["success"], true);
  EXPECT_EQ(sim_text(rig, HKCU, kMouse, "MouseSpeed"), "1");
  EXPECT_EQ(sim_text(rig, HKCU, kMouse, "MouseThreshold2"), std::nullopt);

  // With no Mouse key the whole command fails with an error rather than an answer, and the key is
  // not created.
  TempDir other;
  SimRig missing(optimizer_machine(other));
  auto f = missing.call("disable_mouse_acceleration");
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error(), "The system cannot find the file specified. (os error 2)");
  EXPECT_EQ(sim_text(missing, HKCU, kMouse, "MouseSpeed"), std::nullopt);  // not created
}

// where prints the found path padded with spaces, then blank lines and E:\cs2.exe. Trimmed, with
// blanks dropped, these give two paths; the two fixed paths make four, recorded in that order.
TEST(OptimizerFullscreen, FlagsEveryCandidateOnceAndKeepsOtherFlags) {
  TempDir appdata;
  const std::string found = "D:\\Games\\cs2.exe";
  const std::string fixed1 =
      "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Counter-Strike Global Offensive\\game\\bin\\win64\\cs2.exe";
  const std::string fixed2 = "C:\\Steam\\steamapps\\common\\Counter-Strike Global Offensive\\game\\bin\\win64\\cs2.exe";
  Json programs = {{"where", {program_answer({"cs2.exe"}, "  " + found + "  \r\n\r\n   \r\nE:\\cs2.exe\r\n", 0)}}};
  SimRig rig(optimizer_machine(appdata, {{full(HKCU, kLayers), {{found, {{"REG_SZ", "$ HIGHDPIAWARE"}}}}}}, programs));

  auto r = rig.call("disable_fullscreen_optimizations");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"name", "Disable Fullscreen Optimizations (CS2)"},
                      {"success", true},
                      {"message", "Applied to 4 CS2 executable path(s). Reduces DWM overhead and input latency."}}));
  // An existing layer string keeps its flags and gets the new flag appended; a new value starts
  // with "~ " and the flag.
  EXPECT_EQ(sim_text(rig, HKCU, kLayers, found), "$ HIGHDPIAWARE DISABLEDXMAXIMIZEDWINDOWEDMODE");
  EXPECT_EQ(sim_text(rig, HKCU, kLayers, "E:\\cs2.exe"), "~ DISABLEDXMAXIMIZEDWINDOWEDMODE");
  EXPECT_EQ(sim_text(rig, HKCU, kLayers, fixed2), "~ DISABLEDXMAXIMIZEDWINDOWEDMODE");
  auto rec = only_record(appdata);
  std::vector<std::string> names;
  for (auto& e : rec.entries) names.push_back(std::get<optimizer::RegistryStringEntry>(e).name);
  EXPECT_EQ(names, (std::vector<std::string>{found, "E:\\cs2.exe", fixed1, fixed2}));
  EXPECT_EQ(std::get<optimizer::RegistryStringEntry>(rec.entries[0]).value, "$ HIGHDPIAWARE");

  // A second run changes nothing and still counts every candidate.
  rig.platform->advance_ms(1000);
  auto again = rig.call("disable_fullscreen_optimizations");
  EXPECT_EQ((*again)["message"], "Applied to 4 CS2 executable path(s). Reduces DWM overhead and input latency.");
  EXPECT_EQ(sim_text(rig, HKCU, kLayers, found), "$ HIGHDPIAWARE DISABLEDXMAXIMIZEDWINDOWEDMODE");
}

// With Software\Microsoft denied, the Layers key can be neither opened nor created, so the command
// fails before any record is written.
TEST(OptimizerFullscreen, FailsWhenTheLayersKeyCannotBeMadeOrWritten) {
  TempDir appdata;
  // Without `where` the two fixed paths remain; a refused key fails the command before any record.
  SimRig locked(optimizer_machine(appdata, {{"HKEY_CURRENT_USER\\Software\\Microsoft", {{"denied", true}}}}));
  auto f = locked.call("disable_fullscreen_optimizations");
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error(), "Access is denied. (os error 5)");
  EXPECT_TRUE(backup_files(appdata).empty());

  // This second machine reuses the same APPDATA. The Layers key exists but is denied, and the
  // command fails with the same error.
  SimRig readonly(optimizer_machine(appdata, {{full(HKCU, kLayers), {{"denied", true}}}}));
  auto r = readonly.call("disable_fullscreen_optimizations");
  ASSERT_FALSE(r);  // opening for writing is refused, and so is creating it
  EXPECT_EQ(r.error(), "Access is denied. (os error 5)");
}

}  // namespace
}  // namespace halvex::test
