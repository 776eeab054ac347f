#pragma once
#include "platform/platform.h"

namespace halvex {
// Opens the desktop window and runs its event loop; without a display, explains `serve`.
int run_desktop(platform::Platform& p, int argc, char** argv);
}  // namespace halvex
