#include "lib/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_optimizer_commands(Registry&) {}

}  // namespace halvex
