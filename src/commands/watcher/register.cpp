#include "lib/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_watcher_commands(Registry&) {}

}  // namespace halvex
