#pragma once
// Whether Steam is running. Steam rewrites localconfig.vdf when it exits, so launch options saved
// while it runs are lost; the Settings page asks before saving and shows the warning.
#include <optional>
#include <string>

#include "lib/context.h"
#include "lib/json.h"

namespace halvex::cs2 {

struct SteamRunning {
  bool running = false;
  std::optional<std::string> warning_en, warning_ru;  // null when Steam is not running
  Json to_json() const;
};

SteamRunning check_steam_running(Context& ctx);

}  // namespace halvex::cs2
