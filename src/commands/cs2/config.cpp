/*
 * Reads the game's config files into one RawMap and lifts the crosshair, video and HUD settings
 * and the binds out of it. Each reader walks the text line by line without building a list and
 * adds pairs with set_lower, so a file read later replaces an earlier file's value for the same
 * key. RawMap keeps its texts in arena chunks and finds entries through an open-addressing table
 * of slot numbers. to_json appends into ordered JSON objects without searching, since the keys are
 * already unique.
 */
#include "commands/cs2/config.h"

#include <algorithm>
#include <cstring>

#include "lib/text.h"
#include "lib/vdf.h"
#include "lib/text.h"
#include "lib/vdf_scan.h"
#include "lib/files.h"

namespace halvex::cs2 {

namespace {

// Calls fn on every line (line feed separated, carriage return before it dropped) without
// building a list: the readers see files of tens of thousands of lines.
template <class Fn>
void for_each_line(std::string_view text, Fn&& fn) {
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(start, end - start);
    // A CRLF line loses its carriage return. A trailing line feed yields no empty last line, since
    // the loop ends once start reaches the size.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    fn(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

// The whole file as text, or nothing when it is missing or unreadable. One bad byte does not
// discard a file (real ones carry Latin-1 names, byte-order marks, UTF-16): it is read lossily.
std::optional<std::string> read_text_file(const fs::path& p) {
  auto bytes = read_file(p);
  if (!bytes) return std::nullopt;
  return text::decode_for_reading(*bytes).text;
}

// Calls fn on each command of a console line: ";" separates commands outside quotes, as in the
// game's console.
template <class Fn>
void for_each_command(std::string_view line, Fn&& fn) {
  bool quoted = false;
  size_t start = 0;
  // A quote toggles quoting, so in `say "a;b"; x` the first ';' is kept and the second splits the
  // line into `say "a;b"` and ` x`.
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ';' && !quoted) fn(line.substr(start, i - start)), start = i + 1;
  }
  // The remainder is always passed on, even when it is empty after a trailing ';', so a line
  // without ';' gives exactly one call.
  fn(line.substr(start));
}

// Appends a key known to be new: ordered_json's own insert searches the object linearly, which is
// quadratic for a raw map of tens of thousands of keys.
void append_unique(Json& obj, std::string_view key, std::string_view value) {
  // The caller must pass a key not already in obj: emplacing on the map's underlying vector adds
  // the pair at the end without searching.
  auto& members = obj.get_ref<Json::object_t&>();
  using Base = std::vector<Json::object_t::value_type, Json::object_t::allocator_type>;
  static_cast<Base&>(members).emplace_back(std::string(key), Json(std::string(value)));
}

}  // namespace

std::string_view RawMap::store(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > chunk_left_) {
    // A text too big for the rest of the chunk starts a new chunk of 64 KiB, or of its own size
    // when larger. Chunks never move, so views handed out earlier stay valid.
    size_t size = std::max<size_t>(text.size(), 64 * 1024);
    chunks_.push_back(std::make_unique<char[]>(size));
    chunk_at_ = chunks_.back().get();
    chunk_left_ = size;
  }
  std::memcpy(chunk_at_, text.data(), text.size());
  std::string_view out(chunk_at_, text.size());
  chunk_at_ += text.size();
  chunk_left_ -= text.size();
  return out;
}

void RawMap::grow() {
  // The first growth makes 1024 slots and later ones double, so & (size - 1) picks a slot. Entries
  // are re-placed from their stored hashes with linear probing.
  size_t size = slots_.empty() ? 1024 : slots_.size() * 2;
  slots_.assign(size, 0);
  for (size_t i = 0; i < entries_.size(); ++i) {
    size_t at = hashes_[i] & (size - 1);
    while (slots_[at]) at = (at + 1) & (size - 1);
    slots_[at] = static_cast<uint32_t>(i + 1);
  }
}

