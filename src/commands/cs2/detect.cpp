#include "commands/cs2/detect.h"

#include <algorithm>
#include <chrono>

#include "lib/text.h"
#include "lib/vdf.h"
#include "lib/files.h"

namespace halvex::cs2 {

namespace {

constexpr const char* kGameDir = "Counter-Strike Global Offensive";
constexpr const char* kProfileFiles[] = {"cs2_user_convars_0_slot0.vcfg", "cs2_user_keys_0_slot0.vcfg",
                                         "cs2_video.txt"};

bool entry_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec)) && !ec;
}
bool is_dir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

fs::path cfg_of(const fs::path& install) { return install / "game" / "csgo" / "cfg"; }

bool is_library_number(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s.size() > 10) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v <= 0xFFFFFFFFull;
}

std::optional<uint64_t> write_time_secs(const fs::path& p) {
  std::error_code ec;
  auto t = fs::last_write_time(p, ec);
  if (ec) return std::nullopt;
  auto sys = std::chrono::file_clock::to_sys(t);
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
  if (sys.time_since_epoch().count() < 0) return std::nullopt;
  return static_cast<uint64_t>(secs);
}

bool ends_with_dirs(const fs::path& p, std::initializer_list<const char*> tail) {
  std::vector<std::string> parts;
  for (const auto& c : p.lexically_normal()) {
    auto s = path_text(c);
    if (!s.empty() && s != "/" && s != "\\") parts.push_back(s);
  }
  if (parts.size() < tail.size()) return false;
  size_t i = parts.size() - tail.size();
  for (const char* t : tail)
    if (!text::iequals(parts[i++], t)) return false;
  return true;
}

// The folder the user picked → the game folder. The usual pick is the game folder itself (the
// executable lies under game/bin/win64 or game/bin/linuxsteamrt64); a pick of the executable's own
// folder is taken back to the game folder so the config folder is found; a folder that simply
// holds cs2.exe is accepted as it stands.
std::optional<fs::path> game_folder_of(const fs::path& picked) {
  if (entry_exists(picked / "game" / "bin" / "win64" / "cs2.exe") ||
      entry_exists(picked / "game" / "bin" / "linuxsteamrt64" / "cs2"))
    return picked;
  bool win_bin = entry_exists(picked / "cs2.exe");
  bool linux_bin = entry_exists(picked / "cs2") && ends_with_dirs(picked, {"game", "bin", "linuxsteamrt64"});
  if (!win_bin && !linux_bin) return std::nullopt;
  fs::path norm = picked.lexically_normal();
  if (norm.has_filename() == false) norm = norm.parent_path();
  if (ends_with_dirs(norm, {"game", "bin", "win64"}) || ends_with_dirs(norm, {"game", "bin", "linuxsteamrt64"}))
    return norm.parent_path().parent_path().parent_path();
  return picked;
}

// libraryfolders.vdf as text, and whether it was decoded without loss. Steam
// writes UTF-8; an older file may be in the system's legacy code page (decoded where there is one)
// or UTF-16. Otherwise the bytes stay as they are, and a path that is not UTF-8 cannot be used.
std::pair<std::string, bool> library_file_text(const std::string& bytes) {
  if (text::has_utf16_bom(bytes)) {
    auto d = text::decode_for_reading(bytes);
    return {std::move(d.text), !d.lossy};
  }
  std::string_view body = std::string_view(bytes).substr(text::utf8_bom_size(bytes));
  if (text::valid_utf8(body)) return {std::string(body), true};
  if (auto ansi = text::decode_ansi(body)) return {std::move(*ansi), true};
  return {std::string(body), true};
}

void fill_profiles(Cs2Detection& d, const std::optional<fs::path>& root) {
  if (!root) return;
  d.steam_profiles = list_steam_profiles(*root);
  if (!d.steam_profiles.empty()) {
    d.steam_id = d.steam_profiles.front().steam_id;
    d.userdata_cfg_path = d.steam_profiles.front().userdata_cfg_path;
  }
}

}  // namespace

Json SteamProfile::to_json() const {
  Json j;
  j["steam_id"] = steam_id;
  j["userdata_cfg_path"] = userdata_cfg_path;
  j["last_modified_unix"] = opt_json(last_modified_unix);
  return j;
}

Json Cs2Detection::to_json() const {
  Json j;
  j["found"] = found;
  j["install_path"] = opt_json(install_path);
  j["cfg_path"] = opt_json(cfg_path);
  j["userdata_cfg_path"] = opt_json(userdata_cfg_path);
  j["steam_id"] = opt_json(steam_id);
  j["steam_profiles"] = Json::array();
  for (const auto& p : steam_profiles) j["steam_profiles"].push_back(p.to_json());
  return j;
}

std::vector<std::string> library_paths(std::string_view text) {
  std::vector<std::string> out;
  vdf::walk(text, [&](const std::vector<std::string>& path, const std::string& key, const std::string& value) {
    // The old form lists "N" "path" pairs directly; the current one has a block per library.
    if (path.size() == 1 && is_library_number(key)) out.push_back(value);
    else if (path.size() == 2 && is_library_number(path[1]) && text::iequals(key, "path")) out.push_back(value);
  });
  return out;
}

