#include "platform/linux/linux_platform.h"

#include <chrono>
#include <cstdlib>
#include <thread>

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

Result<ProcessOutput> LinuxPlatform::run(std::string_view program, const std::vector<std::string>& args) {
  return host_run(program, args);
}

std::unique_ptr<SystemMonitor> LinuxPlatform::system_monitor() { return linux_impl::make_system_monitor(); }

std::optional<std::string> LinuxPlatform::env(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  std::string s(v);
  if (utf8_lossy(s) != s) return std::nullopt;
  return s;
}

uint64_t LinuxPlatform::now_ms() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

void LinuxPlatform::sleep_ms(uint64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Result<std::unique_ptr<DirNotifier>> LinuxPlatform::dir_notifier(FsHandler handler) {
  return host_dir_notifier(std::move(handler));
}

std::expected<HttpResponse, HttpError> LinuxPlatform::http_get(std::string_view url, std::string_view user_agent,
                                                               int max_redirects) {
  return host_http_get(url, user_agent, max_redirects);
}

OsIdentity LinuxPlatform::os_identity() { return linux_impl::os_identity(); }

std::optional<NvidiaGpuFigures> LinuxPlatform::nvidia_gpu() {
  // Loaded once and kept: initialising the library costs far more than one reading.
  static const std::unique_ptr<linux_impl::Nvml> nvml = linux_impl::Nvml::load("libnvidia-ml.so.1");
  if (!nvml) return std::nullopt;
  return nvml->first_gpu();
}

}  // namespace halvex::platform