void RawMap::set_lower(std::string_view prefix, std::string_view key, std::string_view value) {
  // The lower-cased key is built in the reused scratch_ buffer and copied into the arena only when
  // it is new.
  scratch_.assign(prefix);
  text::append_lower(scratch_, key);
  std::string_view k = scratch_;
  // Growing before probing keeps the table at most half full, so a probe always reaches a free
  // slot. The first call makes 1024 slots, and at 512 entries (513 * 2 = 1026 > 1024) the table
  // doubles to 2048.
  if ((entries_.size() + 1) * 2 > slots_.size()) grow();
  size_t h = std::hash<std::string_view>{}(k);
  size_t mask = slots_.size() - 1;
  size_t at = h & mask;
  while (uint32_t s = slots_[at]) {
    Entry& e = entries_[s - 1];
    if (hashes_[s - 1] == h && e.key == k) {
      // An equal value keeps its view; a changed one is copied again, and the old text stays in
      // the arena.
      if (e.value != value) e.value = store(value);
      return;
    }
    at = (at + 1) & mask;
  }
  slots_[at] = static_cast<uint32_t>(entries_.size() + 1);
  entries_.push_back({store(k), store(value)});
  hashes_.push_back(h);
}

std::optional<std::string_view> RawMap::find(std::string_view key) const {
  // Keys match exactly, so callers pass the lower-cased, prefixed form that the map stores.
  if (slots_.empty()) return std::nullopt;
  size_t h = std::hash<std::string_view>{}(key);
  size_t mask = slots_.size() - 1;
  for (size_t at = h & mask; uint32_t s = slots_[at]; at = (at + 1) & mask)
    if (hashes_[s - 1] == h && entries_[s - 1].key == key) return entries_[s - 1].value;
  return std::nullopt;
}

void read_command_file(std::string_view text, RawMap& out) {
  vdf::TokenScan scan;
  for_each_line(text, [&](std::string_view line) {
    auto t = text::trim_line(line);
    if (t.empty() || (t.size() >= 2 && t.starts_with("//"))) return;
    // A comment anywhere ends the line, quotes or not.
    if (auto c = t.find("//"); c != std::string_view::npos) t = text::trim_line(t.substr(0, c));
    for_each_command(t, [&](std::string_view command) {
      const auto& tokens = scan.scan(text::trim_line(command));
      // One token is a bare setting stored as "1". Two tokens give a key and a value, e.g.
      // `sensitivity 2.5` gives sensitivity = 2.5. Three tokens starting with bind, in any case,
      // give bind_<key>; other counts are dropped.
      if (tokens.size() == 1) out.set_lower("", tokens[0], "1");
      else if (tokens.size() == 2) out.set_lower("", tokens[0], tokens[1]);
      else if (tokens.size() == 3 && text::iequals(tokens[0], "bind")) out.set_lower("bind_", tokens[1], tokens[2]);
    });
  });
}

void read_vcfg(std::string_view text, RawMap& out) {
  int depth = 0;
  bool in_section = false, bindings = false;
  vdf::TokenScan scan;
  for_each_line(text, [&](std::string_view line) {
    auto t = text::trim_line(line);
    switch (vdf::classify(t)) {
      case vdf::LineKind::Open: ++depth; return;
      case vdf::LineKind::Close:
        // Closing a section's own block ends the section, so pairs in a later block need a new
        // name first.
        if (depth == 2) in_section = false;
        --depth;
        return;
      case vdf::LineKind::Tokens: break;
      default: return;
    }
    const auto& tokens = scan.scan(t);
    if (tokens.size() == 1 && depth == 1) {
      in_section = true;
      // A section named bindings, in any case, routes its pairs to bind_ keys; every other
      // section's pairs are stored under their own names.
      bindings = text::to_lower(tokens[0]) == "bindings";
    } else if (tokens.size() == 2 && depth == 2 && in_section) {
      if (!bindings) out.set_lower("", tokens[0], tokens[1]);
      else if (tokens[1] != "<unbound>") out.set_lower("bind_", tokens[0], tokens[1]);
    }
  });
}

RawMap read_vcfg(std::string_view text) {
  RawMap m;
  read_vcfg(text, m);
  return m;
}

void read_video_file(std::string_view text, RawMap& out) {
  int depth = 0;
  vdf::TokenScan scan;
  for_each_line(text, [&](std::string_view line) {
    auto t = text::trim_line(line);
    switch (vdf::classify(t)) {
      case vdf::LineKind::Open: ++depth; return;
      case vdf::LineKind::Close: --depth; return;
      case vdf::LineKind::Tokens: break;
      default: return;
    }
    // Only pairs directly inside the outermost block count; deeper blocks are skipped.
    if (depth != 1) return;
    const auto& tokens = scan.scan(t);
    if (tokens.size() == 2) out.set_lower("", tokens[0], tokens[1]);
  });
}