std::vector<SteamProfile> list_steam_profiles(const fs::path& root) {
  std::vector<SteamProfile> out;
  std::error_code ec;
  fs::directory_iterator it(root / "userdata", ec), end;
  if (ec) return out;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    fs::path c = it->path() / "730" / "local" / "cfg";
    if (!entry_exists(c)) continue;
    SteamProfile p;
    p.steam_id = path_text(it->path().filename());
    p.userdata_cfg_path = path_text(c);
    for (const char* f : kProfileFiles) {
      if (!entry_exists(c / f)) continue;
      if (auto t = write_time_secs(c / f)) p.last_modified_unix = std::max(p.last_modified_unix.value_or(0), *t);
    }
    out.push_back(std::move(p));
  }
  std::stable_sort(out.begin(), out.end(), [](const SteamProfile& a, const SteamProfile& b) {
    if (a.last_modified_unix.has_value() != b.last_modified_unix.has_value()) return a.last_modified_unix.has_value();
    if (a.last_modified_unix && *a.last_modified_unix != *b.last_modified_unix)
      return *a.last_modified_unix > *b.last_modified_unix;
    return a.steam_id < b.steam_id;  // byte order
  });
  return out;
}

std::optional<fs::path> find_steam_root(const fs::path& folder) {
  fs::path d = folder;
  for (int round = 0; round < 6; ++round) {
    if (is_dir(d / "userdata")) return d;
    if (!d.has_relative_path() || d.parent_path() == d) return std::nullopt;
    fs::path p = d.parent_path();
    if (p.empty()) return std::nullopt;
    if (is_dir(p / "Steam" / "userdata")) return p / "Steam";
    d = p;
  }
  return std::nullopt;
}

std::optional<fs::path> registry_steam_root(Context& ctx) {
  // The running user's Steam (HKCU SteamPath, written on every Steam start) before the machine's
  // install record, which a 64-bit process finds only in the 32-bit view (WOW6432Node).
  struct Place {
    platform::Hive hive;
    const char* key;
    const char* value;
  };
  static constexpr Place kPlaces[] = {
      {platform::Hive::CurrentUser, "Software\\Valve\\Steam", "SteamPath"},
      {platform::Hive::LocalMachine, "SOFTWARE\\Valve\\Steam", "InstallPath"},
      {platform::Hive::LocalMachine, "SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath"}};
  for (const auto& place : kPlaces) {
    auto k = ctx.platform().reg_open(place.hive, place.key, platform::RegAccess::Read);
    if (!k) continue;
    auto v = (*k)->read(place.value);
    if (!v) continue;
    auto text = platform::reg_text(*v);
    if (!text || text->empty()) continue;
    // SteamPath is written with forward slashes.
    fs::path p = path_from_utf8(*text);
    p.make_preferred();
    if (entry_exists(p)) return p;
  }
  return std::nullopt;
}

Result<Cs2Detection> detect_cs2(Context& ctx, const std::optional<std::string>& override_path) {
  Cs2Detection d;
  if (override_path) {
    fs::path picked = path_from_utf8(*override_path);
    auto game = game_folder_of(picked);
    if (!game) return fail("cs2.exe не найден в указанной папке: " + *override_path);
    d.found = true;
    d.install_path = *game == picked ? *override_path : path_text(*game);
    d.cfg_path = path_text(cfg_of(*game));
    fill_profiles(d, find_steam_root(*game));
    return d;
  }

  auto root = registry_steam_root(ctx);
  if (!root) return d;
  std::optional<fs::path> game;
  if (entry_exists(*root / "steamapps" / "common" / kGameDir)) {
    game = *root / "steamapps" / "common" / kGameDir;
  } else if (auto vdf = read_file(*root / "steamapps" / "libraryfolders.vdf")) {
    auto [text, exact] = library_file_text(*vdf);
    for (const auto& lib : library_paths(text)) {
      const bool named = text::valid_utf8(lib);
      if (named && (exact || lib.find("\xEF\xBF\xBD") == std::string::npos)) {
        fs::path candidate = path_from_utf8(lib) / "steamapps" / "common" / kGameDir;
        if (entry_exists(candidate)) {
          game = candidate;
          break;
        }
        continue;
      }
      // A path that cannot be told as text would come back from the interface as a look-alike,
      // and later writes would create that folder: refuse where the game is, skip elsewhere.
      if (named || !entry_exists(fs::path(lib) / "steamapps" / "common" / kGameDir)) continue;
      return fail("Steam library path is not valid text and cannot be used: " + utf8_lossy(lib) +
                  ". Choose the game folder by hand from a library whose path is plain Unicode text.");
    }
  }
  if (game) {
    d.found = true;
    d.install_path = path_text(*game);
    d.cfg_path = path_text(cfg_of(*game));
  }
  fill_profiles(d, root);
  return d;
}

}  // namespace halvex::cs2
