/*
 * Exposes the pro-settings fetch as the command fetch_prosettings_player, taking a required url
 * argument and answering the fetched settings as JSON.
 */
#include "commands/prosettings/pro_player.h"
#include "commands/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_prosettings_commands(Registry& r) {
  r.add("fetch_prosettings_player", [](Context& c, const Args& a) {
    auto url = a.required<std::string>("url");
    return to_json_result(prosettings::fetch_prosettings_player(c, url));
  });
}

}  // namespace halvex