Cs2Config read_current_config(const std::optional<std::string>& cfg_path,
                              const std::optional<std::string>& userdata_cfg_path) {
  Cs2Config c;
  RawMap& raw = c.raw;
  auto source = [&](const fs::path& p, void (*reader)(std::string_view, RawMap&)) {
    if (auto text = read_text_file(p)) reader(*text, raw);
  };
  if (cfg_path) {
    fs::path d = path_from_utf8(*cfg_path);
    // autoexec.cfg is read after config.cfg, so its value wins any key both files set; the
    // userdata files below then win over both.
    source(d / "config.cfg", read_command_file);
    source(d / "autoexec.cfg", read_command_file);
  }
  if (userdata_cfg_path) {
    fs::path d = path_from_utf8(*userdata_cfg_path);
    source(d / "cs2_user_convars_0_slot0.vcfg", read_vcfg);
    source(d / "cs2_user_keys_0_slot0.vcfg", read_vcfg);
    source(d / "cs2_video.txt", read_video_file);
  }

  auto get = [&](std::string_view key) -> Opt {
    if (auto v = raw.find(key)) return std::string(*v);
    return std::nullopt;
  };
  auto& x = c.crosshair;
  x.style = get("cl_crosshairstyle");
  x.size = get("cl_crosshairsize");
  x.gap = get("cl_crosshairgap");
  x.thickness = get("cl_crosshairthickness");
  x.dot = get("cl_crosshairdot");
  x.color = get("cl_crosshaircolor");
  x.alpha = get("cl_crosshairalpha");
  x.outline = get("cl_crosshair_drawoutline");
  x.outline_thickness = get("cl_crosshair_outlinethickness");
  x.t_style = get("cl_crosshair_t");
  x.use_alpha = get("cl_crosshairusealpha");

  // Each video value is looked up by its field's file_key and stored at the same index as in
  // kVideoFields.
  for (size_t i = 0; i < kVideoFieldCount; ++i) c.video.values[i] = get(kVideoFields[i].file_key);

  auto& h = c.hud;
  h.color = get("cl_hud_color");
  h.scale = get("hud_scaling");
  h.safezone_x = get("safezonex");
  h.safezone_y = get("safezoney");
  h.radar_scale = get("cl_radar_scale");
  h.radar_rotate = get("cl_radar_rotate");

  // Binds follow the map's first-seen order with the five characters of bind_ cut off, so
  // bind_mouse1 becomes mouse1.
  for (const auto& [k, val] : raw)
    if (k.starts_with("bind_")) c.binds.emplace_back(k.substr(5), val);
  return c;
}

Json CrosshairSettings::to_json() const {
  return Json{{"style", opt_json(style)},
              {"size", opt_json(size)},
              {"gap", opt_json(gap)},
              {"thickness", opt_json(thickness)},
              {"dot", opt_json(dot)},
              {"color", opt_json(color)},
              {"alpha", opt_json(alpha)},
              {"outline", opt_json(outline)},
              {"outline_thickness", opt_json(outline_thickness)},
              {"t_style", opt_json(t_style)},
              {"use_alpha", opt_json(use_alpha)},
              {"share_code", opt_json(share_code)}};
}

Json VideoSettings::to_json() const {
  Json j = Json::object();
  for (size_t i = 0; i < kVideoFieldCount; ++i) j[std::string(kVideoFields[i].name)] = opt_json(values[i]);
  return j;
}

Json HudSettings::to_json() const {
  return Json{{"color", opt_json(color)},
              {"scale", opt_json(scale)},
              {"safezone_x", opt_json(safezone_x)},
              {"safezone_y", opt_json(safezone_y)},
              {"radar_scale", opt_json(radar_scale)},
              {"radar_rotate", opt_json(radar_rotate)}};
}

Json Cs2Config::to_json() const {
  Json j = Json::object();
  j["crosshair"] = crosshair.to_json();
  Json b = Json::object();
  // Map keys are unique and each bind has the same prefix removed, so the bind keys are unique
  // too, as append_unique needs.
  for (const auto& [k, v] : binds) append_unique(b, k, v);
  j["binds"] = std::move(b);
  j["video"] = video.to_json();
  j["hud"] = hud.to_json();
  Json r = Json::object();
  for (const auto& [k, v] : raw) append_unique(r, k, v);
  j["raw"] = std::move(r);
  return j;
}

}  // namespace halvex::cs2
