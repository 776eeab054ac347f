/*
 * Turns physical-memory rows from WMI into RamModule records, sums them up in a RamAnalysis and
 * derives memory issues from that analysis plus the CPU profile. analyze_memory needs a
 * lower-cased processor name, while memory_issues lower-cases the model itself. One speed-banded
 * CAS table feeds the module latency, the overall access latency and the "{cl}" text value.
 */
#include "commands/hardware/memory_analysis.h"

#include <algorithm>

#include "lib/text.h"
#include "lib/vdf.h"
#include "commands/hardware/cpu_profile.h"
#include "commands/hardware/format.h"
#include "commands/hardware/texts.h"
#include "commands/hardware/wmi_values.h"
#include "platform/wql.h"

namespace halvex::hardware {

namespace {

// One speed band: estimated CAS cycles for DDR5 and for other memory, up to up_to_mhz.
struct CasColumn {
  uint32_t up_to_mhz;
  uint32_t ddr5;
  uint32_t other;
};
// Every bound is inclusive; above the last one the final pair applies.
constexpr CasColumn kCasTable[] = {
    {2133, 40, 15}, {3800, 40, 16}, {4400, 40, 18}, {4800, 40, 20},
    {5200, 38, 20}, {6000, 36, 20}, {6400, 32, 20}, {7200, 36, 20},
};
constexpr CasColumn kCasAbove = {0, 40, 20};

std::string trimmed_text(const platform::WmiValue& v, std::string_view fallback) {
  const auto* t = v.text();
  return t ? std::string(text::trim(*t)) : std::string(fallback);
}

// Fewer than two modules is "Single". Slots whose lower-cased locators contain both an 'a' and a
// 'b' make it "Dual"; otherwise the count decides: 2 Dual, 3 Unknown, 4 or more Quad.
std::string channel_mode(const std::vector<RamModule>& modules) {
  size_t n = modules.size();
  if (n < 2) return "Single";
  bool a = false, b = false;
  for (const auto& m : modules) {
    auto slot = text::to_lower(m.slot);
    a = a || slot.find('a') != std::string::npos;
    b = b || slot.find('b') != std::string::npos;
  }
  if (a && b) return "Dual";
  if (n == 2) return "Dual";
  if (n == 3) return "Unknown";
  return "Quad";
}

}  // namespace

// The first band whose bound is at or above the speed wins: DDR4 at 3600 MHz passes 2133 and stops
// at 3800, giving 16, while DDR5 at 6000 gives 36.
uint32_t cas_cycles(uint32_t mhz, bool ddr5) {
  for (const auto& c : kCasTable)
    if (mhz <= c.up_to_mhz) return ddr5 ? c.ddr5 : c.other;
  return ddr5 ? kCasAbove.ddr5 : kCasAbove.other;
}

// The clock is half the transfer rate, so ns = cas / (mhz / 2) * 1000: 16 cycles at 3600 give
// about 8.89 ns, 36 at 6000 give 12 ns. A zero input yields 0 instead of a division by zero.
float latency_ns(uint32_t cas, uint32_t mhz) {
  if (cas == 0 || mhz == 0) return 0.0f;
  return static_cast<float>(cas) / (static_cast<float>(mhz) * 0.5f) * 1000.0f;
}

std::optional<RamModule> ram_module_from_row(const platform::WmiRow& row) {
  uint64_t capacity = u64_or_text(row.get("Capacity"));
  if (capacity == 0) return std::nullopt;
  RamModule m;
  m.slot = trimmed_text(row.get("DeviceLocator"), "Unknown");
  // Bytes become MB by integer division: 17179869184 bytes is 16384 MB.
  m.size_mb = capacity / 1048576;
  m.speed_mhz = u32_or_low_u64(row.get("Speed")).value_or(0);
  // A missing configured speed falls back to the rated speed.
  m.configured_mhz = u32_or_low_u64(row.get("ConfiguredClockSpeed")).value_or(m.speed_mhz);
  // These are SMBIOS memory type codes; any other code is guessed from the speed, where 4400 MHz
  // or more means DDR5.
  switch (u32_or_low_u64(row.get("SMBIOSMemoryType")).value_or(0)) {
    case 24: m.mem_type = "DDR3"; break;
    case 26: m.mem_type = "DDR4"; break;
    case 34: m.mem_type = "DDR5"; break;
    default: m.mem_type = m.configured_mhz >= 4400 ? "DDR5" : "DDR4";
  }
  m.manufacturer = trimmed_text(row.get("Manufacturer"), "Unknown");
  m.part_number = trimmed_text(row.get("PartNumber"), "");
  m.cas_latency_ns =
      m.configured_mhz == 0 ? 0.0f : latency_ns(cas_cycles(m.configured_mhz, m.mem_type == "DDR5"), m.configured_mhz);
  return m;
}

Result<std::vector<RamModule>> read_memory_modules(platform::WmiConnection& wmi) {
  auto rows = wmi.query(wql::kPhysicalMemory);
  // A failed query is passed on as the error, and rows of zero capacity are dropped.
  if (!rows) return fail(rows.error());
  std::vector<RamModule> out;
  for (const auto& row : *rows)
    if (auto m = ram_module_from_row(row)) out.push_back(std::move(*m));
  return out;
}

RamAnalysis analyze_memory(const std::vector<RamModule>& modules, std::string_view lower_cpu_name) {
  RamAnalysis r;
  r.modules = modules;
  r.channel_mode = channel_mode(modules);
  for (const auto& m : modules) r.total_mb += m.size_mb;
  if (!modules.empty()) {
    // The slowest configured module sets the running speed and the fastest rated one sets the
    // rated speed; both stay 0 without modules.
    r.running_mhz = std::min_element(modules.begin(), modules.end(), [](auto& x, auto& y) {
                      return x.configured_mhz < y.configured_mhz;
                    })->configured_mhz;
    r.xmp_rated_mhz = std::max_element(modules.begin(), modules.end(), [](auto& x, auto& y) {
                        return x.speed_mhz < y.speed_mhz;
                      })->speed_mhz;
  }
  // The guard stops a rated speed of 200 or less from wrapping. Running within 200 MHz of rated
  // counts as enabled: rated 3600 running 3400 does, running 2133 does not.
  uint32_t floor = r.xmp_rated_mhz > 200 ? r.xmp_rated_mhz - 200 : 0;
  r.xmp_enabled = modules.empty() || r.running_mhz >= floor;
  r.mem_type = modules.empty() ? "Unknown" : modules.front().mem_type;

  // The caller must pass the name lower-cased. Only AMD names get a fabric text, and DDR5 above
  // 6400 MHz or DDR4 above 3800 MHz takes the degraded one.
  bool amd =
      lower_cpu_name.find("ryzen") != std::string_view::npos || lower_cpu_name.find("amd") != std::string_view::npos;
  Fills run = {{"run", std::to_string(r.running_mhz)}};
  if (!amd) r.fabric_ratio = "N/A";
  else if (r.mem_type == "DDR5")
    r.fabric_ratio = fmt_named(r.running_mhz > 6400 ? texts::kFabricDdr5Degraded : texts::kFabricDdr5Optimal, run);
  else r.fabric_ratio = fmt_named(r.running_mhz > 3800 ? texts::kFabricDdr4Degraded : texts::kFabricDdr4Optimal, run);

  r.access_latency_ns =
      r.running_mhz == 0 ? 0.0f : latency_ns(cas_cycles(r.running_mhz, r.mem_type == "DDR5"), r.running_mhz);
  return r;
}

std::vector<HardwareIssue> memory_issues(const RamAnalysis& ram, const CpuProfile& cpu, std::string_view short_name) {
  std::vector<HardwareIssue> out;
  // The model is lower-cased here to choose EXPO or XMP wording.
  auto lower = text::to_lower(cpu.model);
  std::string profile =
      lower.find("amd") != std::string::npos || lower.find("ryzen") != std::string::npos ? "EXPO" : "XMP";
  const uint32_t run = ram.running_mhz, rated = ram.xmp_rated_mhz, rec = cpu.recommended_ram_mhz;
  // "d" and "g" are signed, so a running speed above rated or recommended shows as negative. "cl"
  // estimates cycles at the recommended speed, and "gb" rounds down to whole GB.
  const Fills f = {
      {"name", std::string(short_name)},
      {"cpu", cpu_or_generic(cpu.model, short_name)},
      {"run", std::to_string(run)},
      {"rated", std::to_string(rated)},
      {"rec", std::to_string(rec)},
      {"gen", cpu.recommended_ram_gen},
      {"mem", ram.mem_type},
      {"arch", cpu.architecture},
      {"profile", profile},
      {"slot", ram.modules.empty() ? std::string() : ram.modules.front().slot},
      {"dual", ram.mem_type == "DDR5" ? "96" : "57"},
      {"single", ram.mem_type == "DDR5" ? "48" : "28"},
      {"d", std::to_string(static_cast<int64_t>(rated) - run)},
      {"g", std::to_string(static_cast<int64_t>(rec) - run)},
      {"cl", std::to_string(cas_cycles(rec, cpu.recommended_ram_gen == "DDR5"))},
      {"gb", std::to_string(ram.total_mb / 1024)},
  };

  if (cpu.is_x3d && (ram.channel_mode == "Single" || !ram.xmp_enabled))
    out.push_back(issue(IssueSeverity::Warning, "compatibility", texts::kX3dMemTitle, texts::kX3dMemDesc,
                        texts::kX3dMemFixes, f));
  // Above 8191 MB, so a single 8 GB module counts: it is the commonest single-channel setup.
  if (ram.channel_mode == "Single" && ram.total_mb > 8191)
    out.push_back(issue(IssueSeverity::Critical, "ram", texts::kSingleChannelTitle, texts::kSingleChannelDesc,
                        texts::kSingleChannelFixes, f));
  // This is computed in 64 bits so that run + 200 cannot wrap. With rated 3600, running 3200 gives
  // 3400 < 3600, which is critical; running 3500 gives 3700, but 3500 < 3600 yields the info
  // issue.
  if (static_cast<uint64_t>(run) + 200 < rated)
    out.push_back(
        issue(IssueSeverity::Critical, "ram", texts::kXmpOffTitle, texts::kXmpOffDesc, texts::kXmpOffFixes, f));
  else if (run < rated)
    out.push_back(issue(IssueSeverity::Info, "ram", texts::kSlightlyBelowTitle, texts::kSlightlyBelowDesc,
                        texts::kSlightlyBelowFixes, f));
  // Fires only when the recommended speed exceeds the running one by more than 800, e.g. 6000
  // against 4800; a recommendation of 0 gives a negative gap and never fires.
  if (run != 0 && static_cast<int64_t>(rec) - run > 800)
    out.push_back(issue(IssueSeverity::Warning, "compatibility", texts::kSweetSpotTitle, texts::kSweetSpotDesc,
                        texts::kSweetSpotFixes, f));
  const auto& gen = cpu.recommended_ram_gen;
  const auto& mem = ram.mem_type;
  if (gen != "Unknown" && !mem.empty() && mem != "Unknown" && mem != gen)
    out.push_back(issue(IssueSeverity::Info, "compatibility", texts::kGenerationTitle, texts::kGenerationDesc,
                        texts::kGenerationFixes, f));
  // Keyed on the filled fabric text, so it follows whichever text contains "2:1".
  if (ram.fabric_ratio.find("2:1") != std::string::npos)
    out.push_back(issue(IssueSeverity::Warning, "compatibility", texts::kFabricTitle, texts::kFabricDesc,
                        texts::kFabricFixes, f));
  if (ram.total_mb < 16384)
    out.push_back(
        issue(IssueSeverity::Warning, "ram", texts::kLowRamTitle, texts::kLowRamDesc, texts::kLowRamFixes, f));
  return out;
}

}  // namespace halvex::hardware
