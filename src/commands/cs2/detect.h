#pragma once
// Where the game, its config folder and the player's Steam profiles are.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lib/context.h"
#include "lib/json.h"
#include "lib/result.h"

namespace halvex::cs2 {

namespace fs = std::filesystem;

struct SteamProfile {
  std::string steam_id;
  std::string userdata_cfg_path;
  std::optional<uint64_t> last_modified_unix;
  Json to_json() const;
};

struct Cs2Detection {
  bool found = false;
  std::optional<std::string> install_path;
  std::optional<std::string> cfg_path;
  std::optional<std::string> userdata_cfg_path;
  std::optional<std::string> steam_id;
  std::vector<SteamProfile> steam_profiles;
  Json to_json() const;
};

Result<Cs2Detection> detect_cs2(Context& ctx, const std::optional<std::string>& override_path);
std::vector<SteamProfile> list_steam_profiles(const fs::path& steam_root);
std::optional<fs::path> find_steam_root(const fs::path& folder);
// Library paths of a libraryfolders.vdf text, in file order.
std::vector<std::string> library_paths(std::string_view vdf_text);
// The Steam root from the registry: HKCU Software\Valve\Steam SteamPath, else InstallPath of
// HKLM\SOFTWARE[\WOW6432Node]\Valve\Steam.
std::optional<fs::path> registry_steam_root(Context& ctx);

}  // namespace halvex::cs2
