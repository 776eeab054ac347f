/*
 * Implements LinuxPlatform by passing most calls to the linux_impl pieces: WMI answers, the Steam
 * registry view, the /proc monitor and the os-release identity. Registry opens receive HOME
 * through env, so a HOME that env rejects leaves the view empty and every key unfound. Creating a
 * key always fails. The NVIDIA library is loaded on the first nvidia_gpu call and kept for the
 * rest of the process.
 */
#include "platform/linux/linux_platform.h"

#include <cstdlib>

#include "lib/files.h"
#include "platform/host.h"
#include "platform/linux/linux_services.h"
#include "platform/linux/nvml.h"

namespace halvex::platform {

Result<std::unique_ptr<WmiConnection>> LinuxPlatform::wmi_connect(std::string_view ns) {
  return linux_impl::wmi_connect(ns);
}

std::expected<std::unique_ptr<RegKey>, OsError> LinuxPlatform::reg_open(Hive hive, std::string_view path,
                                                                        RegAccess access) {
  return linux_impl::registry_open(hive, path, access, env("HOME"));
}

std::expected<std::unique_ptr<RegKey>, OsError> LinuxPlatform::reg_create(Hive, std::string_view) {
  return std::unexpected(linux_impl::registry_unavailable());
}

std::unique_ptr<SystemMonitor> LinuxPlatform::system_monitor() { return linux_impl::make_system_monitor(); }

std::optional<std::string> LinuxPlatform::env(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  std::string s(v);
  // A value that utf8_lossy would alter is reported as unset rather than passed on altered.
  if (utf8_lossy(s) != s) return std::nullopt;
  return s;
}

OsIdentity LinuxPlatform::os_identity() { return linux_impl::os_identity(); }

std::optional<NvidiaGpuFigures> LinuxPlatform::nvidia_gpu() {
  // Loaded once and kept: initialising the library costs far more than one reading.
  static const std::unique_ptr<linux_impl::Nvml> nvml = linux_impl::Nvml::load("libnvidia-ml.so.1");
  // A missing library or driver is remembered too, so later calls return none without retrying the
  // load.
  if (!nvml) return std::nullopt;
  return nvml->first_gpu();
}

}  // namespace halvex::platform
