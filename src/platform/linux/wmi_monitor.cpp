// WMI answers for the live statistics (and the processor rows the hardware analysis shares), from
// /proc and /sys. A figure this machine does not expose is left out, never made up.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/linux/cpu_sources.h"
#include "platform/linux/linux_services.h"
#include "platform/wql.h"

namespace halvex::platform::linux_impl {

namespace {

using Rows = std::vector<WmiRow>;
using Clock = std::chrono::steady_clock;

// Each query that cannot be answered fails through here, naming the missing source.
Result<Rows> no_source(std::string_view what) {
  return fail("WMI query failed: this machine has no " + std::string(what));
}

// Skips every name starting with a dot, including . and ..; a directory that cannot be opened
// gives an empty list.
std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(path.c_str())) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    ::closedir(d);
  }
  return names;
}

// "prefixN" names ordered by N.
std::vector<std::pair<uint32_t, std::string>> numbered(const std::vector<std::string>& names, std::string_view prefix) {
  // A name is kept only if everything after prefix parses as a decimal number: card0, card1 and
  // card10 pass, while card0-DP-1 and card do not. The pairs sort by number first, so card10
  // follows card1.
  std::vector<std::pair<uint32_t, std::string>> out;
  for (const auto& n : names) {
    if (!n.starts_with(prefix)) continue;
    uint32_t idx = 0;
    auto r = std::from_chars(n.data() + prefix.size(), n.data() + n.size(), idx);
    if (r.ec == std::errc() && r.ptr == n.data() + n.size() && n.size() > prefix.size()) out.emplace_back(idx, n);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// ------------------------------------------------------------------ processor

struct Package {
  std::string brand;
  // A set, so logical processors that share a core count it once.
  std::set<uint32_t> cores;
  // One per cpuinfo entry in the package.
  uint32_t logical = 0;
  // The highest rated clock of any logical processor in the package; unset if none reports one.
  std::optional<uint64_t> rated_mhz;
};

// Groups the cpuinfo entries by package using cpu_places. A processor with no place falls into
// package 0 with its own number as its core id, so it counts as a separate core.
std::map<uint32_t, Package> packages() {
  std::map<uint32_t, Package> out;
  const auto& entries = cpuinfo_once();
  auto places = cpu_places();
  for (size_t i = 0; i < entries.size(); ++i) {
    uint32_t cpu = entries[i].processor;
    uint32_t pkg = 0, core = cpu;
    for (const auto& p : places)
      if (p.cpu == cpu) pkg = p.package, core = p.core;
    auto& P = out[pkg];
    // The first entry's brand names the package.
    if (P.brand.empty()) P.brand = entries[i].brand;
    P.cores.insert(core);
    ++P.logical;
    if (auto r = rated_clock_mhz(cpu)) P.rated_mhz = std::max(P.rated_mhz.value_or(0), *r);
  }
  return out;
}

// Clamps to 32 bits, e.g. 5000000000 gives 4294967295.
WmiValue u32_value(uint64_t v) { return WmiValue(static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX))); }

// One row per processor package, as Windows lists sockets.
Result<Rows> processor_rows() {
  auto pk = packages();
  // Only an empty processor list fails; a package without a rated clock still gets a row, without
  // MaxClockSpeed.
  if (pk.empty()) return no_source("processor information (/proc/cpuinfo)");
  Rows rows;
  for (const auto& [id, p] : pk) {
    WmiRow r;
    r.props["Name"] = p.brand;
    r.props["NumberOfCores"] = u32_value(p.cores.size());
    r.props["NumberOfLogicalProcessors"] = u32_value(p.logical);
    if (p.rated_mhz) r.props["MaxClockSpeed"] = u32_value(*p.rated_mhz);
    rows.push_back(std::move(r));
  }
  return rows;
}

