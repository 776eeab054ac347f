#pragma once
// The analyze_hardware command: processor, memory, disks and graphics in order, then the issues,
// the score and the summary.
#include <string>
#include <vector>

#include "commands/hardware/records.h"
#include "lib/context.h"
#include "lib/result.h"

namespace halvex::hardware {

// Runs the whole analysis on a background thread and waits for it.
Result<HardwareAnalysis> analyze_hardware(Context& ctx);
// The stages themselves, on the calling thread.
Result<HardwareAnalysis> run_hardware_analysis(platform::Platform& p);

uint32_t hardware_score(const std::vector<HardwareIssue>& issues);
std::string hardware_summary(const std::vector<HardwareIssue>& issues);

}  // namespace halvex::hardware
