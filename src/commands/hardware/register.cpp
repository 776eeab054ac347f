#include "lib/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_hardware_commands(Registry&) {}

}  // namespace halvex
