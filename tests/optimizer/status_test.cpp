// The status check: fourteen booleans read from the simulated machine, never a failure.
#include <fmt/format.h>

#include "optimizer/optimizer_fixture.h"

namespace halvex::test {
namespace {

// The first test checks both the set and the order of the status keys against this list, so a new
// check or a reordering has to be mirrored here; the tuned-machine test indexes every entry of it.
const std::vector<std::string> kKeys = {
    "high_performance_power_plan",
    "game_bar_disabled",
    "game_mode_enabled",
    "hardware_accelerated_gpu_scheduling",
    "cs2_high_priority",
    "nagle_algorithm_disabled",
    "superfetch_disabled",
    "cpu_parking_disabled",
    "nvidia_performance_mode",
    "fullscreen_optimizations_disabled",
    "timer_resolution_optimized",
    "mouse_acceleration_disabled",
    "mpo_disabled",
    "steam_recording_disabled",
};

// Builds a fresh simulated machine with its own temporary appdata on every call, so nothing
// carries over between cases; an empty programs object means every program the status check tries
// to run is missing.
Json status_of(const Json& registry, const Json& programs = Json::object()) {
  TempDir appdata;
  SimRig rig(optimizer_machine(appdata, registry, programs));
  auto r = rig.call("get_optimization_status");
  // A failed call is recorded without stopping the test, and a null Json is returned so the
  // caller's comparisons fail instead of reading an empty result.
  EXPECT_TRUE(r) << r.error();
  return r ? *r : Json();
}

// With no keys and no programs every check reads false except GPU scheduling, which counts as on
// even though the GraphicsDrivers key is absent (see the HwSchMode cases below).
TEST(OptimizerStatus, AnEmptyMachineHasOnlyGpuSchedulingOn) {
  Json s = status_of(Json::object());
  std::vector<std::string> keys;
  for (auto it = s.begin(); it != s.end(); ++it) {
    keys.push_back(it.key());
    // Each value must equal the boolean exactly: true only for the GPU scheduling key, false for
    // the other thirteen.
    EXPECT_EQ(it.value(), it.key() == "hardware_accelerated_gpu_scheduling") << it.key();
  }
  EXPECT_EQ(keys, kKeys);
}

TEST(OptimizerStatus, ATunedMachineHasEveryCheckOn) {
  // AutoGameModeEnabled 1 turns game mode on and, read the other way, leaves game_bar_disabled
  // off, so those two can never both be on; the Nagle values sit under two different interfaces
  // and still satisfy the check; only the CS2.EXE layer entry, whose path is in capitals, carries
  // the flag.
  Json registry = {
      {"HKEY_CURRENT_USER\\Software\\Microsoft\\GameBar", {{"AutoGameModeEnabled", {{"REG_DWORD", 1}}}}},
      {"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{a}",
       {{"TCPNoDelay", {{"REG_DWORD", 1}}}}},
      {"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{b}",
       {{"TcpAckFrequency", {{"REG_DWORD", 1}}}}},
      {"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\nvlddmkm\\Global\\NVTweak",
       {{"PowerMizerEnable", {{"REG_DWORD", 0}}}}},
      {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers",
       {{"C:\\Other\\game.exe", {{"REG_SZ", "~ RUNASADMIN"}}},
        {"D:\\SteamLibrary\\Counter-Strike Global Offensive\\game\\bin\\win64\\CS2.EXE",
         {{"REG_SZ", "~ DISABLEDXMAXIMIZEDWINDOWEDMODE"}}}}},
      {"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\kernel",
       {{"GlobalTimerResolutionRequests", {{"REG_DWORD", 1}}}}},
      {"HKEY_CURRENT_USER\\Control Panel\\Mouse", {{"MouseSpeed", {{"REG_SZ", "0"}}}}},
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\Dwm", {{"OverlayTestMode", {{"REG_DWORD", 5}}}}},
      {"HKEY_CURRENT_USER\\SOFTWARE\\Valve\\Steam\\GameRecording", {{"CurrentRecordingMode", {{"REG_DWORD", 3}}}}},
  };
  // The active-scheme answer exits with 1, yet the plan check still reads on, so the output text
  // decides; the CPMINCORES index 0x64 is 100, the value the parking check wants.
  Json programs = {
      {"powercfg",
       {program_answer({"/getactivescheme"},
                       "Power Scheme GUID: 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c  (High performance)\r\n", 1),
        program_answer({"-query", "SCHEME_CURRENT", "SUB_PROCESSOR", "CPMINCORES"},
                       "    Current AC Power Setting Index: 0x00000064\r\n")}},
      {"powershell", {program_answer(nullptr, "True\r\n")}},
      {"sc", {program_answer({"query", "SysMain"}, "        STATE              : 1  STOPPED\r\n")}},
  };
  Json s = status_of(registry, programs);
  // Every check is on except game_bar_disabled, which the game mode value of 1 holds off.
  for (auto& k : kKeys) EXPECT_EQ(s[k], k != "game_bar_disabled") << k;
}

TEST(OptimizerStatus, EdgeCases) {
  // dword and text build a registry holding one key with one typed value.
  auto dword = [](const char* key, const char* name, uint32_t v) { return Json{{key, {{name, {{"REG_DWORD", v}}}}}}; };
  auto text = [](const char* key, const char* name, const char* v) { return Json{{key, {{name, {{"REG_SZ", v}}}}}}; };
  // Layer entries are values under AppCompatFlags\Layers named by a program path; the cases below
  // show the path is matched without regard to case (a CS2 folder is enough), while the flag must
  // be in capitals, and a '$ ' prefix works as well as '~ '.
  auto layer = [&](const char* name, const char* data) {
    return text("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers", name,
                data);
  };
  // Full powercfg query output whose only variable is the AC index, printed as eight hex digits,
  // so 0x32 becomes 0x00000032; the DC index stays 5 throughout.
  auto parking_output = [](unsigned index) {
    return fmt::format(
        "Power Scheme GUID: 381b4222-f694-41f0-9685-ff5bb260df2e  (Balanced)\r\n"
        "  GUID Alias: SCHEME_BALANCED\r\n"
        "  Subgroup GUID: 54533251-82be-4824-96c1-47b60b740d00  (Processor power management)\r\n"
        "    GUID Alias: SUB_PROCESSOR\r\n"
        "    Power Setting GUID: 0cc5b647-c1df-4637-891a-dec35c318583  (Processor performance core parking min "
        "cores)\r\n"
        "      GUID Alias: CPMINCORES\r\n"
        "      Minimum Possible Setting: 0x00000000\r\n"
        "      Maximum Possible Setting: 0x00000064\r\n"
        "      Possible Settings increment: 0x00000001\r\n"
        "      Possible Settings units: %\r\n"
        "    Current AC Power Setting Index: 0x{:08x}\r\n"
        "    Current DC Power Setting Index: 0x00000005\r\n",
        index);
  };
  // Only the CPMINCORES query is answered; cpu_parking_disabled is on only when the AC index line
  // reads 0x64, so a DC value of 100, the range's maximum, or a missing index line all leave it
  // off.
  auto parking = [](const std::string& out) {
    return Json{{"powercfg", {program_answer({"-query", "SCHEME_CURRENT", "SUB_PROCESSOR", "CPMINCORES"}, out)}}};
  };
  // Together with the tuned test, the game mode cases show game_bar_disabled needs the value 0 and
  // game_mode_enabled the value 1; an absent value or 2 leaves both off.
  constexpr const char* kGameBar = "HKEY_CURRENT_USER\\Software\\Microsoft\\GameBar";
  // GPU scheduling reads on unless HwSchMode is 1: a missing value and the value 2 both count as
  // on.
  constexpr const char* kGpu = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers";
  // Mouse acceleration counts as disabled only for the REG_SZ text "0"; "00", " 0" and a DWORD 0
  // all read as enabled.
  constexpr const char* kMouse = "HKEY_CURRENT_USER\\Control Panel\\Mouse";
  // Each case lists only the checks it is about; the remaining checks take whatever the otherwise
  // empty machine gives and are not compared.
  struct Case {
    const char* what;
    Json registry;
    Json programs;
    std::map<std::string, bool> expect;
  } cases[] = {
      {"game mode value absent",
       {{kGameBar, Json::object()}},
       {},
       {{"game_bar_disabled", false}, {"game_mode_enabled", false}}},
      {"game mode 0",
       dword(kGameBar, "AutoGameModeEnabled", 0),
       {},
       {{"game_bar_disabled", true}, {"game_mode_enabled", false}}},
      {"game mode 2",
       dword(kGameBar, "AutoGameModeEnabled", 2),
       {},
       {{"game_bar_disabled", false}, {"game_mode_enabled", false}}},
      {"HwSchMode absent", {{kGpu, Json::object()}}, {}, {{"hardware_accelerated_gpu_scheduling", true}}},
      {"HwSchMode 2", dword(kGpu, "HwSchMode", 2), {}, {{"hardware_accelerated_gpu_scheduling", true}}},
      {"HwSchMode 1", dword(kGpu, "HwSchMode", 1), {}, {{"hardware_accelerated_gpu_scheduling", false}}},
      {"MouseSpeed 00", text(kMouse, "MouseSpeed", "00"), {}, {{"mouse_acceleration_disabled", false}}},
      {"MouseSpeed space 0", text(kMouse, "MouseSpeed", " 0"), {}, {{"mouse_acceleration_disabled", false}}},
      {"MouseSpeed as a DWORD", dword(kMouse, "MouseSpeed", 0), {}, {{"mouse_acceleration_disabled", false}}},
      // Real output prints the range's maximum 0x00000064 (and "100" in GUIDs) whatever the index in use.
      {"real output, index 0x32", {}, parking(parking_output(0x32)), {{"cpu_parking_disabled", false}}},
      {"real output, index 0x64", {}, parking(parking_output(0x64)), {{"cpu_parking_disabled", true}}},
      {"DC index at 100 only",
       {},
       parking("Current AC Power Setting Index: 0x0000000a\r\nCurrent DC Power Setting Index: 0x00000064\r\n"),
       {{"cpu_parking_disabled", false}}},
      {"no current index line",
       {},
       parking("Maximum Possible Setting: 100 percent\r\n"),
       {{"cpu_parking_disabled", false}}},
      {"cs2 in capitals",
       layer("E:\\GAMES\\CS2\\Game.exe", "$ DISABLEDXMAXIMIZEDWINDOWEDMODE"),
       {},
       {{"fullscreen_optimizations_disabled", true}}},
      {"flag in lower case",
       layer("E:\\cs2.exe", "~ disabledxmaximizedwindowedmode"),
       {},
       {{"fullscreen_optimizations_disabled", false}}},
      {"flag on another program",
       layer("E:\\game.exe", "~ DISABLEDXMAXIMIZEDWINDOWEDMODE"),
       {},
       {{"fullscreen_optimizations_disabled", false}}},
      {"priority Normal", {}, {{"powershell", {program_answer(nullptr, "False\r\n")}}}, {{"cs2_high_priority", false}}},
      {"priority any case",
       {},
       {{"powershell", {program_answer(nullptr, "  TRUE \r\n")}}},
       {{"cs2_high_priority", true}}},
      {"SysMain running",
       {},
       {{"sc", {program_answer(nullptr, "STATE : 4  RUNNING")}}},
       {{"superfetch_disabled", false}}},
      {"plan by name",
       {},
       {{"powercfg", {program_answer({"/getactivescheme"}, "Power Scheme GUID: 1234  (High Performance)")}}},
       {{"high_performance_power_plan", true}}},
      {"balanced plan",
       {},
       {{"powercfg", {program_answer({"/getactivescheme"}, "Power Scheme GUID: 381b4222-f694  (Balanced)")}}},
       {{"high_performance_power_plan", false}}},
  };
  // The program cases show the priority answer is read without regard to case or surrounding
  // spaces, a SysMain state of RUNNING leaves superfetch_disabled off, and the plan is recognised
  // by the name in parentheses, not by its GUID.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A case written with {} leaves registry or programs as null Json, which is replaced by an
    // empty object before the machine is built.
    Json s = status_of(c.registry.is_null() ? Json::object() : c.registry,
                       c.programs.is_null() ? Json::object() : c.programs);
    // Only the listed keys are compared, each to an exact boolean.
    for (const auto& [key, want] : c.expect) EXPECT_EQ(s[key], want) << key;
  }
}

}  // namespace
}  // namespace halvex::test
