#include "platform/windows/windows_platform.h"

#include <chrono>
#include <thread>

#include "platform/host.h"
#include "platform/windows/windows_services.h"

namespace halvex::platform {

Result<std::unique_ptr<WmiConnection>> WindowsPlatform::wmi_connect(std::string_view ns) {
  return windows_impl::wmi_connect(ns);
}

std::expected<std::unique_ptr<RegKey>, OsError> WindowsPlatform::reg_open(Hive hive, std::string_view path,
                                                                          RegAccess access) {
  return windows_impl::registry_open(hive, path, access);
}

std::expected<std::unique_ptr<RegKey>, OsError> WindowsPlatform::reg_create(Hive hive, std::string_view path) {
  return windows_impl::registry_create(hive, path);
}

Result<ProcessOutput> WindowsPlatform::run(std::string_view program, const std::vector<std::string>& args) {
  return host_run(program, args);
}

std::unique_ptr<SystemMonitor> WindowsPlatform::system_monitor() { return windows_impl::make_system_monitor(); }

std::optional<std::string> WindowsPlatform::env(std::string_view name) {
  auto wname = windows_impl::widen(name);
  if (wname.empty() || wname.find(L'=') != std::wstring::npos || wname.find(L'\0') != std::wstring::npos)
    return std::nullopt;
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    DWORD n = GetEnvironmentVariableW(wname.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (n < value.size()) {
      value.resize(n);
      break;
    }
    value.resize(n);  // n counts the terminating NUL when the buffer was too small
  }
  // A value that is not valid UTF-16 is treated as not set.
  return windows_impl::narrow_strict(value);
}

uint64_t WindowsPlatform::now_ms() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

void WindowsPlatform::sleep_ms(uint64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Result<std::unique_ptr<DirNotifier>> WindowsPlatform::dir_notifier(FsHandler handler) {
  return host_dir_notifier(std::move(handler));
}

std::expected<HttpResponse, HttpError> WindowsPlatform::http_get(std::string_view url, std::string_view user_agent,
                                                                 int max_redirects) {
  return host_http_get(url, user_agent, max_redirects);
}

}  // namespace halvex::platform
