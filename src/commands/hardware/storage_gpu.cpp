/*
 * Turns WMI disk and video-controller rows into storage and graphics records, then raises the
 * storage and low-VRAM issues from them. read_disks classifies each disk from its model and
 * interface text and marks the first row as the system drive. read_smart_temperature opens its own
 * root\wmi connection and scans the SMART vendor bytes for a temperature. choose_gpu skips virtual
 * adapters, picks the highest-ranked remaining one, and sizes its memory from a name table before
 * it falls back to the reported adapter RAM. storage_and_gpu_issues looks only at the system drive
 * and the chosen adapter; storage_device_from_row never sets the temperature, so the temperature
 * issues depend on a caller filling it in.
 */
#include "commands/hardware/storage_gpu.h"

#include <cstdio>

#include "lib/text.h"
#include "lib/vdf.h"
#include "commands/hardware/cpu_profile.h"
#include "commands/hardware/format.h"
#include "commands/hardware/texts.h"
#include "commands/hardware/wmi_values.h"
#include "platform/wql.h"

namespace halvex::hardware {

namespace {

// One row of the name table holds up to five lowercase name fragments that share one memory size,
// counted as 8192 for 8 GB. Unused slots stay empty string_views, which listed_vram skips.
struct GpuMemory {
  std::string_view names[5];
  uint64_t vram_mb;
};
// Searched in order: "7900 xtx" before "7900 xt", "4070 ti super" before "4070 ti".
constexpr GpuMemory kGpuMemory[] = {
    {{"5090"}, 32768},
    {{"5080", "5070 ti", "5070ti"}, 16384},
    {{"5070"}, 12288},
    {{"5060 ti", "5060ti"}, 16384},
    {{"5060"}, 8192},
    {{"4090"}, 24576},
    {{"4080 super", "4080", "4070 ti super"}, 16384},
    {{"4070 ti", "4070ti", "4070 super", "4070"}, 12288},
    {{"4060 ti", "4060ti", "4060"}, 8192},
    {{"3090 ti", "3090ti", "3090"}, 24576},
    {{"3080 ti", "3080ti"}, 12288},
    {{"3080"}, 10240},
    {{"3070 ti", "3070ti", "3070", "3060 ti", "3060ti"}, 8192},
    {{"3060"}, 12288},
    {{"7900 xtx"}, 24576},
    {{"7900 xt", "7900xt", "7900"}, 20480},
    {{"7800 xt", "7800xt"}, 16384},
    {{"7700 xt", "7700xt"}, 12288},
    {{"7600 xt", "7600xt"}, 16384},
    {{"7600"}, 8192},
    {{"6900 xt", "6900xt", "6800 xt", "6800xt", "6800"}, 16384},
    {{"6700 xt", "6700xt"}, 12288},
    {{"6700"}, 10240},
    {{"6600 xt", "6600xt", "6600"}, 8192},
};

bool contains(std::string_view s, std::string_view sub) { return s.find(sub) != std::string_view::npos; }
// Returns true on the first fragment found anywhere in s. An empty list gives false.
bool contains_any(std::string_view s, std::initializer_list<std::string_view> subs) {
  for (auto sub : subs)
    if (contains(s, sub)) return true;
  return false;
}

// Expects a name that is already lowercased and returns the first row with any fragment inside it,
// so table order settles overlaps. For example, "nvidia geforce rtx 4070 ti super" hits the "4070
// ti super" fragment of the 16384 row before it reaches the 12288 row that holds "4070 ti".
std::optional<uint64_t> listed_vram(std::string_view lower_name) {
  for (const auto& row : kGpuMemory)
    for (auto n : row.names)
      if (!n.empty() && contains(lower_name, n)) return row.vram_mb;
  return std::nullopt;
}

// m is the lowercased model and i the lowercased interface type, and the checks run from most to
// least specific. NVMe hints in the model win outright. A SCSI interface counts as NVMe only
// alongside an SSD word or a brand; otherwise SCSI or "ssd" means SATA. For example, "samsung ssd
// 870 evo" over "ide" has no NVMe hint and no SCSI but contains "ssd", so it is a SATA SSD. An
// interface that nothing matches yields "Unknown (" plus the raw text, or "Unknown ()" when that
// text is empty.
std::string interface_class(std::string_view m, std::string_view i) {
  if (contains_any(m, {"nvme", "pcie", "ssd 9", "sn8", "sn7"})) return "NVMe PCIe";
  if (contains(i, "scsi") && contains_any(m, {"ssd", "samsung", "crucial", "kingston", "wd"})) return "NVMe PCIe";
  if (contains(m, "ssd") || contains(i, "scsi")) return "SATA SSD";
  if (contains(i, "ide") || contains_any(m, {"hdd", "barracuda", "ironwolf"})) return "HDD";
  return "Unknown (" + std::string(i) + ")";
}

// Takes the trimmed, lowercased WMI status. Anything not listed maps to Unknown, including the
// "unknown" put in place of a missing status.
std::string health_of(std::string_view status) {
  if (status == "ok") return "Good";
  if (status == "error" || status == "degraded") return "Warning";
  if (status == "pred fail" || status == "pred_fail") return "Critical";
  return "Unknown";
}

// Discrete brand names rank 2, Intel names that contain "graphics" rank 0, and every other adapter
// ranks 1. So "nvidia geforce rtx 3060" beats "intel(r) uhd graphics 770".
int gpu_priority(std::string_view lower) {
  if (contains_any(lower, {"geforce", "radeon rx", "arc "})) return 2;
  if (contains(lower, "intel")) return contains(lower, "graphics") ? 0 : 1;
  return 1;
}

// Whole degrees with ties to even, as every temperature text shows them.
std::string whole_degrees(float t) {
  char buf[64];
  // The largest float prints in 39 digits plus a sign, so the 64-byte buffer always holds the
  // result.
  std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(t));
  return buf;
}

}  // namespace

