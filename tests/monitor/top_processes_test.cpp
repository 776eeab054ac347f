/*
 * Tests how running processes are ranked and matched against a catalogue of known interfering
 * programs. `lookup_interferer` maps an executable name to an optional reason text.
 * `rank_processes` takes raw `ProcessFigures` and a logical processor count. It divides each CPU
 * figure by the processor count and sorts by load, then by memory. It keeps the top fifteen plus
 * any flagged process ranked below them, and flags catalogue matches only above five percent. The
 * last two tests run the same path through the simulated machine's `get_top_processes` command and
 * check how a `ProcessInfo` argument is decoded.
 */
#include <gtest/gtest.h>

#include "commands/monitor/top_processes.h"
#include "common/test_support.h"

namespace halvex::monitor {
namespace {

// Builds one process record from whole MiB, so 900 becomes 943718400 bytes in `rss_bytes`.
platform::ProcessFigures proc(uint32_t pid, std::string name, float cpu, uint64_t rss_mb) {
  return {pid, std::move(name), cpu, rss_mb * 1048576};
}

// When a name matches several catalogue entries, the earlier entry must win. Only each reason's
// prefix is compared, so the tails of the texts can change without breaking this test.
TEST(Interferers, CatalogueOrderDecides) {
  struct Case {
    const char* name;
    const char* reason_start;  // null: not in the catalogue
  };
  std::vector<Case> cases = {
      {"chrome_discord_helper.exe", "GPU-ускорение браузера"},  // entry 1 before entry 4
      {"discord.exe", "Discord с аппаратным ускорением"},
      {"obs64.exe", "OBS: захват видео"},
      {"easyanticheat.exe", "Epic Games Launcher"},  // entry 31, not 37
      {"faceit_anticheat.exe", "Сторонний античит"},
      {"agent.exe", "Battle.net в фоне"},
      {"uplay_upc.exe", "Ubisoft Connect"},
      {"nvidia overlay.exe", "NVIDIA Overlay"},
      {"creative cloud.exe", "Adobe Creative Cloud"},
      {"cs2.exe", nullptr},
      {"explorer.exe", nullptr},
  };
  for (const auto& c : cases) {
    // The result is optional: empty for a name outside the catalogue, otherwise the reason text.
    auto r = lookup_interferer(c.name);
    if (!c.reason_start) {
      EXPECT_FALSE(r) << c.name;
    } else {
      // `ASSERT` rather than `EXPECT`, so the test stops before the next line dereferences an
      // empty result.
      ASSERT_TRUE(r) << c.name;
      EXPECT_TRUE(r->starts_with(c.reason_start)) << c.name << " → " << *r;
    }
  }
  // One reason is pinned in full, so at least one whole text is checked and not just a prefix.
  EXPECT_EQ(*lookup_interferer("discord.exe"),
            "Discord с аппаратным ускорением нагружает GPU — отключи Hardware Acceleration в настройках");
}

TEST(TopProcesses, FlagsOnlyAboveFivePercentAndMatchesCaseInsensitively) {
  // With one processor `cpu_pct` equals the raw figure, giving the order 8, 7, 6, 3. `OBS64.exe`
  // and `Agent.exe` still match catalogue names that are written in lower case.
  auto out = rank_processes({proc(1, "chrome.exe", 3, 100), proc(2, "msedge.exe", 6, 100), proc(3, "OBS64.exe", 8, 10),
                             proc(4, "Agent.exe", 7, 1)},
                            1);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].name, "OBS64.exe");
  EXPECT_TRUE(out[0].is_known_interferer);
  EXPECT_EQ(out[1].name, "Agent.exe");
  EXPECT_EQ(out[1].interferer_reason, "Battle.net в фоне потребляет CPU/сеть");
  EXPECT_EQ(out[2].name, "msedge.exe");
  EXPECT_EQ(out[2].interferer_reason, "GPU-ускорение браузера потребляет VRAM и CPU");
  EXPECT_EQ(out[3].name, "chrome.exe");
  // At 3%, below the threshold, neither the flag nor the reason is set.
  EXPECT_FALSE(out[3].is_known_interferer);
  EXPECT_FALSE(out[3].interferer_reason);
  // The JSON form writes an absent reason as an explicit null rather than dropping the key.
  EXPECT_TRUE(out[3].to_json()["interferer_reason"].is_null());
}

