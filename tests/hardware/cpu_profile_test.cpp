/*
 * Checks the CPU side of the hardware analysis. It covers name lookup in the model table and the
 * profile built from a processor row plus a measured clock. It also covers the short display name,
 * the clock derived from the performance percentage, the issues raised from a profile, and the
 * timed load probe on a simulated platform. The profile tests run build_cpu_profile and then
 * cpu_issues. Their assertions compare titles, descriptions and fixes word for word, so any change
 * to the issue text must be mirrored here.
 */
#include <gtest/gtest.h>

#include "commands/hardware/cpu_profile.h"
#include "commands/hardware/texts.h"
#include "common/test_support.h"
#include "machine.h"
#include "lib/text.h"

namespace halvex::hardware {
namespace {

using test::cpu_row;

// Each case pins the row that find_cpu_model picks for a name, with 0 meaning no row. Overlapping
// names are settled by table order, so two cases record the row they must not land on.
TEST(CpuModelTable, FirstMatchingRowWins) {
  struct Case {
    const char* name;
    size_t row;  // 0: no row
  } cases[] = {
      {"AMD Ryzen 7 7800X3D 8-Core Processor", 6},
      {"AMD Ryzen 9 7950X3D 16-Core Processor", 4},  // not row 7 ("7950x")
      {"AMD Ryzen 7 5800X3D 8-Core Processor", 16},
      {"13th Gen Intel(R) Core(TM) i9-13900KS", 26},  // not row 27
      {"Intel(R) Core(TM) i7-13700KF", 28},
      {"AMD Ryzen 9 7900 12-Core Processor", 9},
      {"AMD Ryzen 5 5600G with Radeon Graphics", 20},  // a letter suffix still names the model
      {"13th Gen Intel(R) Core(TM) i5-13400", 30},
      {"Intel(R) Core(TM) i5-10600K CPU @ 4.10GHz", 40},
      {"Intel(R) Pentium(R) Gold G7400", 0},
      {"Unknown CPU", 0},
      // A bare model number must not match inside a longer one: the 13600K is not a Ryzen 5 3600.
      {"13th Gen Intel(R) Core(TM) i5-13600K", 29},
      {"AMD Ryzen 5 3600 6-Core Processor", 25},
      {"AMD Ryzen 5 3600X 6-Core Processor", 24},
      {"AMD Ryzen 5 3600XT 6-Core Processor", 24},
      // A row matches only its own maker's names: bare Ryzen numbers occur in older Intel models.
      {"Intel(R) Core(TM) i7-7700K CPU @ 4.20GHz", 0},
      {"Intel(R) Core(TM) i5-7600 CPU @ 3.50GHz", 0},
      {"Intel(R) Core(TM) i7-7700 CPU @ 3.60GHz", 0},
      {"AMD Ryzen 7 7700 8-Core Processor", 11},
      {"AMD Ryzen 5 7600 6-Core Processor", 13},
      {"Ryzen 9 13900K", 0},  // a made-up name: an Intel model number under AMD's brand
      // The Kelvin sign lower-cases to k.
      {"Intel(R) Core(TM) i9-13900\xE2\x84\xAA", 27},
  };
  // Lookup runs on the lower-cased name, so the table is matched without regard to case. The
  // streamed name identifies which case failed.
  for (const auto& c : cases) EXPECT_EQ(cpu_model_row(find_cpu_model(text::to_lower(c.name))), c.row) << c.name;
}

TEST(CpuProfile, KnownModelTakesTableValuesAndX3dAdvice) {
  // The base clock comes from the table (4500), not from the 4201 MaxClockSpeed passed in. The
  // probe's 4700 becomes the current clock, and the deficit is current minus expected: 4700 - 5000
  // = -300.
  auto built = build_cpu_profile({"AMD Ryzen 7 7800X3D 8-Core Processor", 8, 16, 4201}, 4700);
  const auto& p = built.profile;
  EXPECT_EQ(p.architecture, "Zen 4 (3D V-Cache)");
  EXPECT_EQ(p.base_clock_mhz, 4500u);
  EXPECT_EQ(p.current_max_clock_mhz, 4700u);
  EXPECT_EQ(p.expected_boost_mhz, 5000u);
  EXPECT_EQ(p.boost_deficit_mhz, -300);
  EXPECT_TRUE(p.is_x3d);
  EXPECT_EQ(p.x3d_chiplet_layout, texts::kLayoutOneCcd);
  // The one-chiplet layout carries four advice lines. The two-chiplet part below carries five, and
  // its first line is chipset advice instead.
  ASSERT_EQ(p.x3d_advice.size(), 4u);
  EXPECT_EQ(p.x3d_advice[0], texts::kAdviceOneCcd);
  EXPECT_EQ(p.x3d_advice[3],
            "Память: цель DDR5-6000 в dual-channel. V-Cache сглаживает задержки, но single-channel и выключенный "
            "EXPO/XMP все равно дают фризы.");
  EXPECT_EQ(short_cpu_name(p.model), "Ryzen 7 7800X3D");

  auto two = build_cpu_profile({"AMD Ryzen 9 7950X3D 16-Core Processor", 16, 32, 4200}, 0).profile;
  EXPECT_EQ(two.x3d_chiplet_layout, texts::kLayoutTwoCcd);
  ASSERT_EQ(two.x3d_advice.size(), 5u);
  EXPECT_EQ(two.x3d_advice[0], texts::kAdviceChipset);
  EXPECT_EQ(two.current_max_clock_mhz, 4200u);  // MaxClockSpeed when the probe saw nothing higher
}

TEST(CpuProfile, UnknownModelFallsBackAndNeverWarnsAboutBoost) {
  // With no table row, the base clock falls back to MaxClockSpeed (3700), expected boost is 0, and
  // the memory target defaults to DDR4-3600. The deficit becomes 3900 - 0 = 3900, a positive
  // value, so cpu_issues raises nothing.
  auto p = build_cpu_profile({"Intel(R) Pentium(R) Gold G7400", 2, 4, 3700}, 3900).profile;
  EXPECT_EQ(p.architecture, "Unknown");
  EXPECT_EQ(p.base_clock_mhz, 3700u);
  EXPECT_EQ(p.expected_boost_mhz, 0u);
  EXPECT_EQ(p.recommended_ram_mhz, 3600u);
  EXPECT_EQ(p.recommended_ram_gen, "DDR4");
  EXPECT_EQ(p.boost_deficit_mhz, 3900);
  EXPECT_FALSE(p.is_x3d);
  EXPECT_EQ(p.x3d_chiplet_layout, "");
  EXPECT_TRUE(p.x3d_advice.empty());
  EXPECT_TRUE(cpu_issues(p, short_cpu_name(p.model)).empty());
}

TEST(CpuProfile, ShortName) {
  // In all three names the maker word at the front is dropped, as are trailing spaces and
  // everything after the model number.
  EXPECT_EQ(short_cpu_name("AMD Ryzen 5 5600G with Radeon Graphics     "), "Ryzen 5 5600G");
  EXPECT_EQ(short_cpu_name("Intel(R) Core(TM) i7-13700KF"), "Core(TM) i7-13700KF");
  EXPECT_EQ(short_cpu_name("AMD Ryzen 9 5950X 16-Core Processor"), "Ryzen 9 5950X");
}

TEST(CpuProfile, ClockFromPerformanceCounter) {
  // The clock is MaxClockSpeed scaled by the percentage with truncation: 4501 * 112 / 100 =
  // 5041.12 gives 5041. A zero percentage returns the input unchanged, and 50 halves it.
  EXPECT_EQ(clock_from_performance(4501, 112), 5041u);
  EXPECT_EQ(clock_from_performance(4501, 0), 4501u);
  EXPECT_EQ(clock_from_performance(4000, 50), 2000u);  // build_cpu_profile then keeps MaxClockSpeed
}

// The expected boost for this row is 5400. A shortfall above 300 MHz is Critical, above 150 MHz a
// Warning, and 150 or less raises nothing, as does a clock above expected. The cases sit on each
// side of both bounds.
TEST(CpuIssues, BoostDeficitThresholds) {
  struct Case {
    uint32_t current;
    size_t issues;
    IssueSeverity severity;
  } cases[] = {
      {5400 - 301, 1, IssueSeverity::Critical}, {5400 - 300, 1, IssueSeverity::Warning},
      {5400 - 151, 1, IssueSeverity::Warning},  {5400 - 150, 0, IssueSeverity::Info},
      {5600, 0, IssueSeverity::Info},
  };
  for (const auto& c : cases) {
    auto p = build_cpu_profile({"AMD Ryzen 7 7700X 8-Core Processor", 8, 16, 4500}, c.current).profile;
    auto issues = cpu_issues(p, "Ryzen 7 7700X");
    ASSERT_EQ(issues.size(), c.issues) << c.current;
    if (c.issues) EXPECT_EQ(issues[0].severity, c.severity) << c.current;
  }
  // A shortfall of 5400 - 4600 = 800 MHz gives the Critical wording. The description states the
  // shortfall as a positive number, and the fifth of the six fixes names the short name twice.
  auto p = build_cpu_profile({"AMD Ryzen 7 7700X 8-Core Processor", 8, 16, 4500}, 4600).profile;
  auto issues = cpu_issues(p, "Ryzen 7 7700X");
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].title, "Ryzen 7 7700X не поднимается выше 4600 МГц (ожидается 5400 МГц)");
  EXPECT_NE(issues[0].description.find("(дефицит 800 МГц)"), std::string::npos);
  ASSERT_EQ(issues[0].fixes.size(), 6u);
  EXPECT_EQ(
      issues[0].fixes[4],
      "Убедиться что кулер соответствует TDP Ryzen 7 7700X: для Ryzen 7 7700X нужен минимум 280мм AIO или башенный 200W+");
  // The name without the core-count suffix still finds the row. The shortfall of 5400 - 5200 = 200
  // falls in the Warning band and gets the shorter title.
  auto warn = cpu_issues(build_cpu_profile({"AMD Ryzen 7 7700X", 8, 16, 4500}, 5200).profile, "Ryzen 7 7700X");
  ASSERT_EQ(warn.size(), 1u);
  EXPECT_EQ(warn[0].title, "Ryzen 7 7700X: boost ниже нормы на 200 МГц (5200 вместо 5400)");
  EXPECT_NE(warn[0].description.find(std::string("бу") + 'c' + "тует"), std::string::npos);  // a Latin c
}

