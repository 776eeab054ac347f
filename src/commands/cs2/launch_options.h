#pragma once
// The game's launch options in Steam's localconfig.vdf, and Steam Cloud's switch for the game.
#include <optional>
#include <string>

#include "lib/context.h"
#include "lib/result.h"

namespace halvex::cs2 {

// The launch options of application 730 in a localconfig.vdf text, as tokenized.
std::optional<std::string> launch_options_in(std::string_view vdf_text);

// The text with the launch-options line set, or none when the file has no place for one.
std::optional<std::string> with_launch_options(std::string_view vdf_text, std::string_view options);

Result<std::optional<std::string>> get_cs2_launch_options(Context& ctx, const std::string& steam_path,
                                                          const std::string& steam_id);
Result<void> set_cs2_launch_options(Context& ctx, const std::string& steam_path, const std::string& steam_id,
                                    const std::string& options);
bool check_steam_cloud_sync(Context& ctx);

}  // namespace halvex::cs2
