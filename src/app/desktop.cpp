#include "app/desktop.h"

#include <iostream>

#include "lib/cli.h"

namespace halvex {
int run_desktop(platform::Platform&, int, char**) {
  std::cerr << "halvex: the desktop window is not part of this build yet; use `halvex call`, `halvex batch`.\n\n"
            << usage_text();
  return 2;
}
}  // namespace halvex