TEST(CpuIssues, X3dNoticeDependsOnChipletCount) {
  // At its expected 5000, the one-chiplet part gets only an Info notice. The two-chiplet part gets
  // a Warning about the scheduler with four fixes, and in both cases that notice is the only
  // issue.
  auto one = build_cpu_profile({"AMD Ryzen 7 7800X3D 8-Core Processor", 8, 16, 4200}, 5000).profile;
  auto i1 = cpu_issues(one, "Ryzen 7 7800X3D");
  ASSERT_EQ(i1.size(), 1u);
  EXPECT_EQ(i1[0].severity, IssueSeverity::Info);
  EXPECT_EQ(i1[0].title, "Ryzen 7 7800X3D X3D: частота не главный показатель");
  EXPECT_EQ(i1[0].fixes[2], "Держать память около DDR5-6000 в dual-channel");

  auto two = build_cpu_profile({"AMD Ryzen 9 7950X3D 16-Core Processor", 16, 32, 4200}, 5700).profile;
  auto i2 = cpu_issues(two, "Ryzen 9 7950X3D");
  ASSERT_EQ(i2.size(), 1u);
  EXPECT_EQ(i2[0].severity, IssueSeverity::Warning);
  EXPECT_EQ(i2[0].title, "Ryzen 9 7950X3D X3D: нужно проверить планировщик V-Cache CCD");
  EXPECT_EQ(i2[0].fixes.size(), 4u);
}

