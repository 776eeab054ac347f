#include "lib/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_prosettings_commands(Registry&) {}

}  // namespace halvex
