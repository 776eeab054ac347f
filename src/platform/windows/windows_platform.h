#pragma once
#include "platform/host.h"
#include "platform/optional_services.h"

namespace halvex::platform {

// The platform on Windows: the registry, WMI over COM, child processes, the system counters,
// ReadDirectoryChangesW, WinHTTP and the NVIDIA management library.
class WindowsPlatform final : public HostPlatform, public KnowsElevation, public NvidiaLibrary {
 public:
  std::string name() const override { return "windows"; }
  Result<std::unique_ptr<WmiConnection>> wmi_connect(std::string_view ns) override;
  std::expected<std::unique_ptr<RegKey>, OsError> reg_open(Hive hive, std::string_view path, RegAccess access) override;
  std::expected<std::unique_ptr<RegKey>, OsError> reg_create(Hive hive, std::string_view path) override;
  std::unique_ptr<SystemMonitor> system_monitor() override;
  std::optional<std::string> env(std::string_view name) override;
  bool elevated() override;
  std::optional<NvidiaGpuFigures> nvidia_gpu() override;
};

}  // namespace halvex::platform
