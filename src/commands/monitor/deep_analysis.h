#pragma once
// A health report from one live sample and the current process list.
#include <string>
#include <vector>

#include "commands/monitor/realtime_stats.h"
#include "commands/monitor/top_processes.h"

namespace halvex::monitor {

struct AnalysisIssue {
  std::string severity;  // "critical", "warning" or "info"
  std::string category;
  std::string title;
  std::string description;
  std::vector<std::string> fixes;
  Json to_json() const;
};

struct DeepAnalysis {
  uint32_t health_score = 100;
  uint32_t critical_count = 0;
  uint32_t warning_count = 0;
  uint32_t info_count = 0;
  std::string summary;
  std::vector<AnalysisIssue> issues;
  Json to_json() const;
};

DeepAnalysis deep_analyze(const RealtimeStats& stats, const std::vector<ProcessInfo>& processes);

}  // namespace halvex::monitor