// Size is divided by 10^9, so a 500107862016-byte disk reports 500 GB. A missing or unreadable
// Size gives 0.
StorageDevice storage_device_from_row(const platform::WmiRow& row, bool first) {
  StorageDevice d;
  const auto* model = row.get("Model").text();
  d.model = model ? std::string(text::trim(*model)) : "Unknown";
  const auto* iface = row.get("InterfaceType").text();
  std::string i = iface ? text::to_lower(*iface) : std::string();
  d.interface = interface_class(text::to_lower(d.model), i);
  d.size_gb = u64_or_text(row.get("Size")) / 1000000000;
  const auto* status = row.get("Status").text();
  // A missing status becomes "Unknown" and is lowercased and trimmed like a real one before
  // health_of maps it.
  d.health = health_of(text::trim(text::to_lower(status ? *status : std::string("Unknown"))));
  d.is_system_drive = first;
  return d;
}

std::vector<StorageDevice> read_disks(platform::WmiConnection& wmi) {
  std::vector<StorageDevice> out;
  auto rows = wmi.query(wql::kDiskDrive);
  if (!rows) return out;
  // Only the first row returned is flagged as the system drive, so the flag follows the query's
  // row order.
  for (size_t k = 0; k < rows->size(); ++k) out.push_back(storage_device_from_row((*rows)[k], k == 0));
  return out;
}

std::optional<float> smart_temperature(const std::vector<platform::WmiRow>& rows) {
  for (const auto& row : rows) {
    const auto* arr = row.get("VendorSpecific").array();
    if (!arr) continue;
    std::vector<uint8_t> b;
    for (const auto& e : *arr)
      if (auto x = e.as<uint8_t>()) b.push_back(*x);
    // VendorSpecific is read as 12-byte attribute records that start at byte 2. The loop runs
    // while record k ends inside the buffer, at bytes 2+12k through 13+12k. For k = 0 the
    // attribute ID is b[2] and the value b[7]; for k = 1 they are b[14] and b[19].
    for (size_t k = 0; b.size() >= 14 + 12 * k; ++k) {
      size_t at = 2 + 12 * k;
      if (b[at] != 194 && b[at] != 190) continue;
      // Read as signed, bytes of 128 and above become negative and fall outside 1–119. The scan
      // then moves on to the next record, and after the last one to the next row.
      auto t = static_cast<int8_t>(b[7 + 12 * k]);
      if (t >= 1 && t <= 119) return static_cast<float>(t);
    }
  }
  return std::nullopt;
}

std::optional<float> read_smart_temperature(platform::Platform& p) {
  // This connection is separate from the caller's. A failed connect and a failed query both yield
  // no temperature.
  auto wmi = p.wmi_connect("root\\wmi");
  if (!wmi) return std::nullopt;
  auto rows = (*wmi)->query(wql::kFailurePredictData);
  if (!rows) return std::nullopt;
  return smart_temperature(*rows);
}