Result<Rows> max_clock_rows() {
  auto pk = packages();
  Rows rows;
  for (const auto& [id, p] : pk) {
    // Unlike processor_rows, a single package without a rated clock fails the whole query.
    if (!p.rated_mhz) return no_source("processor clock figures (cpufreq)");
    WmiRow r;
    r.props["MaxClockSpeed"] = u32_value(*p.rated_mhz);
    rows.push_back(std::move(r));
  }
  if (rows.empty()) return no_source("processor clock figures (cpufreq)");
  return rows;
}

// Current clock over rated clock, averaged over the logical processors, in percent.
Result<Rows> processor_performance_rows() {
  // Any logical processor missing its current or rated clock fails the query. Two processors at
  // 1800 and 3600 MHz, both rated 3000, give 5400 / 6000 = 90.
  uint64_t cur_sum = 0, rated_sum = 0;
  for (const auto& e : cpuinfo_once()) {
    auto cur = cpufreq_current_mhz(e.processor);
    auto rated = rated_clock_mhz(e.processor);
    if (!cur || !rated) return no_source("processor clock figures (cpufreq)");
    cur_sum += *cur;
    rated_sum += *rated;
  }
  // An empty cpuinfo list leaves rated_sum at 0, and this guards the division.
  if (rated_sum == 0) return no_source("processor clock figures (cpufreq)");
  WmiRow r;
  r.props["Name"] = std::string("_Total");
  // Rounded to the nearest percent; the value exceeds 100 when the current clocks sum above the
  // rated ones.
  r.props["PercentProcessorPerformance"] = static_cast<uint64_t>(std::llround(100.0 * cur_sum / rated_sum));
  return Rows{std::move(r)};
}

// ------------------------------------------------------------------ graphics (amdgpu-style sysfs)

// The DRM cards with a device folder, in card order.
std::vector<std::string> card_devices() {
  std::vector<std::string> out;
  // Each path ends in a slash so that callers append a file name directly.
  for (const auto& [n, name] : numbered(list_dir(sys_path("/sys/class/drm")), "card"))
    out.push_back(sys_path("/sys/class/drm/" + name + "/device/"));
  return out;
}

Result<Rows> gpu_engine_rows() {
  Rows rows;
  // phys counts every card in order, including cards without the file, so a card gets the same
  // phys number here and in gpu_adapter_memory_rows.
  uint32_t phys = 0;
  for (const auto& dev : card_devices()) {
    if (auto busy = read_u64_file(dev + "gpu_busy_percent")) {
      WmiRow r;
      // A zero LUID plus the card's position, e.g.
      // luid_0x00000000_0x00000000_phys_1_eng_0_engtype_3D.
      r.props["Name"] = "luid_0x00000000_0x00000000_phys_" + std::to_string(phys) + "_eng_0_engtype_3D";
      r.props["UtilizationPercentage"] = *busy;
      rows.push_back(std::move(r));
    }
    ++phys;
  }
  // Cards without gpu_busy_percent are skipped; if no card has it, the result is an empty success,
  // not a failure.
  return rows;
}

Result<Rows> gpu_adapter_memory_rows() {
  Rows rows;
  uint32_t phys = 0;
  for (const auto& dev : card_devices()) {
    if (auto used = read_u64_file(dev + "mem_info_vram_used")) {
      WmiRow r;
      r.props["Name"] = "luid_0x00000000_0x00000000_phys_" + std::to_string(phys);
      // The file's value is passed through unchanged.
      r.props["DedicatedUsage"] = *used;
      rows.push_back(std::move(r));
    }
    ++phys;
  }
  return rows;
}

// ------------------------------------------------------------------ disks

struct DiskTotals {
  uint64_t read_bytes = 0;
  uint64_t write_bytes = 0;
  // When the totals were read; two readings and their times give a rate.
  Clock::time_point at;
};

