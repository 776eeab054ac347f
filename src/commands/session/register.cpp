#include "lib/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_session_commands(Registry&) {}

}  // namespace halvex