// The probe through the platform: four samples after 150 ms, the largest one wins, and the load
// ends at 600 ms on the machine's clock.
TEST(LoadProbe, SamplesTheCounterOnTheMachineClock) {
  test::MachineSetup setup;
  // The machine file holds a single performance row of 112, so with a 4501 MaxClockSpeed the probe
  // yields 5041, the same figure clock_from_performance gives.
  setup.percent = 112;
  test::SimRig rig(test::machine(setup));
  auto wmi = rig.platform->wmi_connect("ROOT\\CIMV2");
  ASSERT_TRUE(wmi);
  uint64_t start = rig.platform->now_ms();
  EXPECT_EQ(measure_max_clock(*rig.platform, **wmi, 4501), 5041u);
  // Elapsed time is read from the platform's simulated clock, which is what lets the 600 ms be
  // checked exactly.
  EXPECT_EQ(rig.platform->now_ms() - start, 600u);

  setup.percent.reset();  // every counter query fails
  test::SimRig failing(test::machine(setup));
  auto wmi2 = failing.platform->wmi_connect("ROOT\\CIMV2");
  // With no counter data, the probe returns the MaxClockSpeed it was given.
  EXPECT_EQ(measure_max_clock(*failing.platform, **wmi2, 3400), 3400u);
}

}  // namespace
}  // namespace halvex::hardware
