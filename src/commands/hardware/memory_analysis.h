#pragma once
// Memory modules: reading them, channel mode, rated speed, Infinity Fabric ratio and the memory issues.
#include <optional>
#include <string_view>
#include <vector>

#include "commands/hardware/records.h"
#include "lib/result.h"
#include "platform/platform.h"
#include "platform/wql.h"

namespace halvex::hardware {

Result<std::vector<RamModule>> read_memory_modules(platform::WmiConnection& wmi);
// None for a module of capacity 0, which takes no part in the analysis.
std::optional<RamModule> ram_module_from_row(const platform::WmiRow& row);

// Estimated CAS latency in cycles at a speed; first-word latency in ns from it.
uint32_t cas_cycles(uint32_t mhz, bool ddr5);
float latency_ns(uint32_t cas, uint32_t mhz);

RamAnalysis analyze_memory(const std::vector<RamModule>& modules, std::string_view lower_cpu_name);
std::vector<HardwareIssue> memory_issues(const RamAnalysis& ram, const CpuProfile& cpu, std::string_view short_name);

}  // namespace halvex::hardware
