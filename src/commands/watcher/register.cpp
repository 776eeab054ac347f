/*
 * Registers the start and stop watcher commands; start needs both the cfgPath and userdataCfgPath
 * keys, and each void result becomes JSON null or an error.
 */
#include "commands/watcher/watcher.h"
#include "commands/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_watcher_commands(Registry& r) {
  r.add("start_cs2_watcher", [](Context& c, const Args& a) {
    auto cfg = a.required<std::string>("cfgPath");
    auto userdata = a.required<std::string>("userdataCfgPath");
    return to_json_result(watcher::start_cs2_watcher(c, cfg, userdata));
  });
  r.add("stop_cs2_watcher", [](Context& c, const Args&) { return to_json_result(watcher::stop_cs2_watcher(c)); });
}

}  // namespace halvex
