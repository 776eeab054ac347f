#pragma once
// Services only some platforms offer, beside the operations every platform has (platform.h).
// A command asks for one with dynamic_cast and uses the common path where it is missing.
#include <cstdint>
#include <optional>
#include <string>

namespace halvex::platform {

// What a system other than Windows says it is; Windows answers through its registry instead.
struct OsIdentity {
  std::string name;     // "Debian GNU/Linux"
  std::string version;  // "12 (bookworm)"; "Unknown" when the system names none
  std::string kernel;   // "6.1.0-18-amd64"
  std::string arch;     // "x86_64", "aarch64"
};

class DescribesItself {
 public:
  virtual ~DescribesItself() = default;
  virtual OsIdentity os_identity() = 0;
};

// The first NVIDIA adapter's figures as nvidia-smi prints them: load and temperature in whole
// percent and °C, memory in MiB.
struct NvidiaGpuFigures {
  float usage_percent = 0;
  float temp_celsius = 0;
  uint64_t vram_used_mb = 0;
  uint64_t vram_total_mb = 0;
};

// Whether the process holds Administrator rights (an elevated token). A platform without this
// cannot tell: the changes are then attempted and fail with the system's own message.
class KnowsElevation {
 public:
  virtual ~KnowsElevation() = default;
  virtual bool elevated() = 0;
};

// The NVIDIA management library of the installed driver.
class NvidiaLibrary {
 public:
  virtual ~NvidiaLibrary() = default;
  // None where the library is missing or cannot answer (callers then run nvidia-smi).
  virtual std::optional<NvidiaGpuFigures> nvidia_gpu() = 0;
};

}  // namespace halvex::platform
