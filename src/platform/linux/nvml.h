#pragma once
// The NVIDIA management library, loaded at run time from the driver's installation.
#include <memory>
#include <optional>

#include "platform/optional_services.h"

namespace halvex::platform::linux_impl {

class Nvml {
 public:
  // The library file to load ("libnvidia-ml.so.1"); null when it is missing, lacks a function we
  // use, or does not initialise (no driver loaded).
  static std::unique_ptr<Nvml> load(const char* file);
  ~Nvml();
  Nvml(const Nvml&) = delete;
  Nvml& operator=(const Nvml&) = delete;

  // Adapter 0's load, temperature and memory; none when any of them cannot be read.
  std::optional<NvidiaGpuFigures> first_gpu() const;

 private:
  struct Api;
  Nvml(void* lib, std::unique_ptr<Api> api);
  void* lib_;
  std::unique_ptr<Api> api_;
};

}  // namespace halvex::platform::linux_impl
