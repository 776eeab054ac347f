#include "lib/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_monitor_commands(Registry&) {}

}  // namespace halvex
