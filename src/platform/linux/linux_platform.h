#pragma once
#include "platform/host.h"
#include "platform/optional_services.h"

namespace halvex::platform {

// The platform on Linux: real figures from /proc and /sys, a read-only registry view of Steam,
// real processes, inotify and libcurl. What has no honest Linux answer fails with a clear text.
class LinuxPlatform final : public HostPlatform, public DescribesItself, public NvidiaLibrary {
 public:
  std::string name() const override { return "linux"; }
  bool tunes_windows() const override { return false; }
  Result<std::unique_ptr<WmiConnection>> wmi_connect(std::string_view ns) override;
  std::expected<std::unique_ptr<RegKey>, OsError> reg_open(Hive hive, std::string_view path, RegAccess access) override;
  std::expected<std::unique_ptr<RegKey>, OsError> reg_create(Hive hive, std::string_view path) override;
  std::unique_ptr<SystemMonitor> system_monitor() override;
  std::optional<std::string> env(std::string_view name) override;
  OsIdentity os_identity() override;
  std::optional<NvidiaGpuFigures> nvidia_gpu() override;
};

}  // namespace halvex::platform
