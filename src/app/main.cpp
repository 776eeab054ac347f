// Process start: picks the front door and the platform.
#include <iostream>

#include "app/desktop.h"
#include "app/serve.h"
#include "app/cli.h"

int main(int argc, char** argv) {
  using namespace halvex;
  auto opts = parse_cli(argc, argv);
  if (!opts) {
    std::cerr << "halvex: " << opts.error() << "\n\n" << usage_text();
    return 2;
  }
  if (opts->help) {
    std::cout << usage_text();
    return 0;
  }
  if (opts->version) {
    std::cout << "halvex " << kVersion << '\n';
    return 0;
  }
  const auto& pos = opts->positional;
  std::string door = pos.empty() ? "" : pos[0];
  if (door == "commands") return run_commands(std::cout);

  auto platform = platform::make_platform(opts->platform);
  if (!platform) {
    std::cerr << "halvex: " << platform.error() << '\n';
    return 2;
  }
  auto& p = **platform;
  if (door == "call") {
    if (pos.size() < 2 || pos.size() > 3) {
      std::cerr << "halvex: usage: halvex call COMMAND [JSON]\n";
      return 2;
    }
    return run_call(p, pos[1], pos.size() == 3 ? pos[2] : "", std::cout, std::cerr);
  }
  if (door == "batch") return run_batch(p, std::cin, std::cout);
  if (door == "serve") return run_serve(p, opts->port.value_or(0));
  if (door.empty()) return run_desktop(p, argc, argv);
  std::cerr << "halvex: unknown command " << door << "\n\n" << usage_text();
  return 2;
}
