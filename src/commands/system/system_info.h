#pragma once
// A description of the machine: processor, graphics adapters, memory and operating system.
#include <optional>
#include <string>
#include <vector>

#include "lib/context.h"
#include "lib/json.h"
#include "lib/result.h"

namespace halvex::sysinfo {

struct CpuInfo {
  std::string brand;
  uint32_t cores = 0;
  uint32_t logical_processors = 0;
  uint64_t frequency_mhz = 0;
};

struct GpuInfo {
  std::string model;
  std::optional<uint64_t> vram_mb;
  std::optional<std::string> driver_version;
};

struct SystemInfo {
  CpuInfo cpu;
  std::vector<GpuInfo> gpus;
  uint64_t ram_total_mb = 0;
  uint64_t ram_available_mb = 0;
  std::string os_name = "Windows";
  std::string os_version;
  std::string os_arch = "x86_64";
  std::optional<std::string> os_kernel;  // null on Windows
  // Whether this is (or simulates) a Windows machine whose settings the optimizer may change; the
  // interface disables the tweaks elsewhere. Written after the documented keys.
  bool windows_settings = true;
  Json to_json() const;
};

// Never fails: every source has a fallback.
Result<SystemInfo> get_system_info(Context& ctx);

// Pure pieces, each from what its source answered.
CpuInfo processor_from_rows(const CpuInfo& defaults, const std::vector<platform::WmiRow>& rows);
std::vector<GpuInfo> gpus_from_rows(const std::vector<platform::WmiRow>& rows);
// "{major} ({build})" from CurrentBuildNumber (absent = empty) and CurrentMajorVersionNumber.
std::string os_version_text(const std::optional<std::string>& build, std::optional<uint32_t> major);

}  // namespace halvex::sysinfo
