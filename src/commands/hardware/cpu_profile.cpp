/*
 * Identifies the processor and judges its boost clock. read_processor takes the first WMI
 * processor row, and measure_max_clock loads a few cores and samples the reported performance
 * percentage. build_cpu_profile looks up the lower-cased name in the model table to get expected
 * clocks, architecture and recommended memory, then adds the X3D chiplet layout and advice.
 * cpu_issues turns the profile into issues: a boost shortfall beyond the thresholds, and an X3D
 * note. Table order matters twice: the lookup takes the first matching row, and cpu_model_row
 * reports positions.
 */
#include "commands/hardware/cpu_profile.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "lib/text.h"
#include "lib/vdf.h"
#include "commands/hardware/format.h"
#include "commands/hardware/texts.h"

#include "lib/files.h"
#include "platform/wql.h"

namespace halvex::hardware {

namespace {

// Searched from the top: longer names ("13900ks", "...x3d") stand before the names they contain.
constexpr CpuModelRow kCpuModels[] = {
    {{"9950x3d", ""}, "Zen 5 (3D V-Cache)", 4300, 5700, 6000, "DDR5"},
    {{"9900x3d", ""}, "Zen 5 (3D V-Cache)", 4400, 5500, 6000, "DDR5"},
    {{"9800x3d", ""}, "Zen 5 (3D V-Cache)", 4700, 5200, 6000, "DDR5"},
    {{"7950x3d", ""}, "Zen 4 (3D V-Cache)", 4200, 5700, 6000, "DDR5"},
    {{"7900x3d", ""}, "Zen 4 (3D V-Cache)", 4400, 5600, 6000, "DDR5"},
    {{"7800x3d", ""}, "Zen 4 (3D V-Cache)", 4500, 5000, 6000, "DDR5"},
    {{"7950x", ""}, "Zen 4", 4500, 5700, 6000, "DDR5"},
    {{"7900x", ""}, "Zen 4", 4700, 5600, 6000, "DDR5"},
    {{"7900", "7 7900"}, "Zen 4", 3800, 5400, 6000, "DDR5"},
    {{"7700x", ""}, "Zen 4", 4500, 5400, 6000, "DDR5"},
    {{"7700", "5 7700"}, "Zen 4", 3800, 5300, 6000, "DDR5"},
    {{"7600x", ""}, "Zen 4", 4700, 5300, 6000, "DDR5"},
    {{"7600", "5 7600"}, "Zen 4", 3800, 5100, 6000, "DDR5"},
    {{"5950x", ""}, "Zen 3", 3400, 4900, 3600, "DDR4"},
    {{"5900x", ""}, "Zen 3", 3700, 4800, 3600, "DDR4"},
    {{"5800x3d", ""}, "Zen 3 (3D V-Cache)", 3400, 4500, 3600, "DDR4"},
    {{"5800x", ""}, "Zen 3", 3800, 4700, 3600, "DDR4"},
    {{"5700x", ""}, "Zen 3", 3400, 4600, 3600, "DDR4"},
    {{"5600x", ""}, "Zen 3", 3700, 4600, 3600, "DDR4"},
    {{"5600", "5 5600"}, "Zen 3", 3500, 4400, 3600, "DDR4"},
    {{"3950x", ""}, "Zen 2", 3500, 4700, 3600, "DDR4"},
    {{"3900x", ""}, "Zen 2", 3800, 4600, 3600, "DDR4"},
    {{"3700x", ""}, "Zen 2", 3600, 4400, 3600, "DDR4"},
    {{"3600x", ""}, "Zen 2", 3800, 4400, 3600, "DDR4"},
    {{"3600", "5 3600"}, "Zen 2", 3600, 4200, 3600, "DDR4"},
    {{"13900ks", ""}, "Raptor Lake", 3200, 6000, 6000, "DDR5", CpuVendor::Intel},
    {{"13900k", ""}, "Raptor Lake", 3000, 5800, 5600, "DDR5", CpuVendor::Intel},
    {{"13700k", ""}, "Raptor Lake", 3400, 5400, 5600, "DDR5", CpuVendor::Intel},
    {{"13600k", ""}, "Raptor Lake", 3500, 5100, 5600, "DDR5", CpuVendor::Intel},
    {{"13400f", "13400"}, "Raptor Lake", 2500, 4600, 3600, "DDR4", CpuVendor::Intel},
    {{"12900k", ""}, "Alder Lake", 3200, 5200, 5200, "DDR5", CpuVendor::Intel},
    {{"12700k", ""}, "Alder Lake", 3600, 5000, 5200, "DDR5", CpuVendor::Intel},
    {{"12600k", ""}, "Alder Lake", 3700, 4900, 4800, "DDR5", CpuVendor::Intel},
    {{"12400f", "12400"}, "Alder Lake", 2500, 4400, 3600, "DDR4", CpuVendor::Intel},
    {{"11900k", ""}, "Rocket Lake", 3500, 5200, 3600, "DDR4", CpuVendor::Intel},
    {{"11700k", ""}, "Rocket Lake", 3600, 5000, 3600, "DDR4", CpuVendor::Intel},
    {{"11600k", ""}, "Rocket Lake", 3900, 4900, 3600, "DDR4", CpuVendor::Intel},
    {{"10900k", ""}, "Comet Lake", 3700, 5300, 3600, "DDR4", CpuVendor::Intel},
    {{"10700k", ""}, "Comet Lake", 3800, 5100, 3600, "DDR4", CpuVendor::Intel},
    {{"10600k", ""}, "Comet Lake", 4100, 4800, 3600, "DDR4", CpuVendor::Intel},
};
// cpu_model_row reports positions in this table, so adding or removing a row changes them; the
// fixed count keeps such a change from passing unnoticed.
static_assert(std::size(kCpuModels) == 40);

// Matched as plain substrings of the ASCII-lowered name, both in build_cpu_profile and in
// cpu_issues.
constexpr std::string_view kTwoCcdModels[] = {"7950x3d", "7900x3d", "9950x3d", "9900x3d"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// ASCII only, so a byte of a multi-byte character never counts as glued to a model number.
bool is_alnum(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A bare model number ("3600") must stand on its own: not the tail of a longer number such as
// "13600k", and not followed by further digits. Letter suffixes ("5600g") still match.
bool occurs_as_model(std::string_view lower, std::string_view sub) {
  bool bare_number = std::all_of(sub.begin(), sub.end(), is_digit);
  // "ryzen 5 3600" matches "3600", but "ryzen 5 13600" does not, and "ryzen 5 5600g" matches
  // "5600" because a letter may follow. A name with letters, such as "7950x", matches at its first
  // occurrence wherever that occurrence stands.
  for (size_t pos = lower.find(sub); pos != std::string_view::npos; pos = lower.find(sub, pos + 1)) {
    if (!bare_number) return true;
    size_t end = pos + sub.size();
    bool glued_before = pos > 0 && is_alnum(lower[pos - 1]);
    bool glued_after = end < lower.size() && is_digit(lower[end]);
    if (!glued_before && !glued_after) return true;
  }
  return false;
}

std::string fill_advice(std::string_view text, const CpuProfile& p) {
  // Fills {gen} and {mhz} in an advice text from the profile's recommended memory.
  return fmt_named(text, {{"gen", p.recommended_ram_gen}, {"mhz", std::to_string(p.recommended_ram_mhz)}});
}

}  // namespace

Result<ProcessorInfo> read_processor(platform::WmiConnection& wmi) {
  auto rows = wmi.query(wql::kProcessor);
  if (!rows) return fail(rows.error());
  // Only the first row is used. A missing count or clock becomes 0, and a missing name becomes
  // "Unknown CPU", which cpu_or_generic looks for.
  if (rows->empty()) return fail("No CPU found");
  const auto& row = rows->front();
  ProcessorInfo info;
  const auto* name = row.get("Name").text();
  info.name = name ? *name : "Unknown CPU";
  info.cores = row.get("NumberOfCores").as<uint32_t>().value_or(0);
  info.logical = row.get("NumberOfLogicalProcessors").as<uint32_t>().value_or(0);
  info.max_clock = row.get("MaxClockSpeed").as<uint32_t>().value_or(0);
  return info;
}

uint32_t clock_from_performance(uint32_t max_clock, uint64_t percent) {
  // A reading of 0, which is also what failed samples give, keeps the nominal clock. Otherwise
  // 4200 MHz at 121 percent gives 4200 * 121 / 100 = 5082, rounded down.
  if (percent == 0) return max_clock;
  return static_cast<uint32_t>(static_cast<uint64_t>(max_clock) * percent / 100);
}

uint32_t measure_max_clock(platform::Platform& p, platform::WmiConnection& wmi, uint32_t max_clock) {
  constexpr uint64_t kLoadMs = 600;
  size_t n = 0;
  if (auto monitor = p.system_monitor()) {
    monitor->refresh_cpu();
    n = monitor->cpus().size();
  }
  // One load thread for each processor the monitor reports: 2 when it reports none or there is no
  // monitor, and never more than 4.
  if (n == 0) n = 2;
  n = std::min<size_t>(n, 4);

  // The load stops when the main thread says so, after 600 ms on the platform's clock: with a
  // simulated clock the workers could not see time pass on their own.
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  auto stop_workers = [&] {
    stop.store(true, std::memory_order_relaxed);
    for (auto& t : workers) t.join();
  };
  const uint64_t start = p.now_ms();
  try {
    for (size_t i = 0; i < n; ++i)
      workers.emplace_back([&stop] {
        // volatile keeps the multiply-add loop from being optimised away, so each thread keeps its
        // core busy until stop is set.
        volatile uint64_t v = 0;
        while (!stop.load(std::memory_order_relaxed)) v = v * 6364136223846793005ull + 6364136223846793005ull;
      });
  } catch (...) {
    // Threads already started are stopped and joined before the exception goes on; destroying a
    // joinable std::thread would end the program.
    stop_workers();
    throw;
  }

  // The first sample waits 150 ms so the load can raise the clock. Four samples 80 ms apart
  // follow, and the highest one counts.
  p.sleep_ms(150);
  uint64_t best = 0;
  for (int i = 0; i < 4; ++i) {
    uint64_t sample = 0;
    if (auto rows = wmi.query(wql::kProcessorPerformance); rows && !rows->empty()) {
      const auto& v = rows->front().get("PercentProcessorPerformance");
      // The counter may come as a 64-bit or a 32-bit value; a failed query, or neither type,
      // leaves the sample at 0.
      if (auto x = v.as<uint64_t>()) sample = *x;
      else if (auto y = v.as<uint32_t>()) sample = *y;
    }
    best = std::max(best, sample);
    p.sleep_ms(80);
  }
  uint64_t elapsed = p.now_ms() - start;
  // The load lasts at least 600 ms in all from the start; if the samples took longer, there is no
  // extra wait.
  if (elapsed < kLoadMs) p.sleep_ms(kLoadMs - elapsed);
  stop_workers();
  return clock_from_performance(max_clock, best);
}

std::optional<CpuVendor> cpu_vendor(std::string_view lower) {
  // AMD is tested first, so any name containing "amd" or "ryzen" counts as AMD.
  if (lower.find("amd") != std::string_view::npos || lower.find("ryzen") != std::string_view::npos)
    return CpuVendor::Amd;
  if (lower.find("intel") != std::string_view::npos) return CpuVendor::Intel;
  return std::nullopt;
}

const CpuModelRow* find_cpu_model(std::string_view lower) {
  auto vendor = cpu_vendor(lower);
  if (!vendor) return nullptr;
  for (const auto& row : kCpuModels) {
    // Rows of another vendor are skipped. The first row in table order with a matching string
    // wins, and empty alternatives are ignored.
    if (row.vendor != *vendor) continue;
    for (auto sub : row.matches)
      if (!sub.empty() && occurs_as_model(lower, sub)) return &row;
  }
  return nullptr;
}

size_t cpu_model_row(const CpuModelRow* table_row) {
  if (!table_row) return 0;
  // Numbered from 1, with 0 for no row: the first row is 1 and the last is 40.
  return static_cast<size_t>(table_row - kCpuModels) + 1;
}

BuiltCpuProfile build_cpu_profile(const ProcessorInfo& info, uint32_t measured) {
  BuiltCpuProfile out;
  auto& p = out.profile;
  p.model = info.name;
  p.cores = info.cores;
  p.logical = info.logical;
  // The higher of the measured and the nominal clock, so a failed measurement never lowers it.
  p.current_max_clock_mhz = std::max(measured, info.max_clock);
  out.table_row = find_cpu_model(text::to_lower(info.name));
  if (const auto* s = out.table_row) {
    p.base_clock_mhz = s->base_mhz;
    p.expected_boost_mhz = s->boost_mhz;
    p.architecture = s->architecture;
    p.recommended_ram_mhz = s->ram_mhz;
    p.recommended_ram_gen = s->ram_gen;
  } else {
    // An unknown model gets its nominal clock as base, no expected boost, and DDR4 at 3600 as the
    // memory recommendation.
    p.base_clock_mhz = info.max_clock;
    p.expected_boost_mhz = 0;
    p.architecture = "Unknown";
    p.recommended_ram_mhz = 3600;
    p.recommended_ram_gen = "DDR4";
  }
  // Negative when the clock falls short of the expected boost: 5082 measured against 5400 gives
  // -318. With no expected boost it equals the whole current clock, which cpu_issues then ignores.
  p.boost_deficit_mhz = static_cast<int32_t>(p.current_max_clock_mhz - p.expected_boost_mhz);

  auto name = text::lower_ascii(info.name);
  bool named_x3d = name.find("x3d") != std::string::npos;
  // A processor counts as X3D by its name, or by the architecture of its table row.
  p.is_x3d = named_x3d || text::lower_ascii(p.architecture).find("3d v-cache") != std::string::npos;
  bool two_ccd = std::any_of(std::begin(kTwoCcdModels), std::end(kTwoCcdModels),
                             [&](std::string_view m) { return name.find(m) != std::string::npos; });
  // The layout text is empty for other processors. A processor counted as X3D only by its
  // architecture gets kLayoutNotX3d.
  if (!p.is_x3d) p.x3d_chiplet_layout = "";
  else if (two_ccd) p.x3d_chiplet_layout = texts::kLayoutTwoCcd;
  else if (named_x3d) p.x3d_chiplet_layout = texts::kLayoutOneCcd;
  else p.x3d_chiplet_layout = texts::kLayoutNotX3d;

  // Advice comes only for names containing x3d. The two-CCD models get the chipset and affinity
  // steps in place of the single-CCD note.
  if (p.is_x3d && named_x3d) {
    if (two_ccd)
      p.x3d_advice = {std::string(texts::kAdviceChipset), std::string(texts::kAdviceAffinity),
                      std::string(texts::kAdviceBoost), std::string(texts::kAdviceOc),
                      fill_advice(texts::kAdviceMem, p)};
    else
      p.x3d_advice = {std::string(texts::kAdviceOneCcd), std::string(texts::kAdviceBoost),
                      std::string(texts::kAdviceOc), fill_advice(texts::kAdviceMem, p)};
  }
  return out;
}

std::string short_cpu_name(std::string_view name) {
  static constexpr std::string_view kNoise[] = {"AMD ",
                                                "Intel(R) ",
                                                "Intel ",
                                                " 6-Core Processor",
                                                " 8-Core Processor",
                                                " 12-Core Processor",
                                                " 16-Core Processor",
                                                " with Radeon Graphics"};
  std::string s(name);
  // Each phrase is removed everywhere, case-sensitively; after an erase the search resumes at the
  // same position. "Intel(R) " is tried before "Intel ", so the mark is removed whole. For
  // example, "AMD Ryzen 7 7800X3D 8-Core Processor" becomes "Ryzen 7 7800X3D".
  for (auto noise : kNoise)
    for (size_t pos = s.find(noise); pos != std::string::npos; pos = s.find(noise, pos)) s.erase(pos, noise.size());
  return std::string(text::trim(s));
}

std::string cpu_or_generic(std::string_view model, std::string_view short_name) {
  // Falls back to the generic name when the processor was unnamed or its short name is blank.
  if (model == "Unknown CPU" || text::trim(short_name).empty()) return std::string(texts::kGenericCpu);
  return std::string(short_name);
}

std::vector<HardwareIssue> cpu_issues(const CpuProfile& cpu, std::string_view short_name) {
  std::vector<HardwareIssue> out;
  // {def} is the shortfall as a positive number: a deficit of -318 is shown as 318.
  const Fills args = {{"name", std::string(short_name)},
                      {"cpu", cpu_or_generic(cpu.model, short_name)},
                      {"cur", std::to_string(cpu.current_max_clock_mhz)},
                      {"exp", std::to_string(cpu.expected_boost_mhz)},
                      {"def", std::to_string(-static_cast<int64_t>(cpu.boost_deficit_mhz))},
                      {"gen", cpu.recommended_ram_gen},
                      {"mhz", std::to_string(cpu.recommended_ram_mhz)}};
  // Skipped for unknown models, whose deficit has no expected boost to compare against.
  if (cpu.expected_boost_mhz != 0) {
    // More than 300 MHz short is critical, and more than 150 MHz short is a warning. So -318 is
    // critical, exactly -300 is a warning, and exactly -150 gives no issue.
    if (cpu.boost_deficit_mhz < -300)
      out.push_back(issue(IssueSeverity::Critical, "cpu", texts::kBoostCriticalTitle, texts::kBoostCriticalDesc,
                          texts::kBoostCriticalFixes, args));
    else if (cpu.boost_deficit_mhz < -150)
      out.push_back(issue(IssueSeverity::Warning, "cpu", texts::kBoostWarningTitle, texts::kBoostWarningDesc,
                          texts::kBoostWarningFixes, args));
  }
  // Every X3D processor gets one issue: a warning for the two-CCD models, and information for the
  // rest.
  if (cpu.is_x3d) {
    auto name = text::lower_ascii(cpu.model);
    bool two_ccd = std::any_of(std::begin(kTwoCcdModels), std::end(kTwoCcdModels),
                               [&](std::string_view m) { return name.find(m) != std::string::npos; });
    if (two_ccd)
      out.push_back(issue(IssueSeverity::Warning, "cpu", texts::kX3dTwoCcdTitle, texts::kX3dTwoCcdDesc,
                          texts::kX3dTwoCcdFixes, args));
    else
      out.push_back(issue(IssueSeverity::Info, "cpu", texts::kX3dOneCcdTitle, texts::kX3dOneCcdDesc,
                          texts::kX3dOneCcdFixes, args));
  }
  return out;
}

}  // namespace halvex::hardware
