// The desktop window's own program (see front_door_programs.cpp): the same options as the command
// line, the window its only door. Only this program links the toolkit and the web engine.
#include <iostream>

#include "app/cli.h"
#include "app/desktop.h"

int main(int argc, char** argv) {
  using namespace halvex;
  auto opts = parse_cli(argc, argv);
  if (!opts) {
    std::cerr << "halvex: " << opts.error() << "\n\n" << usage_text();
    return 2;
  }
  auto platform = platform::make_platform(opts->platform);
  if (!platform) {
    std::cerr << "halvex: " << platform.error() << '\n';
    return 2;
  }
  return run_desktop(**platform, argc, argv);
}
