/*
 * Chooses the platform implementation from a choice string. The choice is either a simulated
 * machine loaded from a file, or the host's own platform, which the build fixes as Windows or
 * Linux.
 */
#include "platform/platform.h"
#include "platform/sim/sim_platform.h"
#include "lib/files.h"

#ifdef _WIN32
#include "platform/windows/windows_platform.h"
#else
#include "platform/linux/linux_platform.h"
#endif

namespace halvex::platform {

Result<std::unique_ptr<Platform>> make_platform(std::string_view choice) {
  if (choice.starts_with("sim:")) {
    // Strips the four-character sim: prefix and converts the rest from UTF-8 into the file's path.
    auto sim = SimPlatform::from_file(halvex::path_from_utf8(choice.substr(4)));
    if (!sim) return fail(sim.error());
    return std::unique_ptr<Platform>(std::move(*sim));
  }
#ifdef _WIN32
  // An empty choice means the platform this build was made for.
  if (choice.empty() || choice == "windows") return std::unique_ptr<Platform>(new WindowsPlatform());
  if (choice == "linux") return fail("the linux platform is not available in a Windows build");
#else
  if (choice.empty() || choice == "linux") return std::unique_ptr<Platform>(new LinuxPlatform());
  if (choice == "windows") return fail("the windows platform is not available in a Linux build; use linux or sim:FILE");
#endif
  return fail("unknown platform \"" + std::string(choice) + "\": expected windows, linux or sim:FILE");
}

}  // namespace halvex::platform
