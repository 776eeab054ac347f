#pragma once
// cs2_video.txt: the video settings' one table, and merging chosen settings into the profile's file.
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/context.h"
#include "lib/json.h"
#include "lib/result.h"

namespace halvex::cs2 {

enum class VideoType { U32, I32, Bool };

// What writing a setting does beyond giving its own file key the value.
enum class VideoWrite {
  Plain,
  RefreshRate,    // setting.refreshrate_denominator becomes "1" as well
  DisplayMode,    // one mode number gives setting.fullscreen and setting.nowindowborder
  ShadowQuality,  // setting.videocfg_dynamic_shadows takes the same value
  ReadOnly,       // read from the file and reported, never sent or written
};

struct VideoField {
  std::string_view name;      // JSON key, in VideoConfigInput and in the "video" record read back
  std::string_view file_key;  // the file's setting it is read from (and written to)
  VideoType type;
  VideoWrite write = VideoWrite::Plain;
};

// The order is the JSON keys' order and the order in which settings are applied to the file.
inline constexpr VideoField kVideoFields[] = {
    {"resolution_width", "setting.defaultres", VideoType::U32},
    {"resolution_height", "setting.defaultresheight", VideoType::U32},
    {"refresh_rate", "setting.refreshrate_numerator", VideoType::U32, VideoWrite::RefreshRate},
    {"display_mode", "setting.fullscreen", VideoType::U32, VideoWrite::DisplayMode},
    {"aspect_ratio_mode", "setting.aspectratiomode", VideoType::U32},
    {"vsync", "setting.mat_vsync", VideoType::U32},
    {"shader_quality", "setting.shaderquality", VideoType::U32},
    {"texture_filter_quality", "setting.r_texturefilteringquality", VideoType::U32},
    {"msaa_samples", "setting.msaa_samples", VideoType::U32},
    {"cmaa_enable", "setting.r_csgo_cmaa_enable", VideoType::Bool},
    {"shadow_quality", "setting.videocfg_shadow_quality", VideoType::U32, VideoWrite::ShadowQuality},
    {"texture_detail", "setting.videocfg_texture_detail", VideoType::U32},
    {"particle_detail", "setting.videocfg_particle_detail", VideoType::U32},
    {"ao_detail", "setting.videocfg_ao_detail", VideoType::U32},
    {"fsr_detail", "setting.videocfg_fsr_detail", VideoType::I32},
    {"low_latency", "setting.r_low_latency", VideoType::U32},
    {"cpu_level", "setting.cpu_level", VideoType::U32},
    {"gpu_level", "setting.gpu_level", VideoType::U32},
    {"gpu_mem_level", "setting.gpu_mem_level", VideoType::U32},
    {"high_dpi", "setting.high_dpi", VideoType::Bool},
    {"no_window_border", "setting.nowindowborder", VideoType::U32, VideoWrite::ReadOnly},
};
inline constexpr size_t kVideoFieldCount = std::size(kVideoFields);

// A field's index by its JSON name; a misspelt name does not compile.
consteval size_t video_field(std::string_view name) {
  for (size_t i = 0; i < kVideoFieldCount; ++i)
    if (kVideoFields[i].name == name) return i;
  throw "unknown video field";
}

// The video settings the interface sends, indexed like kVideoFields (read-only fields stay
// empty); an absent value leaves the file's setting as it is. Booleans are held as 0 or 1.
struct VideoConfigInput {
  std::array<std::optional<int64_t>, kVideoFieldCount> values{};

  std::optional<int64_t>& operator[](size_t field) { return values[field]; }
  const std::optional<int64_t>& operator[](size_t field) const { return values[field]; }

  static VideoConfigInput from_json(const Json& j);
  Json to_json() const;
};

// The file settings a config writes, in the order they are applied.
std::vector<std::pair<std::string, std::string>> video_file_settings(const VideoConfigInput& config);

using VideoEntries = std::vector<std::pair<std::string, std::string>>;

// Sets the first entry whose key matches ASCII case-insensitively (keeping its spelling), or appends.
void set_video_entry(VideoEntries& entries, std::string_view key, std::string_view value);

// The file's top-level entries, in order; nested blocks and other lines dropped.
VideoEntries video_entries(std::string_view text);
// The file text for a list of entries (a new file).
std::string video_file_text(const VideoEntries& entries);

// An existing file's bytes with the settings applied: a setting already at the top level gets the
// new value in place (the first such line, keeping its key's spelling); the others are added before
// the top-level block's closing brace. Every other byte stays as it was, line endings included.
// Error: why the file cannot be edited without losing something.
Result<std::string> merge_video_settings(std::string_view bytes,
                                         const std::vector<std::pair<std::string, std::string>>& settings);

Result<std::string> write_video_config(Context& ctx, const std::string& userdata_cfg_path,
                                       const VideoConfigInput& config);

}  // namespace halvex::cs2