// The workers load 100, 99, … 82. Discord at 95.5 falls between 96 and 95, so it sits at index 5,
// inside the top fifteen. Spotify has twenty processes above it but is appended because it is
// flagged; idle Teams is neither in the top nor above the threshold.
TEST(TopProcesses, TopFifteenThenFlaggedOnesOnce) {
  std::vector<platform::ProcessFigures> figs;
  // 19 busy ordinary processes, a flagged one inside the top 15 and one ranked 20th.
  for (uint32_t i = 0; i < 19; ++i) figs.push_back(proc(100 + i, "worker" + std::to_string(i), 100.0f - i, 1));
  figs.push_back(proc(7, "discord.exe", 95.5f, 1));  // inside the top
  figs.push_back(proc(8, "spotify.exe", 60.0f, 1));  // 21st
  figs.push_back(proc(9, "teams.exe", 1.0f, 1));     // in the catalogue but idle
  auto out = rank_processes(figs, 1);
  // Fifteen top entries plus Spotify. Discord is already in the top and must not be appended a
  // second time.
  ASSERT_EQ(out.size(), 16u);
  EXPECT_EQ(out[5].name, "discord.exe");
  EXPECT_EQ(out[15].name, "spotify.exe");
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](auto& p) { return p.name == "discord.exe"; }), 1);
}

TEST(TopProcesses, SharesOfTheMachineAndTies) {
  // Sixteen processors: `busy.exe` at 200 becomes 200 / 16 = 12.5. The other two tie at zero, so
  // the larger RSS (900 MiB against 10) decides the order.
  auto out = rank_processes({proc(1, "small.exe", 0, 10), proc(2, "big.exe", 0, 900), proc(3, "busy.exe", 200, 5)}, 16);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].cpu_pct, 12.5f);   // two of sixteen logical processors
  EXPECT_EQ(out[1].name, "big.exe");  // equal load: more memory first
  EXPECT_EQ(out[2].name, "small.exe");
  // A processor count of zero is treated as one, so 50 stays 50 instead of being divided by zero.
  EXPECT_EQ(rank_processes({proc(1, "a", 50, 0)}, 0)[0].cpu_pct, 50.0f);  // at least one processor
}

// Sixteen listed CPUs: 200 → 12.5 and 96 → 6.0, so `Discord.exe` is above five percent and
// flagged. RSS 4294967296 bytes is 4096 MiB and 314572800 is 300 MiB.
TEST(TopProcesses, ThroughTheSimulatedMachine) {
  Json cpus = Json::array();
  for (int i = 0; i < 16; ++i) cpus.push_back({{"brand", "X"}, {"mhz", 4000}});
  Json machine = {{"clock", {{"start_ms", 1000}}},
                  {"system",
                   {{"cpus", cpus},
                    {"processes",
                     {{{"pid", 10}, {"name", "cs2.exe"}, {"cpu_percent", 200.0}, {"rss_bytes", 4294967296ull}},
                      {{"pid", 11}, {"name", "Discord.exe"}, {"cpu_percent", 96.0}, {"rss_bytes", 314572800}}}}}}};
  // The machine passes through `dump` and `parse` so that numbers arrive as they would from text.
  test::SimRig rig(Json::parse(machine.dump()));  // as a machine file reads
  auto r = rig.call("get_top_processes");
  ASSERT_TRUE(r) << r.error();
  Json expected = Json::parse(R"J([
    {"pid":10,"name":"cs2.exe","cpu_pct":12.5,"ram_mb":4096,"is_known_interferer":false,"interferer_reason":null},
    {"pid":11,"name":"Discord.exe","cpu_pct":6.0,"ram_mb":300,"is_known_interferer":true,
     "interferer_reason":"Discord с аппаратным ускорением нагружает GPU — отключи Hardware Acceleration в настройках"}
  ])J");
  EXPECT_EQ(*r, expected);
  // The clock starts at 1000, so 1200 shows the command spent exactly one 200 ms window.
  EXPECT_EQ(rig.platform->now_ms(), 1200u);  // the 200 ms usage window
}

// `is_known_interferer` is required, but an absent `interferer_reason` decodes as empty. A
// negative pid is rejected with `DecodeError`.
TEST(TopProcesses, ProcessArgumentDecoding) {
  Json ok = {{"pid", 1}, {"name", "a"}, {"cpu_pct", 2}, {"ram_mb", 3}, {"is_known_interferer", false}};
  EXPECT_FALSE(ProcessInfo::from_json(ok).interferer_reason);
  Json bad = ok;
  bad.erase("is_known_interferer");
  EXPECT_THROW(ProcessInfo::from_json(bad), DecodeError);
  bad = ok;
  bad["pid"] = -1;
  EXPECT_THROW(ProcessInfo::from_json(bad), DecodeError);
}

}  // namespace
}  // namespace halvex::monitor
