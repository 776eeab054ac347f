/*
 * Describes the machine for the "get_system_info" command. CPU fields start from the system
 * monitor and are refined by WMI processor rows, GPUs come from WMI video controller rows, and RAM
 * comes from the monitor. The OS comes from the platform's own identity when it offers one,
 * otherwise from the registry's build and major version. The row helpers are separate functions
 * that take plain rows, and to_json lays the result out as cpu, gpus, ram and os objects.
 */
#include "commands/system/system_info.h"

#include <algorithm>
#include <limits>

#include "lib/text.h"
#include "platform/optional_services.h"
#include "platform/wql.h"

namespace halvex::sysinfo {

using platform::WmiRow;
using platform::WmiValue;

namespace {

constexpr uint64_t kMiB = 1048576;

// Any integer kind; a signed one only when it is not negative.
std::optional<uint64_t> count_value(const WmiValue& v) {
  // A bool is integral but is refused on purpose, and any non-integer kind such as text or
  // floating point gives nothing; -1 gives nothing, 8 gives 8.
  return std::visit(
      [](const auto& x) -> std::optional<uint64_t> {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, bool>) return std::nullopt;
        else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) return static_cast<uint64_t>(x);
        else if constexpr (std::is_integral_v<T>) {
          if (x < 0) return std::nullopt;
          return static_cast<uint64_t>(x);
        } else return std::nullopt;
      },
      v.v);
}

// Each row's value is clamped to UINT32_MAX and the running sum is capped there too, so the result
// saturates instead of wrapping; rows without the property add nothing. Two rows of 8 cores give
// 16.
uint32_t sum_u32(const std::vector<WmiRow>& rows, std::string_view prop) {
  uint64_t sum = 0;
  for (const auto& r : rows)
    if (auto v = count_value(r.get(prop)))
      sum = std::min<uint64_t>(sum + std::min<uint64_t>(*v, UINT32_MAX), UINT32_MAX);
  return static_cast<uint32_t>(sum);
}

}  // namespace

CpuInfo processor_from_rows(const CpuInfo& defaults, const std::vector<WmiRow>& rows) {
  if (rows.empty()) return defaults;
  CpuInfo c = defaults;
  for (const auto& r : rows)
    if (const auto* name = r.get("Name").text()) {
      auto t = text::trim(*name);
      if (!t.empty()) {
        c.brand = std::string(t);
        break;
      }
    }
  // A sum of zero, meaning no row reported the count, keeps the monitor's default.
  if (auto cores = sum_u32(rows, "NumberOfCores")) c.cores = cores;
  if (auto logical = sum_u32(rows, "NumberOfLogicalProcessors")) c.logical_processors = logical;
  std::optional<uint64_t> max_clock;
  // The highest clock over all rows wins: rows of 3600 and 4200 give 4200.
  for (const auto& r : rows)
    if (auto v = count_value(r.get("MaxClockSpeed"))) max_clock = std::max(max_clock.value_or(0), *v);
  if (max_clock) c.frequency_mhz = *max_clock;
  return c;
}

std::vector<GpuInfo> gpus_from_rows(const std::vector<WmiRow>& rows) {
  std::vector<GpuInfo> out;
  for (const auto& r : rows) {
    GpuInfo g;
    const auto* name = r.get("Name").text();
    g.model = name ? *name : "Unknown GPU";
    const auto& ram = r.get("AdapterRAM");
    // AdapterRAM is tried as a 32-bit value, then as a 64-bit one, and divided down to whole MiB:
    // 4294967295 bytes gives 4095.
    if (auto v = ram.as<uint32_t>()) g.vram_mb = *v / kMiB;
    else if (auto v64 = ram.as<uint64_t>()) g.vram_mb = *v64 / kMiB;
    if (const auto* drv = r.get("DriverVersion").text()) g.driver_version = *drv;
    out.push_back(std::move(g));
  }
  return out;
}

std::string os_version_text(const std::optional<std::string>& build, std::optional<uint32_t> major_value) {
  std::string b = build.value_or("");
  auto number = text::parse_unsigned<uint32_t>(b);
  // Builds of 22000 and above are reported as major 11 whatever the registry says: "22631" with
  // major 10 gives "11 (22631)", while "19045" gives "10 (19045)". With no build the text is "10
  // ()", or "0 ()" when the major is missing as well.
  uint32_t major = number && *number >= 22000 ? 11 : major_value.value_or(0);
  return fmt::format("{} ({})", major, b);
}

