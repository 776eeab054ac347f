#include "platform/windows/windows_platform.h"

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

bool WindowsPlatform::elevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return true;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  bool ok = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  CloseHandle(token);
  // Unknown counts as elevated: the writes then report the system's own refusal.
  return !ok || elevation.TokenIsElevated != 0;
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

std::optional<NvidiaGpuFigures> WindowsPlatform::nvidia_gpu() {
  // Loaded once and kept: initialising the library costs far more than one reading.
  static const std::unique_ptr<windows_impl::Nvml> nvml = windows_impl::load_installed_nvml();
  if (!nvml) return std::nullopt;
  return nvml->first_gpu();
}

}  // namespace halvex::platform
