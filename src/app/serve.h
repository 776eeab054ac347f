#pragma once
#include "platform/platform.h"

namespace halvex {
// Serves the interface and the commands over loopback HTTP until interrupted.
int run_serve(platform::Platform& p, int port);
}  // namespace halvex
