/*
 * Adds the "get_system_info" command, which answers with the gathered SystemInfo as JSON.
 */
#include "commands/system/system_info.h"
#include "commands/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_system_commands(Registry& r) {
  r.add("get_system_info", [](Context& c, const Args&) { return to_json_result(sysinfo::get_system_info(c)); });
}

}  // namespace halvex
