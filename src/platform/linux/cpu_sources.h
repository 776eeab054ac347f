#pragma once
// Processor facts from /proc/cpuinfo and sysfs (topology, cpufreq), shared by the live figures and
// the WMI answers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::platform::linux_impl {

// The folder /proc and /sys are read under ("" = the real ones); tests point it at a fake tree.
const std::string& fs_root();
void set_fs_root_for_tests(std::string root);
std::string sys_path(std::string_view absolute);

// Reads a small pseudo-file whole with one open/read/close; false when it cannot be read.
bool read_small_file(const std::string& path, std::string& out);
std::optional<uint64_t> read_u64_file(const std::string& path);

struct CpuInfoEntry {
  uint32_t processor = 0;
  std::string brand;            // "model name" (or the architecture's equivalent)
  std::optional<uint64_t> mhz;  // "cpu MHz", whole MHz
  std::optional<uint32_t> physical_id;
  std::optional<uint32_t> core_id;
};
std::vector<CpuInfoEntry> parse_cpuinfo(std::string_view text);
std::vector<CpuInfoEntry> read_cpuinfo();
// The logical processors as read once per process (brands do not change while we run).
const std::vector<CpuInfoEntry>& cpuinfo_once();

struct CpuPlace {
  uint32_t cpu = 0;
  uint32_t package = 0;
  uint32_t core = 0;
};
// Package and core of every listed logical processor: sysfs topology, else /proc/cpuinfo.
std::vector<CpuPlace> cpu_places();
// Distinct (package, core) pairs; none when no source tells.
std::optional<uint32_t> physical_core_count();

// cpufreq figures of one logical processor, in whole MHz.
std::optional<uint64_t> cpufreq_current_mhz(uint32_t cpu);
std::optional<uint64_t> cpufreq_max_mhz(uint32_t cpu);
std::optional<uint64_t> cpufreq_base_mhz(uint32_t cpu);
// The rated clock (what Windows calls MaxClockSpeed): the base clock, else the highest cpufreq clock.
std::optional<uint64_t> rated_clock_mhz(uint32_t cpu);

}  // namespace halvex::platform::linux_impl
