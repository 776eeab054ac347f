#pragma once
#include "platform/platform.h"

namespace halvex::platform {

// The platform on Windows: the registry, WMI over COM, child processes, the system counters,
// ReadDirectoryChangesW and WinHTTP.
class WindowsPlatform final : public Platform {
 public:
  std::string name() const override { return "windows"; }
  Result<std::unique_ptr<WmiConnection>> wmi_connect(std::string_view ns) override;
  std::expected<std::unique_ptr<RegKey>, OsError> reg_open(Hive hive, std::string_view path, RegAccess access) override;
  std::expected<std::unique_ptr<RegKey>, OsError> reg_create(Hive hive, std::string_view path) override;
  Result<ProcessOutput> run(std::string_view program, const std::vector<std::string>& args) override;
  std::unique_ptr<SystemMonitor> system_monitor() override;
  std::optional<std::string> env(std::string_view name) override;
  uint64_t now_ms() override;
  void sleep_ms(uint64_t ms) override;
  Result<std::unique_ptr<DirNotifier>> dir_notifier(FsHandler handler) override;
  std::expected<HttpResponse, HttpError> http_get(std::string_view url, std::string_view user_agent,
                                                  int max_redirects) override;
};

}  // namespace halvex::platform