Json SystemInfo::to_json() const {
  Json j = Json::object();
  Json c = Json::object();
  c["brand"] = cpu.brand;
  c["cores"] = cpu.cores;
  c["logical_processors"] = cpu.logical_processors;
  c["frequency_mhz"] = cpu.frequency_mhz;
  j["cpu"] = std::move(c);
  Json g = Json::array();
  for (const auto& gpu : gpus) {
    Json e = Json::object();
    e["model"] = gpu.model;
    e["vram_mb"] = opt_json(gpu.vram_mb);
    e["driver_version"] = opt_json(gpu.driver_version);
    g.push_back(std::move(e));
  }
  j["gpus"] = std::move(g);
  Json ram = Json::object();
  ram["total_mb"] = ram_total_mb;
  ram["available_mb"] = ram_available_mb;
  j["ram"] = std::move(ram);
  Json os = Json::object();
  os["name"] = os_name;
  os["version"] = os_version;
  os["arch"] = os_arch;
  os["kernel"] = opt_json(os_kernel);
  os["windows_settings"] = windows_settings;
  j["os"] = std::move(os);
  return j;
}

Result<SystemInfo> get_system_info(Context& ctx) {
  auto& p = ctx.platform();
  auto mon = p.system_monitor();
  // Both refreshes run before cpus() and memory() are read.
  mon->refresh_cpu();
  mon->refresh_memory();
  auto cpus = mon->cpus();

  CpuInfo defaults;
  defaults.brand = cpus.empty() ? "Unknown" : cpus.front().brand;
  defaults.frequency_mhz = cpus.empty() ? 0 : cpus.front().mhz;
  defaults.logical_processors = static_cast<uint32_t>(cpus.size());
  // The physical core count is asked for only when the monitor lists at least one CPU.
  defaults.cores = cpus.empty() ? 0 : mon->physical_cores().value_or(0);

  SystemInfo info;
  info.windows_settings = p.tunes_windows();
  auto conn = p.wmi_connect("ROOT\\CIMV2");
  std::optional<std::vector<WmiRow>> proc_rows, video_rows;
  // Each query may fail on its own. A failed processor query keeps the defaults, and a failed
  // video query gives the single placeholder GPU.
  if (conn) {
    if (auto r = (*conn)->query(wql::kProcessor)) proc_rows = std::move(*r);
    if (auto r = (*conn)->query(wql::kVideoController)) video_rows = std::move(*r);
  }
  info.cpu = proc_rows ? processor_from_rows(defaults, *proc_rows) : defaults;
  if (video_rows) info.gpus = gpus_from_rows(*video_rows);
  else info.gpus = {GpuInfo{"GPU info unavailable", std::nullopt, std::nullopt}};

  auto mem = mon->memory();
  info.ram_total_mb = mem.total_bytes / kMiB;
  info.ram_available_mb = mem.available_bytes / kMiB;

  // Any other system says what it is: a Linux machine reported as "Windows" misleads everyone.
  if (auto* self = dynamic_cast<platform::DescribesItself*>(&p)) {
    auto id = self->os_identity();
    info.os_name = id.name;
    info.os_version = id.version;
    info.os_arch = id.arch;
    info.os_kernel = id.kernel;
    // The early return skips the registry; os_kernel is set only on this path.
    return info;
  }
  auto key = p.reg_open(platform::Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                        platform::RegAccess::Read);
  if (!key) {
    // An unreadable version key gives "Unknown" for the version and leaves the name and
    // architecture unset.
    info.os_version = "Unknown";
  } else {
    std::optional<std::string> build;
    if (auto v = (*key)->read("CurrentBuildNumber")) build = platform::reg_text(*v);
    std::optional<uint32_t> major;
    if (auto v = (*key)->read("CurrentMajorVersionNumber")) major = platform::reg_dword(*v);
    info.os_version = os_version_text(build, major);
  }
  return info;
}

}  // namespace halvex::sysinfo
