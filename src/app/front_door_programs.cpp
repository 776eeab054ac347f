// The command line's window door on Linux. The window (GTK, WebKitGTK and their hundred-odd
// libraries) is a program of its own beside this one, so that `halvex call`, `batch` and `serve`
// start without loading any of it. The door replaces this process with that program: same
// arguments, same process id.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/desktop.h"

namespace halvex {

int run_desktop(platform::Platform&, int argc, char** argv) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    std::cerr << "halvex: cannot find this program's own file: " << ec.message() << '\n';
    return 2;
  }
  std::string program = self.string() + "-window";  // halvex → halvex-window
  std::vector<char*> args(argv, argv + argc);
  if (args.empty()) args.push_back(nullptr);
  args[0] = program.data();
  args.push_back(nullptr);
  std::cout.flush();
  ::execv(program.c_str(), args.data());
  int err = errno;
  if (err == ENOENT) {
    std::cerr << "halvex: this build has no desktop window (WebKitGTK 6.0 was not found when it was built).\n"
                 "Run `halvex serve` and open the address it prints in a browser.\n";
    return 2;
  }
  std::cerr << "halvex: cannot start " << program << ": " << std::strerror(err) << '\n';
  return 2;
}

}  // namespace halvex
