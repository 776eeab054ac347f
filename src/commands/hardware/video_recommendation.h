#pragma once
// Recommended video settings from a hardware analysis, in the shape the video file writer takes.
#include <optional>
#include <string>
#include <vector>

#include "commands/hardware/records.h"
#include "lib/json.h"

namespace halvex::hardware {

// The video settings record; a null key leaves the game's setting as it is.
struct VideoConfigInput {
  std::optional<uint32_t> resolution_width;
  std::optional<uint32_t> resolution_height;
  std::optional<uint32_t> refresh_rate;
  std::optional<uint32_t> display_mode;
  std::optional<uint32_t> aspect_ratio_mode;
  std::optional<uint32_t> vsync;
  std::optional<uint32_t> shader_quality;
  std::optional<uint32_t> texture_filter_quality;
  std::optional<uint32_t> msaa_samples;
  std::optional<bool> cmaa_enable;
  std::optional<uint32_t> shadow_quality;
  std::optional<uint32_t> texture_detail;
  std::optional<uint32_t> particle_detail;
  std::optional<uint32_t> ao_detail;
  std::optional<int32_t> fsr_detail;
  std::optional<uint32_t> low_latency;
  std::optional<uint32_t> cpu_level;
  std::optional<uint32_t> gpu_level;
  std::optional<uint32_t> gpu_mem_level;
  std::optional<bool> high_dpi;

  Json to_json() const;
};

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
