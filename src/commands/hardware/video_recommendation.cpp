/*
 * Maps a hardware analysis to CS2 video settings. The score picks a base preset; then VRAM, total
 * RAM, the CPU boost deficit and single-channel memory each lower or raise single levels and add a
 * warning or reason. The preset reason always comes first in reasons, and the final levels are
 * written into the config record with negatives clamped to 0.
 */
#include "commands/hardware/video_recommendation.h"

#include <algorithm>

#include "commands/hardware/format.h"
#include "commands/hardware/texts.h"

namespace halvex::hardware {

Json RecommendationReason::to_json() const {
  Json j = Json::object();
  j["setting"] = setting;
  j["value"] = value;
  j["reason"] = reason;
  return j;
}

Json VideoRecommendation::to_json() const {
  Json j = Json::object();
  j["config"] = config.to_json();
  j["preset_name"] = preset_name;
  Json r = Json::array();
  for (const auto& x : reasons) r.push_back(x.to_json());
  j["reasons"] = std::move(r);
  j["warnings"] = warnings;
  return j;
}

namespace {

// kPresets must stay ordered by falling min_score and end with a 0 row. The first row the score
// reaches is taken, and the lookup is dereferenced without a check.
struct Preset {
  uint32_t min_score;
  const char* name;
  int base, shadow, msaa, ao;
};
constexpr Preset kPresets[] = {
    {80, "Ultra", 3, 4, 4, 1},
    {60, "High", 2, 3, 2, 1},
    {40, "Medium", 1, 2, 0, 0},
    {0, "Low", 0, 1, 0, 0},
};

uint32_t level(int v) { return static_cast<uint32_t>(std::max(v, 0)); }

}  // namespace

VideoRecommendation recommend_video_settings(const HardwareAnalysis& a) {
  const uint32_t s = a.score;
  // For example, a score of 65 skips Ultra (80) and takes High: base 2, shadow 3, MSAA 2, AO 1.
  const Preset& preset =
      *std::find_if(std::begin(kPresets), std::end(kPresets), [&](const Preset& p) { return s >= p.min_score; });
  const bool low = std::string_view(preset.name) == "Low";
  int base = preset.base, shadow = preset.shadow, msaa = preset.msaa, ao = preset.ao;
  int texture = base, particle = base;

  VideoRecommendation r;
  r.preset_name = preset.name;
  r.reasons.push_back({std::string(texts::kReasonPreset), preset.name,
                       fmt_named(texts::kReasonPresetText, {{"s", std::to_string(s)}})});

  if (a.gpu) {
    uint64_t v = a.gpu->vram_mb;
    Fills f = {{"v", std::to_string(v)}};
    // Low VRAM puts textures one level below base (0 on Low) and turns MSAA off. 8192 MB or more
    // puts textures one level above base, so Medium gets 2. Sizes of 0 and 4096–8191 change
    // nothing.
    if (v >= 1 && v <= 4095) {
      texture = low ? 0 : base - 1;
      msaa = 0;
      r.warnings.push_back(fmt_named(texts::kWarnVram, f));
    } else if (v >= 8192 && std::string_view(preset.name) != "Ultra") {
      texture = base + 1;
      r.reasons.push_back(
          {std::string(texts::kReasonTextures), std::to_string(texture), fmt_named(texts::kReasonTexturesText, f)});
    }
  }
  // On High, shadows drop from 3 to 2 and particles to 1. On Low, shadows stay at 1 and particles
  // at 0.
  if (a.ram.total_mb < 8192) {
    shadow = low ? 1 : shadow - 1;
    particle = low ? 0 : base - 1;
    r.warnings.push_back(std::string(texts::kWarnRam));
  }
  // This cut stacks with the RAM cut, so High with both ends with shadows at 1.
  if (a.cpu.boost_deficit_mhz < -400) {
    shadow -= 1;
    r.warnings.push_back(
        fmt_named(texts::kWarnCpu, {{"d", std::to_string(-static_cast<int64_t>(a.cpu.boost_deficit_mhz))}}));
  }
  if (a.ram.channel_mode == "Single") {
    msaa = 0;
    r.warnings.push_back(std::string(texts::kWarnSingleChannel));
  }

  auto& c = r.config;
  // VSync, CMAA and low latency are fixed whatever the hardware. Texture filtering and texture
  // detail share one level.
  c[cs2::video_field("vsync")] = 0;
  c[cs2::video_field("shader_quality")] = level(base);
  c[cs2::video_field("texture_filter_quality")] = level(texture);
  c[cs2::video_field("msaa_samples")] = level(msaa);
  c[cs2::video_field("cmaa_enable")] = false;
  c[cs2::video_field("shadow_quality")] = level(shadow);
  c[cs2::video_field("texture_detail")] = level(texture);
  c[cs2::video_field("particle_detail")] = level(particle);
  c[cs2::video_field("ao_detail")] = level(ao);
  c[cs2::video_field("low_latency")] = 0;
  return r;
}

}  // namespace halvex::hardware
