#pragma once
// A professional player's settings page: the site check, the download and the page parser.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "lib/context.h"
#include "lib/json.h"
#include "lib/result.h"

namespace halvex::prosettings {

// The pro-settings website's host, a setting of the build.
inline constexpr std::string_view kProSettingsHost = HALVEX_PRO_SETTINGS_HOST;
inline constexpr std::string_view kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
    "Safari/537.36";
inline constexpr int kMaxRedirects = 10;

struct ProPlayerSettings {
  std::string player_name;
  std::string team;
  std::string source_url;
  std::map<std::string, std::string> raw_fields;
  std::optional<uint32_t> dpi;
  std::optional<float> sensitivity;
  std::optional<float> edpi;
  std::optional<uint32_t> polling_rate;
  std::optional<float> zoom_sensitivity;
  std::optional<uint32_t> windows_sensitivity;
  std::optional<uint32_t> crosshair_style;
  std::optional<float> crosshair_size;
  std::optional<float> crosshair_gap;
  std::optional<float> crosshair_thickness;
  std::optional<bool> crosshair_dot;
  std::optional<uint32_t> crosshair_color;
  std::optional<uint32_t> crosshair_color_r;
  std::optional<uint32_t> crosshair_color_g;
  std::optional<uint32_t> crosshair_color_b;
  std::optional<uint32_t> crosshair_alpha;
  std::optional<bool> crosshair_outline;
  std::optional<float> crosshair_outline_thickness;
  std::optional<bool> crosshair_t_style;
  std::optional<bool> crosshair_use_alpha;
  std::optional<bool> crosshair_recoil;
  std::optional<std::string> crosshair_share_code;
  std::optional<float> fixed_crosshair_gap;
  std::optional<uint32_t> resolution_w;
  std::optional<uint32_t> resolution_h;
  std::optional<std::string> aspect_ratio;
  std::optional<std::string> display_mode;
  std::optional<std::string> scaling_mode;
  std::optional<float> viewmodel_fov;
  std::optional<float> viewmodel_offset_x;
  std::optional<float> viewmodel_offset_y;
  std::optional<float> viewmodel_offset_z;

  Json to_json() const;
};

// True for an http(s) URL on the site's host (or its www. form) whose path starts with /players/.
bool is_player_url(std::string_view url, std::string_view host = kProSettingsHost);

// The address with an http scheme made https; any other address as it is.
std::string https_address(std::string_view url);

// Follows redirects itself, each target checked like the first address; https only.
Result<std::string> fetch_page(Context& ctx, const std::string& url);
ProPlayerSettings parse_player_page(std::string_view html, std::string_view url);
Result<ProPlayerSettings> fetch_prosettings_player(Context& ctx, const std::string& url);

// Conversions of raw cell texts.
std::optional<uint32_t> parse_u32(std::string_view text);
std::optional<float> parse_f32(std::string_view text);

}  // namespace halvex::prosettings