// Whole physical disks only (those with a device behind them), so partitions, loop, zram and
// device-mapper volumes are not counted twice.
std::optional<DiskTotals> read_disk_totals() {
  std::string text;
  if (!read_small_file(sys_path("/proc/diskstats"), text)) return std::nullopt;
  DiskTotals t;
  t.at = Clock::now();
  std::string_view rest = text;
  // Each line is split on spaces into its first ten fields, and shorter lines are skipped. Field 2
  // is the device name, field 5 the sectors read and field 9 the sectors written.
  while (!rest.empty()) {
    auto nl = rest.find('\n');
    auto line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    std::string_view f[10];
    size_t k = 0;
    while (k < 10) {
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      if (line.empty()) break;
      auto sp = line.find(' ');
      f[k++] = line.substr(0, sp);
      line = sp == std::string_view::npos ? std::string_view{} : line.substr(sp);
    }
    if (k < 10) continue;
    std::string name(f[2]);
    if (::access(sys_path("/sys/block/" + name + "/device").c_str(), F_OK) != 0) continue;
    uint64_t sectors_read = 0, sectors_written = 0;
    // A field that does not parse leaves 0 for that device.
    std::from_chars(f[5].data(), f[5].data() + f[5].size(), sectors_read);
    std::from_chars(f[9].data(), f[9].data() + f[9].size(), sectors_written);
    t.read_bytes += sectors_read * 512;  // diskstats counts 512-byte sectors whatever the device
    t.write_bytes += sectors_written * 512;
  }
  return t;
}

// The rate since the previous query (the sampling interval), as Windows' formatted counters
// report it; with no recent previous reading, over a fresh 100 ms window.
Result<Rows> disk_rows() {
  // The previous reading is shared by all calls and guarded by the mutex; the lock is held through
  // the 100 ms sleep, so a concurrent caller waits for it.
  static std::mutex m;
  static std::optional<DiskTotals> previous;
  std::lock_guard lock(m);
  auto now = read_disk_totals();
  if (!now) return no_source("disk statistics (/proc/diskstats)");
  auto age = previous ? now->at - previous->at : Clock::duration::max();
  // Readings under 20 ms apart, or over 10 s apart, are replaced by a fresh baseline and a 100 ms
  // window; the first call always takes this path because its age is max.
  if (age < std::chrono::milliseconds(20) || age > std::chrono::seconds(10)) {
    previous = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    now = read_disk_totals();
    if (!now) return no_source("disk statistics (/proc/diskstats)");
  }
  double secs = std::chrono::duration<double>(now->at - previous->at).count();
  auto rate = [&](uint64_t after, uint64_t before) {
    // A counter lower than before gives 0 instead of wrapping; 52428800 more bytes over 0.5 s give
    // 104857600 bytes per second.
    return after > before && secs > 0 ? static_cast<uint64_t>(static_cast<double>(after - before) / secs) : 0;
  };
  WmiRow r;
  r.props["Name"] = std::string("_Total");
  r.props["DiskReadBytesPersec"] = rate(now->read_bytes, previous->read_bytes);
  r.props["DiskWriteBytesPersec"] = rate(now->write_bytes, previous->write_bytes);
  // This reading becomes the baseline for the next call.
  previous = now;
  return Rows{std::move(r)};
}

// ------------------------------------------------------------------ swap as the page file

Result<Rows> page_file_rows() {
  std::string text;
  if (!read_small_file(sys_path("/proc/swaps"), text)) return no_source("swap information (/proc/swaps)");
  Rows rows;
  std::string_view rest = text;
  // The first line of /proc/swaps is the column header.
  bool header = true;
  while (!rest.empty()) {
    auto nl = rest.find('\n');
    auto line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    if (header) {
      header = false;
      continue;
    }
    // Filename Type Size Used Priority (sizes in KiB)
    std::vector<std::string_view> f;
    while (!line.empty()) {
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
      if (line.empty()) break;
      auto sp = line.find_first_of(" \t");
      f.push_back(line.substr(0, sp));
      line = sp == std::string_view::npos ? std::string_view{} : line.substr(sp);
    }
    // Lines with fewer than four fields are skipped; a field that does not parse leaves its size
    // at 0.
    if (f.size() < 4) continue;
    uint64_t size_kib = 0, used_kib = 0;
    std::from_chars(f[2].data(), f[2].data() + f[2].size(), size_kib);
    std::from_chars(f[3].data(), f[3].data() + f[3].size(), used_kib);
    WmiRow r;
    r.props["Name"] = std::string(f[0]);
    // KiB are turned into MiB by integer division, so 2097148 KiB gives 2047 MiB.
    r.props["AllocatedBaseSize"] = u32_value(size_kib / 1024);
    r.props["CurrentUsage"] = u32_value(used_kib / 1024);
    rows.push_back(std::move(r));
  }
  return rows;
}

