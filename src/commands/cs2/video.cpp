#include "commands/cs2/video.h"

#include "lib/text.h"
#include "lib/vdf.h"
#include "lib/text.h"
#include "lib/files.h"

namespace halvex::cs2 {

VideoConfigInput VideoConfigInput::from_json(const Json& j) {
  expect_object(j, "struct VideoConfigInput");
  VideoConfigInput c;
  c.resolution_width = field<std::optional<uint32_t>>(j, "resolution_width");
  c.resolution_height = field<std::optional<uint32_t>>(j, "resolution_height");
  c.refresh_rate = field<std::optional<uint32_t>>(j, "refresh_rate");
  c.display_mode = field<std::optional<uint32_t>>(j, "display_mode");
  c.aspect_ratio_mode = field<std::optional<uint32_t>>(j, "aspect_ratio_mode");
  c.vsync = field<std::optional<uint32_t>>(j, "vsync");
  c.shader_quality = field<std::optional<uint32_t>>(j, "shader_quality");
  c.texture_filter_quality = field<std::optional<uint32_t>>(j, "texture_filter_quality");
  c.msaa_samples = field<std::optional<uint32_t>>(j, "msaa_samples");
  c.cmaa_enable = field<std::optional<bool>>(j, "cmaa_enable");
  c.shadow_quality = field<std::optional<uint32_t>>(j, "shadow_quality");
  c.texture_detail = field<std::optional<uint32_t>>(j, "texture_detail");
  c.particle_detail = field<std::optional<uint32_t>>(j, "particle_detail");
  c.ao_detail = field<std::optional<uint32_t>>(j, "ao_detail");
  c.fsr_detail = field<std::optional<int32_t>>(j, "fsr_detail");
  c.low_latency = field<std::optional<uint32_t>>(j, "low_latency");
  c.cpu_level = field<std::optional<uint32_t>>(j, "cpu_level");
  c.gpu_level = field<std::optional<uint32_t>>(j, "gpu_level");
  c.gpu_mem_level = field<std::optional<uint32_t>>(j, "gpu_mem_level");
  c.high_dpi = field<std::optional<bool>>(j, "high_dpi");
  return c;
}

Json VideoConfigInput::to_json() const {
  return Json{{"resolution_width", opt_json(resolution_width)},
              {"resolution_height", opt_json(resolution_height)},
              {"refresh_rate", opt_json(refresh_rate)},
              {"display_mode", opt_json(display_mode)},
              {"aspect_ratio_mode", opt_json(aspect_ratio_mode)},
              {"vsync", opt_json(vsync)},
              {"shader_quality", opt_json(shader_quality)},
              {"texture_filter_quality", opt_json(texture_filter_quality)},
              {"msaa_samples", opt_json(msaa_samples)},
              {"cmaa_enable", opt_json(cmaa_enable)},
              {"shadow_quality", opt_json(shadow_quality)},
              {"texture_detail", opt_json(texture_detail)},
              {"particle_detail", opt_json(particle_detail)},
              {"ao_detail", opt_json(ao_detail)},
              {"fsr_detail", opt_json(fsr_detail)},
              {"low_latency", opt_json(low_latency)},
              {"cpu_level", opt_json(cpu_level)},
              {"gpu_level", opt_json(gpu_level)},
              {"gpu_mem_level", opt_json(gpu_mem_level)},
              {"high_dpi", opt_json(high_dpi)}};
}

void set_video_entry(VideoEntries& entries, std::string_view key, std::string_view value) {
  for (auto& [k, v] : entries) {
    if (text::iequals(k, key)) {
      v.assign(value);
      return;
    }
  }
  entries.emplace_back(std::string(key), std::string(value));
}

VideoEntries video_entries(std::string_view text) {
  VideoEntries out;
  int depth = 0;
  for (auto line : text::split_lines(text)) {
    auto t = text::trim(line);
    switch (vdf::classify(t)) {
      case vdf::LineKind::Open: ++depth; continue;
      case vdf::LineKind::Close: --depth; continue;
      case vdf::LineKind::Tokens: break;
      default: continue;
    }
    if (depth != 1) continue;
    auto tokens = vdf::tokenize_kv_line(t);
    if (tokens.size() == 2) out.emplace_back(std::move(tokens[0]), std::move(tokens[1]));
  }
  return out;
}

std::string video_file_text(const VideoEntries& entries) {
  std::string s = "\"video.cfg\"\n{\n";
  for (const auto& [k, v] : entries) {
    s += "\t\"";
    s += k;
    s += "\"\t\t\"";
    s += v;
    s += "\"\n";
  }
  s += "}";
  return s;
}

Result<std::string> write_video_config(Context&, const std::string& userdata_cfg_path, const VideoConfigInput& c) {
  fs::path d = path_from_utf8(userdata_cfg_path);
  std::error_code ec;
  if (!fs::exists(d, ec)) {
    fs::create_directories(d, ec);
    if (ec) return fail("Cannot create dir: " + os_message(ec));
  }
  fs::path f = d / "cs2_video.txt";
  VideoEntries entries;
  if (fs::exists(f, ec)) {
    auto bytes = read_file(f);
    if (bytes && text::valid_utf8(*bytes)) entries = video_entries(*bytes);
    // The previous file is kept beside it; a failed copy is not reported.
    fs::path bak = d / "cs2_video.txt.bak";
    if (bytes) (void)write_file_atomic(bak, *bytes);
    else fs::copy_file(f, bak, fs::copy_options::overwrite_existing, ec);
  } else {
    entries = {{"Version", "16"}, {"AutoConfig", "2"}};
  }

  auto num = [](auto v) { return std::to_string(v); };
  auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  if (c.resolution_width) set_video_entry(entries, "setting.defaultres", num(*c.resolution_width));
  if (c.resolution_height) set_video_entry(entries, "setting.defaultresheight", num(*c.resolution_height));
  if (c.refresh_rate) {
    set_video_entry(entries, "setting.refreshrate_numerator", num(*c.refresh_rate));
    set_video_entry(entries, "setting.refreshrate_denominator", "1");
  }
  if (c.display_mode) {
    uint32_t m = *c.display_mode;
    set_video_entry(entries, "setting.fullscreen", m == 1 || m == 2 ? "1" : "0");
    set_video_entry(entries, "setting.nowindowborder", m == 2 ? "1" : "0");
  }
  if (c.aspect_ratio_mode) set_video_entry(entries, "setting.aspectratiomode", num(*c.aspect_ratio_mode));
  if (c.vsync) set_video_entry(entries, "setting.mat_vsync", num(*c.vsync));
  if (c.shader_quality) set_video_entry(entries, "setting.shaderquality", num(*c.shader_quality));
  if (c.texture_filter_quality)
    set_video_entry(entries, "setting.r_texturefilteringquality", num(*c.texture_filter_quality));
  if (c.msaa_samples) set_video_entry(entries, "setting.msaa_samples", num(*c.msaa_samples));
  if (c.cmaa_enable) set_video_entry(entries, "setting.r_csgo_cmaa_enable", flag(*c.cmaa_enable));
  if (c.shadow_quality) {
    set_video_entry(entries, "setting.videocfg_shadow_quality", num(*c.shadow_quality));
    set_video_entry(entries, "setting.videocfg_dynamic_shadows", num(*c.shadow_quality));
  }
  if (c.texture_detail) set_video_entry(entries, "setting.videocfg_texture_detail", num(*c.texture_detail));
  if (c.particle_detail) set_video_entry(entries, "setting.videocfg_particle_detail", num(*c.particle_detail));
  if (c.ao_detail) set_video_entry(entries, "setting.videocfg_ao_detail", num(*c.ao_detail));
  if (c.fsr_detail) set_video_entry(entries, "setting.videocfg_fsr_detail", num(*c.fsr_detail));
  if (c.low_latency) set_video_entry(entries, "setting.r_low_latency", num(*c.low_latency));
  if (c.cpu_level) set_video_entry(entries, "setting.cpu_level", num(*c.cpu_level));
  if (c.gpu_level) set_video_entry(entries, "setting.gpu_level", num(*c.gpu_level));
  if (c.gpu_mem_level) set_video_entry(entries, "setting.gpu_mem_level", num(*c.gpu_mem_level));
  if (c.high_dpi) set_video_entry(entries, "setting.high_dpi", flag(*c.high_dpi));

  if (auto w = write_file_atomic(f, video_file_text(entries)); !w) return fail("Write failed: " + w.error());
  return path_text(f);
}

}  // namespace halvex::cs2
