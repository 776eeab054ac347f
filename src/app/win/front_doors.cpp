// The Windows build's front doors: the command line and batch work; the window and serve mode
// need the web view and HTTP server ports, which this build does not have yet.
#include <iostream>

#include "app/desktop.h"
#include "app/serve.h"

namespace halvex {

int run_serve(platform::Platform&, int) {
  std::cerr << "halvex: serve mode is not available in the Windows build yet; use `halvex call` or `halvex batch`\n";
  return 2;
}

int run_desktop(platform::Platform&, int, char**) {
  std::cerr
      << "halvex: the desktop window is not available in the Windows build yet; use `halvex call` or `halvex batch`\n";
  return 2;
}

}  // namespace halvex