// ------------------------------------------------------------------ drive temperature

// One self-monitoring record per drive sensor: a 2-byte header, then attribute 194 (temperature)
// with the whole degrees in its first raw byte, the layout the readers walk.
Result<Rows> failure_predict_rows() {
  Rows rows;
  auto base = sys_path("/sys/class/hwmon");
  for (const auto& [n, name] : numbered(list_dir(base), "hwmon")) {
    std::string kind;
    if (!read_small_file(base + "/" + name + "/name", kind)) continue;
    while (!kind.empty() && (kind.back() == '\n' || kind.back() == ' ')) kind.pop_back();
    // Only hwmon devices named nvme or drivetemp count as drive sensors, compared after the
    // trailing newline is trimmed.
    if (kind != "nvme" && kind != "drivetemp") continue;
    std::string text;
    if (!read_small_file(base + "/" + name + "/temp1_input", text)) continue;
    int64_t milli = 0;
    auto tv = std::string_view(text);
    while (!tv.empty() && (tv.back() == '\n' || tv.back() == ' ')) tv.remove_suffix(1);
    auto r = std::from_chars(tv.data(), tv.data() + tv.size(), milli);
    // A value with anything but digits after trimming skips the sensor.
    if (r.ec != std::errc() || r.ptr != tv.data() + tv.size()) continue;
    // Millidegrees are rounded half away from zero and clamped to a byte: 45500 gives 46, and -400
    // gives 0.
    int64_t celsius = std::clamp<int64_t>((milli + (milli >= 0 ? 500 : -500)) / 1000, 0, 255);
    // 14 zero bytes: the 2-byte header, then a 12-byte attribute record whose id sits at offset 2
    // and whose first raw byte sits at offset 7.
    WmiArray bytes(2 + 12, WmiValue(uint8_t{0}));
    bytes[2] = WmiValue(uint8_t{194});
    bytes[2 + 5] = WmiValue(static_cast<uint8_t>(celsius));
    WmiRow row;
    row.props["VendorSpecific"] = std::move(bytes);
    rows.push_back(std::move(row));
  }
  // When no drive sensor is found the query fails rather than returning no rows.
  if (rows.empty()) return no_source("drive temperature sensor (hwmon)");
  return rows;
}

}  // namespace

std::vector<WmiQuery> monitor_wmi_queries() {
  // Namespaces are matched case-insensitively when a connection looks up its query, so root\wmi
  // here matches ROOT\WMI.
  return {
      {"ROOT\\CIMV2", wql::kProcessor, processor_rows},
      {"ROOT\\CIMV2", wql::kMaxClockSpeed, max_clock_rows},
      {"ROOT\\CIMV2", wql::kProcessorPerformance, processor_performance_rows},
      {"ROOT\\CIMV2", wql::kGpuEngine, gpu_engine_rows},
      {"ROOT\\CIMV2", wql::kGpuAdapterMemory, gpu_adapter_memory_rows},
      {"ROOT\\CIMV2", wql::kLogicalDiskRate, disk_rows},
      {"ROOT\\CIMV2", wql::kPageFileUsage, page_file_rows},
      {"root\\wmi", wql::kFailurePredictData, failure_predict_rows},
  };
}

}  // namespace halvex::platform::linux_impl
