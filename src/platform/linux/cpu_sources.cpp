/*
 * Reads processor facts from /proc/cpuinfo and sysfs under a root folder that tests can move, with
 * every path built by sys_path. parse_cpuinfo makes one entry per processor line, and cpuinfo_once
 * caches that until the root changes. cpu_places and physical_core_count take topology from sysfs
 * and fall back to the cpuinfo ids, while the cpufreq readers turn kHz files into whole MHz.
 */
#include "platform/linux/cpu_sources.h"
#include "lib/text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <mutex>
#include <set>

namespace halvex::platform::linux_impl {

namespace {

std::mutex root_mutex;
std::string root;  // guarded by root_mutex when changed; read-mostly
// Bumped on each root change, so cpuinfo_once can tell that its cache belongs to an older tree.
uint64_t root_generation = 0;

template <class T>
std::optional<T> number(std::string_view s) {
  T v{};
  s = text::trim_ascii(s);
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Surrounding whitespace, such as the newline ending a sysfs file, is trimmed first; empty text
  // gives none.
  if (r.ec != std::errc() || s.empty()) return std::nullopt;
  return v;
}

std::optional<uint64_t> khz_file(uint32_t cpu, const char* name) {
  auto v = read_u64_file(sys_path("/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpufreq/" + name));
  // cpufreq files hold kHz and zero counts as unknown; 3600000 becomes 3600 MHz.
  if (!v || *v == 0) return std::nullopt;
  return *v / 1000;
}

}  // namespace

const std::string& fs_root() { return root; }

void set_fs_root_for_tests(std::string r) {
  std::lock_guard lock(root_mutex);
  root = std::move(r);
  ++root_generation;
}

std::string sys_path(std::string_view absolute) { return root + std::string(absolute); }

bool read_small_file(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // out is cleared only once the file opens, so a failed open leaves it as it was.
  out.clear();
  char buf[4096];
  bool ok = true;
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // An interrupted read is retried; any other error fails the whole read.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

std::optional<uint64_t> read_u64_file(const std::string& path) {
  std::string text;
  if (!read_small_file(path, text)) return std::nullopt;
  return number<uint64_t>(text);
}

std::vector<CpuInfoEntry> parse_cpuinfo(std::string_view text) {
  std::vector<CpuInfoEntry> out;
  std::string fallback_brand;  // architectures that name the processor once, outside the entries
  while (!text.empty()) {
    auto nl = text.find('\n');
    auto line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    auto key = text::trim_ascii(line.substr(0, colon));
    auto value = text::trim_ascii(line.substr(colon + 1));
    if (key == "processor") {
      // A processor line opens an entry only when its value is a number; other keys before the
      // first entry are ignored.
      if (auto n = number<uint32_t>(value)) {
        out.push_back({});
        out.back().processor = *n;
      }
      continue;
    }
    if (key == "Hardware" || key == "Model") {
      // The first Hardware or Model value is kept and given to every entry that found no brand of
      // its own.
      if (fallback_brand.empty()) fallback_brand = std::string(value);
      continue;
    }
    if (out.empty()) continue;
    auto& e = out.back();
    if (key == "model name" || key == "cpu model" || (key == "cpu" && e.brand.empty())) e.brand = std::string(value);
    else if (key == "cpu MHz") {
      double mhz = 0;
      auto r = std::from_chars(value.data(), value.data() + value.size(), mhz);
      // The fraction is dropped, so 3400.998 becomes 3400; negative or unparsable values leave mhz
      // unset.
      if (r.ec == std::errc() && mhz >= 0) e.mhz = static_cast<uint64_t>(mhz);
    } else if (key == "physical id") e.physical_id = number<uint32_t>(value);
    else if (key == "core id") e.core_id = number<uint32_t>(value);
  }
  for (auto& e : out)
    if (e.brand.empty()) e.brand = fallback_brand;
  return out;
}

std::vector<CpuInfoEntry> read_cpuinfo() {
  std::string text;
  if (!read_small_file(sys_path("/proc/cpuinfo"), text)) return {};
  return parse_cpuinfo(text);
}

const std::vector<CpuInfoEntry>& cpuinfo_once() {
  static std::mutex m;
  static std::vector<CpuInfoEntry> cached;
  // This starts unequal to root_generation, so the first call reads the file.
  static uint64_t generation = ~0ull;
  std::lock_guard lock(m);
  if (generation != root_generation) {
    cached = read_cpuinfo();
    generation = root_generation;
  }
  return cached;
}

std::vector<CpuPlace> cpu_places() {
  std::vector<CpuPlace> out;
  const auto& entries = cpuinfo_once();
  bool sysfs = true;
  for (const auto& e : entries) {
    auto base = sys_path("/sys/devices/system/cpu/cpu" + std::to_string(e.processor) + "/topology/");
    auto pkg = read_u64_file(base + "physical_package_id");
    auto core = read_u64_file(base + "core_id");
    // sysfs is used only when it answers for every processor.
    if (!pkg || !core) {
      sysfs = false;
      break;
    }
    out.push_back({e.processor, static_cast<uint32_t>(*pkg), static_cast<uint32_t>(*core)});
  }
  if (sysfs && !out.empty()) return out;
  out.clear();
  for (const auto& e : entries) {
    // The fallback is all or nothing as well: one entry without both ids gives an empty list.
    if (!e.physical_id || !e.core_id) return {};
    out.push_back({e.processor, *e.physical_id, *e.core_id});
  }
  return out;
}

std::optional<uint32_t> physical_core_count() {
  auto places = cpu_places();
  if (places.empty()) return std::nullopt;
  std::set<std::pair<uint32_t, uint32_t>> cores;
  // Logical processors sharing a core share a pair, so 8 logical processors with cores 0-3 twice
  // each count as 4.
  for (const auto& p : places) cores.insert({p.package, p.core});
  return static_cast<uint32_t>(cores.size());
}

std::optional<uint64_t> cpufreq_current_mhz(uint32_t cpu) { return khz_file(cpu, "scaling_cur_freq"); }
std::optional<uint64_t> cpufreq_max_mhz(uint32_t cpu) { return khz_file(cpu, "cpuinfo_max_freq"); }

std::optional<uint64_t> cpufreq_base_mhz(uint32_t cpu) {
  // intel_pstate names it base_frequency; amd-pstate publishes the nominal clock.
  if (auto v = khz_file(cpu, "base_frequency")) return v;
  return khz_file(cpu, "amd_pstate_nominal_freq");
}

std::optional<uint64_t> rated_clock_mhz(uint32_t cpu) {
  if (auto v = cpufreq_base_mhz(cpu)) return v;
  return cpufreq_max_mhz(cpu);
}

}  // namespace halvex::platform::linux_impl
