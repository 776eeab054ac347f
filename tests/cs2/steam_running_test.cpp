// Whether Steam runs, asked before its localconfig.vdf is edited.
#include "common/test_support.h"

namespace halvex::test {
namespace {

// Checks check_steam_running against simulated process lists. machine_with builds a minimal
// machine JSON whose process list holds the given names, with pids counting up from 100, and each
// SimRig is built on it. A process named steam.exe in either case, or plain steam, yields running
// true with both warnings. steamwebhelper.exe and cs2.exe alone yield running false and null
// warnings.
Json machine_with(std::vector<std::string> names) {
  Json procs = Json::array();
  uint32_t pid = 100;
  for (auto& n : names) procs.push_back({{"pid", pid++}, {"name", n}, {"cpu_percent", 0.0}, {"rss_bytes", 1}});
  return {{"system",
           {{"cpus", {{{"brand", "CPU"}, {"mhz", 3000}}}},
            {"physical_cores", 1},
            {"cpu_usage_percent", 1.0},
            {"memory", {{"total_bytes", 1 << 30}, {"available_bytes", 1 << 29}}},
            {"processes", procs}}}};
}

TEST(CheckSteamRunning, WarnsInBothLanguagesOnlyWhileSteamRuns) {
  for (std::string steam : {"steam.exe", "Steam.exe", "steam"}) {
    SimRig rig(machine_with({"explorer.exe", steam}));
    auto r = rig.call("check_steam_running", Json::object());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["running"], true) << steam;
    EXPECT_NE((*r)["warning_en"].get<std::string>().find("localconfig.vdf"), std::string::npos);
    EXPECT_NE((*r)["warning_ru"].get<std::string>().find("Steam запущен"), std::string::npos);
  }
  SimRig idle(machine_with({"explorer.exe", "steamwebhelper.exe", "cs2.exe"}));
  EXPECT_EQ(*idle.call("check_steam_running", Json::object()),
            Json({{"running", false}, {"warning_en", nullptr}, {"warning_ru", nullptr}}));
}

}  // namespace
}  // namespace halvex::test
