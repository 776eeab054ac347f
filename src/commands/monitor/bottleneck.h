#pragma once
// The single most pressing limit of the machine in one live sample.
#include <string>
#include <vector>

#include "commands/monitor/realtime_stats.h"

namespace halvex::monitor {

struct Cs2SettingHint {
  std::string cvar;
  std::string current_hint;
  std::string recommended_value;
  std::string reason;
  Json to_json() const;
};

struct BottleneckAnalysis {
  std::string bottleneck;
  float severity = 0;
  std::string title;
  std::string description;
  std::vector<std::string> recommendations;
  std::vector<Cs2SettingHint> cs2_settings;
  Json to_json() const;
};

BottleneckAnalysis analyze_bottleneck(const RealtimeStats& stats);

}  // namespace halvex::monitor
