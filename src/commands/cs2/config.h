#pragma once
// What the game currently has configured: the raw key/value map of its config files and the
// settings lifted out of it for the editors.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

#include "commands/cs2/video.h"
#include "lib/context.h"
#include "lib/json.h"
#include "lib/result.h"

namespace halvex::cs2 {

// Lower-cased keys → values as written; a later set replaces the value and keeps the first
// position, so the JSON lists keys in the order they were first seen. Texts live in an arena and
// the index is a flat table: a profile holds tens of thousands of keys.
class RawMap {
 public:
  struct Entry {
    std::string_view key;
    std::string_view value;
  };
  // Sets key (lower-cased here, after prefix) to value.
  void set_lower(std::string_view prefix, std::string_view key, std::string_view value);
  std::optional<std::string_view> find(std::string_view key) const;
  size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::string_view store(std::string_view text);
  void grow();

  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;  // entry index + 1, 0 = free; size a power of two
  std::vector<size_t> hashes_;   // per entry
  std::vector<std::unique_ptr<char[]>> chunks_;
  size_t chunk_left_ = 0;
  char* chunk_at_ = nullptr;
  std::string scratch_;
};

using Opt = std::optional<std::string>;

struct CrosshairSettings {
  Opt style, size, gap, thickness, dot, color, alpha, outline, outline_thickness, t_style, use_alpha, share_code;
  Json to_json() const;
};

// The video file's settings as they stand, indexed like kVideoFields.
struct VideoSettings {
  std::array<Opt, kVideoFieldCount> values;
  Json to_json() const;
};

struct HudSettings {
  Opt color, scale, safezone_x, safezone_y, radar_scale, radar_rotate;
  Json to_json() const;
};

struct Cs2Config {
  CrosshairSettings crosshair;
  std::vector<std::pair<std::string, std::string>> binds;  // raw order
  VideoSettings video;
  HudSettings hud;
  RawMap raw;
  Json to_json() const;
};

// The three readers; each adds what it finds to the map.
void read_command_file(std::string_view text, RawMap& out);  // config.cfg, autoexec.cfg
void read_vcfg(std::string_view text, RawMap& out);          // cs2_user_*.vcfg
void read_video_file(std::string_view text, RawMap& out);    // cs2_video.txt
RawMap read_vcfg(std::string_view text);

// Never fails: unreadable or missing sources are skipped.
Cs2Config read_current_config(const std::optional<std::string>& cfg_path,
                              const std::optional<std::string>& userdata_cfg_path);

}  // namespace halvex::cs2
