#pragma once
// Processor identification: the WMI row, the load probe, the model table and the processor issues.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/hardware/records.h"
#include "lib/result.h"
#include "platform/platform.h"
#include "platform/wql.h"

namespace halvex::hardware {

struct ProcessorInfo {
  std::string name;
  uint32_t cores = 0;
  uint32_t logical = 0;
  uint32_t max_clock = 0;
};

enum class CpuVendor { Amd, Intel };

struct CpuModelRow {
  std::string_view matches[2];  // an empty second entry is unused
  std::string_view architecture;
  uint32_t base_mhz;
  uint32_t boost_mhz;
  uint32_t ram_mhz;
  std::string_view ram_gen;
  // A row names its maker's processors only: the bare "7700" of a Ryzen also occurs in "i7-7700K".
  CpuVendor vendor = CpuVendor::Amd;
};

Result<ProcessorInfo> read_processor(platform::WmiConnection& wmi);

// Loads up to four processors for 600 ms and samples the performance counter meanwhile.
// Throws std::system_error when a load thread cannot be started (after stopping the others).
uint32_t measure_max_clock(platform::Platform& p, platform::WmiConnection& wmi, uint32_t max_clock);
// MaxClockSpeed scaled by the highest performance percentage seen; P = 0 means no sample.
uint32_t clock_from_performance(uint32_t max_clock, uint64_t percent);

// The short name where the processor named itself, else the generic word of the texts.
std::string cpu_or_generic(std::string_view model, std::string_view short_name);
// The maker named in a lower-cased processor name ("amd"/"ryzen", "intel"), if any.
std::optional<CpuVendor> cpu_vendor(std::string_view lower_name);
// The first row of the name's maker any of whose substrings occurs in the lower-cased name.
const CpuModelRow* find_cpu_model(std::string_view lower_name);
// Row number (1-based) of a table row, for diagnostics and tests.
size_t cpu_model_row(const CpuModelRow* table_row);

struct BuiltCpuProfile {
  CpuProfile profile;
  const CpuModelRow* table_row = nullptr;
};
BuiltCpuProfile build_cpu_profile(const ProcessorInfo& info, uint32_t measured);

std::string short_cpu_name(std::string_view name);
std::vector<HardwareIssue> cpu_issues(const CpuProfile& cpu, std::string_view short_name);

}  // namespace halvex::hardware
