#pragma once
// Recommended video settings from a hardware analysis, in the shape the video file writer takes.
#include <optional>
#include <string>
#include <vector>

#include "commands/cs2/video.h"
#include "commands/hardware/records.h"
#include "lib/json.h"

namespace halvex::hardware {

// The recommended settings are the record the video file writer takes.
using VideoConfigInput = cs2::VideoConfigInput;

struct RecommendationReason {
  std::string setting;
  std::string value;
  std::string reason;
  Json to_json() const;
};

struct VideoRecommendation {
  VideoConfigInput config;
  std::string preset_name;
  std::vector<RecommendationReason> reasons;
  std::vector<std::string> warnings;
  Json to_json() const;
};

VideoRecommendation recommend_video_settings(const HardwareAnalysis& analysis);

}  // namespace halvex::hardware
