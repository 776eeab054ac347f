#pragma once
// The pieces of the linux platform, each in its own file.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/optional_services.h"
#include "platform/platform.h"

namespace halvex::platform::linux_impl {

// Processor, memory and process figures from /proc and /sys.
std::unique_ptr<SystemMonitor> make_system_monitor();

// The WMI queries the commands send, answered from Linux sources. Each area lists its own.
struct WmiQuery {
  std::string_view ns;   // compared ASCII case-insensitively
  std::string_view wql;  // exactly as the commands send it
  Result<std::vector<WmiRow>> (*answer)();
};
std::vector<WmiQuery> monitor_wmi_queries();   // live statistics
std::vector<WmiQuery> hardware_wmi_queries();  // hardware analysis
Result<std::unique_ptr<WmiConnection>> wmi_connect(std::string_view ns);

// Read-only view of the registry: Steam's install path and Steam's own registry.vdf.
class SteamRegistryView;
std::expected<std::unique_ptr<RegKey>, OsError> registry_open(Hive hive, std::string_view path, RegAccess access,
                                                              const std::optional<std::string>& home);
OsError registry_unavailable();

// The distribution from os-release (/etc, else /usr/lib) and the kernel from uname.
OsIdentity os_identity();
// The fields of an os-release text, quotes and escapes removed.
std::map<std::string, std::string> parse_os_release(std::string_view text);
OsIdentity identity_from(const std::map<std::string, std::string>& fields, std::string kernel, std::string arch);

}  // namespace halvex::platform::linux_impl
