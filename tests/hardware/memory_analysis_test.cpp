/*
 * Tests the memory side of the hardware analysis. ram_module_from_row reads one WMI row into a
 * module, and the CAS and latency tables convert speeds. analyze_memory sums the modules into a
 * channel mode, speeds and a fabric ratio, and memory_issues turns that summary plus a CPU profile
 * into ordered issues. Rows are built with the shared machine helpers and parsed by row_of, so
 * they use the simulated platform's notation. analyze_memory receives the lower-cased CPU name.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/hardware/cpu_profile.h"
#include "commands/hardware/memory_analysis.h"
#include "machine.h"
#include "lib/text.h"

namespace halvex::hardware {
namespace {

using test::row_of;

// Rows the reader rejects are dropped silently, so a test sees fewer modules rather than a
// failure.
std::vector<RamModule> modules_of(const std::vector<Json>& rows) {
  std::vector<RamModule> out;
  for (const auto& r : rows)
    if (auto m = ram_module_from_row(row_of(r))) out.push_back(*m);
  return out;
}

// Comparing the titles in order checks both which issues fire and the order in which memory_issues
// emits them.
std::vector<std::string> titles(const std::vector<HardwareIssue>& issues) {
  std::vector<std::string> out;
  for (const auto& i : issues) out.push_back(i.title);
  return out;
}

const char* kX3d = "AMD Ryzen 7 7800X3D 8-Core Processor";

TEST(MemoryModule, ReadsWmiRow) {
  using test::wstr;
  using test::wu32;
  using test::wu64;
  // The slot text is trimmed and 16 GiB becomes 16384 MB. The rated 6000 and configured 3200 stay
  // separate, and latency uses the configured speed: DDR5 at 3200 takes 40 cycles, and 40 * 2000 /
  // 3200 = 25 ns.
  auto m = ram_module_from_row(row_of(test::module_row(" DIMM_A1 ", 16, 6000, 3200)));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->slot, "DIMM_A1");
  EXPECT_EQ(m->size_mb, 16384u);
  EXPECT_EQ(m->mem_type, "DDR5");
  EXPECT_EQ(m->manufacturer, "Kingston");
  EXPECT_EQ(m->part_number, "KF560C36-16");
  EXPECT_FLOAT_EQ(m->cas_latency_ns, 25.0f);  // CL 40 at 3200 on DDR5

  // Capacity as text, as WMI delivers 64-bit values; text that is not a number drops the module.
  EXPECT_EQ(ram_module_from_row(row_of({{"Capacity", wstr("17179869184")}}))->size_mb, 16384u);
  // A leading plus sign is accepted: 8589934592 bytes gives 8192 MB. Text with a unit, a value too
  // large for 64 bits, or a zero capacity each make the reader return nothing.
  EXPECT_EQ(ram_module_from_row(row_of({{"Capacity", wstr("+8589934592")}}))->size_mb, 8192u);
  EXPECT_FALSE(ram_module_from_row(row_of({{"Capacity", wstr("16G")}})));
  EXPECT_FALSE(ram_module_from_row(row_of({{"Capacity", wstr("99999999999999999999999")}})));
  EXPECT_FALSE(ram_module_from_row(row_of({{"Capacity", wu64(0)}})));

  // In a row holding only capacity and speed, the missing strings get placeholders. The 64-bit
  // speed keeps its low 32 bits, so 2^32 + 3200 gives 3200.
  auto bare = ram_module_from_row(row_of({{"Capacity", wu64(8ull << 30)}, {"Speed", wu64((1ull << 32) + 3200)}}));
  EXPECT_EQ(bare->slot, "Unknown");
  EXPECT_EQ(bare->manufacturer, "Unknown");
  EXPECT_EQ(bare->part_number, "");
  EXPECT_EQ(bare->speed_mhz, 3200u);       // low 32 bits of a 64-bit value
  EXPECT_EQ(bare->configured_mhz, 3200u);  // the rated speed when not configured
  EXPECT_EQ(bare->mem_type, "DDR4");

  // Generation from SMBIOSMemoryType, else from the configured speed.
  auto gen = [&](uint32_t type, uint32_t configured) {
    return ram_module_from_row(row_of(test::module_row("A", 8, configured, configured, type)))->mem_type;
  };
  EXPECT_EQ(gen(24, 1600), "DDR3");
  EXPECT_EQ(gen(26, 5000), "DDR4");
  EXPECT_EQ(gen(0, 4800), "DDR5");
  EXPECT_EQ(gen(0, 4400), "DDR5");
  EXPECT_EQ(gen(0, 3200), "DDR4");
}

TEST(MemoryModule, CasTableBoundsAreInclusive) {
  struct Case {
    uint32_t mhz;
    uint32_t ddr5, other;
  } cases[] = {{2133, 40, 15}, {2134, 40, 16}, {3800, 40, 16}, {4400, 40, 18}, {4801, 38, 20},
               {6000, 36, 20}, {6400, 32, 20}, {7200, 36, 20}, {7201, 40, 20}};
  for (const auto& c : cases) {
    EXPECT_EQ(cas_cycles(c.mhz, true), c.ddr5) << c.mhz;
    EXPECT_EQ(cas_cycles(c.mhz, false), c.other) << c.mhz;
  }
  // Latency is cycles over the clock, doubled: 36 * 2000 / 6000 = 12 ns.
  EXPECT_FLOAT_EQ(latency_ns(36, 6000), 12.0f);
}

TEST(MemoryAnalysis, ChannelModes) {
  // One module gives Single, two give Dual and three give Unknown. Four modules are Quad when the
  // slot names differ only by number. With two channel letters in the names they are Dual, so the
  // labels decide over the count.
  auto mode = [](std::vector<const char*> slots) {
    std::vector<Json> rows;
    for (auto s : slots) rows.push_back(test::module_row(s, 8, 3200, 3200, 26));
    return analyze_memory(modules_of(rows), "intel").channel_mode;
  };
  EXPECT_EQ(mode({"DIMM_A1"}), "Single");
  EXPECT_EQ(mode({"DIMM_A1", "DIMM_B1"}), "Dual");
  EXPECT_EQ(mode({"DIMM 1", "DIMM 2"}), "Dual");
  EXPECT_EQ(mode({"DIMM 1", "DIMM 2", "DIMM 3"}), "Unknown");
  EXPECT_EQ(mode({"DIMM 1", "DIMM 2", "DIMM 3", "DIMM 4"}), "Quad");
  EXPECT_EQ(mode({"ChannelA-DIMM0", "ChannelA-DIMM1", "ChannelB-DIMM0", "ChannelB-DIMM1"}), "Dual");
}

TEST(MemoryAnalysis, TwoDdr5ModulesBelowTheirRatingOnAnX3d) {
  auto cpu = build_cpu_profile({kX3d, 8, 16, 4200}, 5000).profile;
  // Both modules run at 3200 against a 6000 rating, so XMP reads as off. The 2800 MHz gap drives
  // two issues: a Critical one against the modules' own rating, and a Warning against the CPU's
  // 6000 target. The X3D compatibility notice is emitted first.
  auto ram = analyze_memory(
      modules_of({test::module_row("DIMM_A1", 16, 6000, 3200), test::module_row("DIMM_B1", 16, 6000, 3200)}),
      text::to_lower(kX3d));
  EXPECT_EQ(ram.channel_mode, "Dual");
  EXPECT_EQ(ram.total_mb, 32768u);
  EXPECT_EQ(ram.running_mhz, 3200u);
  EXPECT_EQ(ram.xmp_rated_mhz, 6000u);
  EXPECT_FALSE(ram.xmp_enabled);
  EXPECT_EQ(ram.mem_type, "DDR5");
  // The ratio follows the running speed: 1:1 at 3200 despite the 6000 rating.
  EXPECT_EQ(ram.fabric_ratio, "1:1 (оптимально, DDR5-3200)");
  EXPECT_FLOAT_EQ(ram.access_latency_ns, 25.0f);

  auto issues = memory_issues(ram, cpu, "Ryzen 7 7800X3D");
  ASSERT_EQ(issues.size(), 3u);
  EXPECT_EQ(issues[0].title, "X3D не компенсирует плохую настройку памяти");
  EXPECT_EQ(issues[0].component, "compatibility");
  EXPECT_EQ(issues[0].fixes[2], "Целевой ориентир для этого CPU: DDR5-6000");
  EXPECT_EQ(issues[1].severity, IssueSeverity::Critical);
  EXPECT_EQ(issues[1].title, "EXPO не включён: память работает на 3200 МГц вместо 6000 МГц");
  EXPECT_NE(issues[1].description.find("(дефицит 2800 МГц)"), std::string::npos);
  EXPECT_EQ(issues[2].severity, IssueSeverity::Warning);
  EXPECT_EQ(issues[2].title, "Ryzen 7 7800X3D + память 3200 МГц — недобор 2800 МГц от рекомендуемого sweet-spot");
  EXPECT_EQ(issues[2].fixes[1], "Для максимальной производительности рекомендуется DDR5 6000 CL36 (кит 2×16 ГБ)");
}

// One 8 GB module: the single-channel rule fires. Its threshold (above 8191 MB) takes in 8 GB, and
// a lone 8 GB stick is exactly the setup where a second module helps most.
TEST(MemoryAnalysis, SingleEightGigabyteModuleIsReportedAsSingleChannel) {
  const char* intel = "Intel(R) Core(TM) i7-13700K";
  auto cpu = build_cpu_profile({intel, 16, 24, 3400}, 5400).profile;
  // 8 GB sits above the 8191 MB threshold, while 4 GB below does not. The sweet-spot gap is 5600 -
  // 3200 = 2400, measured from this CPU's target. The generation issue follows because a type-26
  // DDR4 module sits on a platform that calls for DDR5.
  auto ram = analyze_memory(modules_of({test::module_row("DIMM_A1", 8, 3200, 3200, 26)}), text::to_lower(intel));
  EXPECT_EQ(ram.channel_mode, "Single");
  EXPECT_EQ(ram.fabric_ratio, "N/A");
  auto issues = memory_issues(ram, cpu, "Core(TM) i7-13700K");
  EXPECT_EQ(titles(issues), (std::vector<std::string>{
                                "Память работает в одноканальном режиме",
                                "Core(TM) i7-13700K + память 3200 МГц — недобор 2400 МГц от рекомендуемого sweet-spot",
                                "Платформа Core(TM) i7-13700K: установлена DDR4, рекомендуется DDR5",
                                "Мало оперативной памяти: 8 ГБ",
                            }));
  EXPECT_NE(issues[0].description.find("в слоте «DIMM_A1»"), std::string::npos);
  // The single-module bandwidth figure is about half the dual-channel one.
  EXPECT_NE(issues[0].description.find("(~57 GB/s → ~28 GB/s)"), std::string::npos);
  EXPECT_EQ(issues[2].description,
            "DDR4 на платформе Raptor Lake — память работает, но не на оптимальной скорости для данного CPU.");

  // 4 GB in one module stays below the threshold.
  auto small = analyze_memory(modules_of({test::module_row("DIMM_A1", 4, 3200, 3200, 26)}), text::to_lower(intel));
  // The short name passed here does not matter, since only the titles are checked.
  auto small_titles = titles(memory_issues(small, cpu, "x"));
  EXPECT_EQ(std::count(small_titles.begin(), small_titles.end(), "Память работает в одноканальном режиме"), 0);
  EXPECT_EQ(small_titles.back(), "Мало оперативной памяти: 4 ГБ");
}

TEST(MemoryAnalysis, RatingAndFabricRules) {
  const char* amd = "AMD Ryzen 7 7700X 8-Core Processor";
  auto cpu = build_cpu_profile({amd, 8, 16, 4500}, 5400).profile;
  // Two identical 16 GB modules are measured against this CPU's memory target; the type defaults
  // to 34, read as DDR5.
  auto run = [&](uint32_t rated, uint32_t configured, uint32_t type = 34) {
    auto ram = analyze_memory(modules_of({test::module_row("DIMM_A1", 16, rated, configured, type),
                                          test::module_row("DIMM_B1", 16, rated, configured, type)}),
                              text::to_lower(amd));
    return std::make_pair(ram, memory_issues(ram, cpu, "Ryzen 7 7700X"));
  };
  {
    // 5800 against a 6000 rating still counts as XMP enabled and yields only an Info note.
    auto [ram, issues] = run(6000, 5800);
    EXPECT_TRUE(ram.xmp_enabled);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].severity, IssueSeverity::Info);
    EXPECT_EQ(issues[0].title, "Память работает на 5800 МГц — чуть ниже рейтинга 6000 МГц");
  }
  EXPECT_TRUE(run(6000, 6000).second.empty());
  {
    // At 7200 the fabric drops to 2:1 and the text recommends 6000. A DDR4 kit at 4000 does the
    // same, recommending 3600.
    auto [ram, issues] = run(7200, 7200);
    EXPECT_EQ(ram.fabric_ratio, "2:1 (деградация при DDR5-7200, рекомендуется DDR5-6000)");
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].title, "Infinity Fabric в режиме 2:1 — повышенная латентность (7200 МГц)");
  }
  auto ddr4 = run(4000, 4000, 26).first;
  EXPECT_EQ(ddr4.fabric_ratio, "2:1 (деградация при DDR4-4000, рекомендуется DDR4-3600)");
}

// The single-channel advice names the user's processor and its memory target, or no processor.
TEST(MemoryAnalysis, SingleChannelAdviceNamesTheMachinesOwnProcessor) {
  auto fix = [](const char* model, const char* short_name) {
    // The analysis is filled in by hand, so only memory_issues runs. fixes.at(1) throws if the
    // issue has fewer than two fixes, which fails the test instead of reading past the end.
    auto cpu = build_cpu_profile({model, 8, 16, 3600}, 3600).profile;
    RamAnalysis ram;
    ram.modules = {RamModule{"DIMM_A1", 16384, 3200, 3200, "DDR4", "Kingston", "", 0}};
    ram.total_mb = 16384;
    ram.channel_mode = "Single";
    ram.running_mhz = ram.xmp_rated_mhz = 3200;
    ram.mem_type = "DDR4";
    for (const auto& i : memory_issues(ram, cpu, short_name))
      if (i.title == "Память работает в одноканальном режиме") return i.fixes.at(1);
    return std::string("no single-channel issue");
  };
  EXPECT_EQ(fix("AMD Ryzen 5 5600X 6-Core Processor", "Ryzen 5 5600X"),
            "Для Ryzen 5 5600X рекомендуемая конфигурация: 2×16 ГБ DDR4-3600 CL16 в слотах A2+B2");
  EXPECT_EQ(fix("AMD Ryzen 7 7800X3D 8-Core Processor", "Ryzen 7 7800X3D"),
            "Для Ryzen 7 7800X3D рекомендуемая конфигурация: 2×16 ГБ DDR5-6000 CL36 в слотах A2+B2");
  // A CPU with no table row gets the generic wording and the DDR4-3600 CL16 target, matching the
  // fallback profile.
  EXPECT_EQ(fix("Unknown CPU", "Unknown CPU"),
            "Для этого процессора рекомендуемая конфигурация: 2×16 ГБ DDR4-3600 CL16 в слотах A2+B2");
}

TEST(MemoryAnalysis, NoModules) {
  auto cpu = build_cpu_profile({kX3d, 8, 16, 4200}, 5000).profile;
  // With no modules, every total is zero: the mode is Single, XMP reads as enabled, the type stays
  // Unknown and latency is 0. The fabric text still prints, with DDR4-0. Only the X3D notice and
  // the low-memory issue fire, so the single-channel rule stays silent at 0 MB.
  auto ram = analyze_memory({}, text::to_lower(kX3d));
  EXPECT_EQ(ram.channel_mode, "Single");
  EXPECT_EQ(ram.total_mb, 0u);
  EXPECT_TRUE(ram.xmp_enabled);
  EXPECT_EQ(ram.mem_type, "Unknown");
  EXPECT_EQ(ram.fabric_ratio, "1:1 (оптимально, DDR4-0)");
  EXPECT_EQ(ram.access_latency_ns, 0.0f);
  EXPECT_EQ(titles(memory_issues(ram, cpu, "Ryzen 7 7800X3D")),
            (std::vector<std::string>{"X3D не компенсирует плохую настройку памяти", "Мало оперативной памяти: 0 ГБ"}));
}

}  // namespace
}  // namespace halvex::hardware