std::optional<GpuProfile> choose_gpu(const std::vector<platform::WmiRow>& rows) {
  const platform::WmiRow* best = nullptr;
  // Starting at -1 lets even a rank-0 adapter be chosen when it is the only candidate.
  int best_priority = -1;
  for (const auto& row : rows) {
    const auto* name = row.get("Name").text();
    auto lower = text::to_lower(name ? *name : std::string());
    // Adapters whose names mention these are skipped entirely, so a machine with only such
    // adapters gets no GPU.
    if (contains_any(lower, {"microsoft", "remote", "parsec"})) continue;
    int prio = gpu_priority(lower);
    if (prio >= best_priority) {  // the later of equals wins
      best = &row;
      best_priority = prio;
    }
  }
  if (!best) return std::nullopt;

  GpuProfile g;
  const auto* name = best->get("Name").text();
  g.model = name ? *name : "Unknown GPU";
  const auto* driver = best->get("DriverVersion").text();
  g.driver_version = driver ? *driver : "";
  // AdapterRAM is accepted only as a 32-bit unsigned value. Any other kind reads as 0 and so never
  // passes the range check below.
  uint64_t ram = best->get("AdapterRAM").as<uint32_t>().value_or(0);
  std::optional<uint64_t> vram = listed_vram(text::to_lower(name ? *name : std::string()));
  // The reported size is used only when the name table has no match and the size lies in the
  // accepted range. For example, 2147483648 bytes becomes 2048.
  if (!vram && ram >= 1048576 && ram < 4288675840ull) vram = ram / 1048576;
  // With no size known, the adapter is still returned with VRAM 0, the unknown tier and the CS2
  // check passing.
  if (!vram) {
    g.vram_mb = 0;
    g.vram_tier = texts::kTierUnknown;
    g.vram_ok_for_cs2 = true;
    return g;
  }
  uint64_t v = *vram;
  g.vram_mb = v;
  g.vram_ok_for_cs2 = v >= 4096 || v == 0;
  // Tier bounds are below 4096, below 7168, below 10240, then everything above. So 6144 falls in
  // 4–6, 8192 in 8, and 10240 in 12+.
  g.vram_tier = v < 4096    ? texts::kTierBelow4
                : v < 7168  ? texts::kTier4to6
                : v < 10240 ? texts::kTier8
                            : texts::kTier12Plus;
  return g;
}

std::optional<GpuProfile> read_gpu(platform::WmiConnection& wmi) {
  auto rows = wmi.query(wql::kPciVideoController);
  // An empty result is treated like a failed query.
  if (!rows || rows->empty()) return std::nullopt;
  return choose_gpu(*rows);
}

std::vector<HardwareIssue> storage_and_gpu_issues(const std::vector<StorageDevice>& disks,
                                                  const std::optional<GpuProfile>& gpu) {
  std::vector<HardwareIssue> out;
  const StorageDevice* sys = nullptr;
  // Takes the first disk flagged as the system drive. Disks after it add no issues.
  for (const auto& d : disks)
    if (d.is_system_drive) {
      sys = &d;
      break;
    }
  if (sys) {
    // The same fills serve every storage issue. "t" is added only when a temperature is known, and
    // the hot and warm issues are raised only in that case.
    Fills f = {{"model", sys->model}};
    if (sys->temp_celsius) f.emplace_back("t", whole_degrees(*sys->temp_celsius));
    // An NVMe PCIe or Unknown class raises no class issue.
    if (sys->interface == "HDD")
      out.push_back(issue(IssueSeverity::Critical, "storage", texts::kHddTitle, texts::kHddDesc, texts::kHddFixes, f));
    else if (sys->interface == "SATA SSD")
      out.push_back(issue(IssueSeverity::Info, "storage", texts::kSataTitle, texts::kSataDesc, texts::kSataFixes, f));
    if (sys->health == "Critical")
      out.push_back(
          issue(IssueSeverity::Critical, "storage", texts::kSmartTitle, texts::kSmartDesc, texts::kSmartFixes, f));
    if (auto t = sys->temp_celsius) {
      // Above 75 is critical and above 65 up to 75 is a warning. So 76 is critical, 75 and 70 are
      // warnings, and 65 raises nothing.
      if (*t > 75)
        out.push_back(
            issue(IssueSeverity::Critical, "storage", texts::kHotTitle, texts::kHotDesc, texts::kHotFixes, f));
      else if (*t > 65)
        out.push_back(
            issue(IssueSeverity::Warning, "storage", texts::kWarmTitle, texts::kWarmDesc, texts::kWarmFixes, f));
    }
  }
  // Adapters of unknown size are stored with 0 and fall outside this range, so they never get the
  // low-VRAM warning.
  if (gpu && gpu->vram_mb >= 1 && gpu->vram_mb <= 4095) {
    Fills f = {{"v", std::to_string(gpu->vram_mb)}, {"tier", gpu->vram_tier}, {"model", gpu->model}};
    out.push_back(
        issue(IssueSeverity::Warning, "gpu", texts::kLowVramTitle, texts::kLowVramDesc, texts::kLowVramFixes, f));
  }
  return out;
}

}  // namespace halvex::hardware
