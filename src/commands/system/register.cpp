#include "lib/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_system_commands(Registry&) {}

}  // namespace halvex
