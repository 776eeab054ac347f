#pragma once
// cs2_video.txt: merging chosen video settings into the profile's file.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/context.h"
#include "lib/json.h"
#include "lib/result.h"

namespace halvex::cs2 {

// The video settings the interface sends; an absent field leaves the file's setting as it is.
struct VideoConfigInput {
  std::optional<uint32_t> resolution_width, resolution_height, refresh_rate, display_mode, aspect_ratio_mode, vsync,
      shader_quality, texture_filter_quality, msaa_samples;
  std::optional<bool> cmaa_enable;
  std::optional<uint32_t> shadow_quality, texture_detail, particle_detail, ao_detail;
  std::optional<int32_t> fsr_detail;
  std::optional<uint32_t> low_latency, cpu_level, gpu_level, gpu_mem_level;
  std::optional<bool> high_dpi;

  static VideoConfigInput from_json(const Json& j);
  Json to_json() const;
};

using VideoEntries = std::vector<std::pair<std::string, std::string>>;

// Sets the first entry whose key matches ASCII case-insensitively (keeping its spelling), or appends.
void set_video_entry(VideoEntries& entries, std::string_view key, std::string_view value);

// The file's top-level entries, in order; nested blocks and other lines dropped.
VideoEntries video_entries(std::string_view text);
// The file text for a list of entries.
std::string video_file_text(const VideoEntries& entries);

Result<std::string> write_video_config(Context& ctx, const std::string& userdata_cfg_path,
                                       const VideoConfigInput& config);

}  // namespace halvex::cs2
