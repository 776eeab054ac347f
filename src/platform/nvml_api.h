#pragma once
// The few functions of the NVIDIA management library Halvex calls, declared as the library's
// public reference documents them, and the reading of the first adapter's figures from them.
// Each platform finds and loads the library its own way.
#include <cstdint>
#include <optional>
#include <type_traits>

#include "platform/optional_services.h"

namespace halvex::platform::nvml {

using Return = int;  // 0: success
using Device = struct DeviceOpaque*;
struct Utilization {
  unsigned int gpu;
  unsigned int memory;
};
struct Memory {
  unsigned long long total;
  unsigned long long free;
  unsigned long long used;
};
// The second version is the one nvidia-smi reports from in current drivers.
struct MemoryV2 {
  unsigned int version;
  unsigned long long total;
  unsigned long long reserved;
  unsigned long long free;
  unsigned long long used;
};
inline constexpr unsigned int kMemoryV2 = static_cast<unsigned int>(sizeof(MemoryV2)) | (2u << 24);
inline constexpr int kTemperatureGpu = 0;

struct Api {
  Return (*init)() = nullptr;
  Return (*shutdown)() = nullptr;
  Return (*device_by_index)(unsigned int, Device*) = nullptr;
  Return (*utilization)(Device, Utilization*) = nullptr;
  Return (*temperature)(Device, int, unsigned int*) = nullptr;
  Return (*memory)(Device, Memory*) = nullptr;
  Return (*memory_v2)(Device, MemoryV2*) = nullptr;  // null in drivers before it existed
};

// Fills api through lookup(name) → the function's address or null; false when one that is
// needed is missing.
template <class Lookup>
bool bind(Api& api, Lookup lookup) {
  auto one = [&](const char* name, auto& fn) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lookup(name));
    return fn != nullptr;
  };
  bool ok = one("nvmlInit_v2", api.init) && one("nvmlShutdown", api.shutdown) &&
            one("nvmlDeviceGetHandleByIndex_v2", api.device_by_index) &&
            one("nvmlDeviceGetUtilizationRates", api.utilization) && one("nvmlDeviceGetTemperature", api.temperature) &&
            one("nvmlDeviceGetMemoryInfo", api.memory);
  one("nvmlDeviceGetMemoryInfo_v2", api.memory_v2);
  return ok;
}

// Adapter 0's load, temperature and memory; none when any of them cannot be read.
inline std::optional<NvidiaGpuFigures> first_gpu(const Api& api) {
  constexpr uint64_t kMiB = 1048576;
  Device dev = nullptr;
  if (api.device_by_index(0, &dev) != 0) return std::nullopt;
  Utilization util{};
  unsigned int temp = 0;
  if (api.utilization(dev, &util) != 0 || api.temperature(dev, kTemperatureGpu, &temp) != 0) return std::nullopt;
  unsigned long long used = 0, total = 0;
  MemoryV2 m2{};
  m2.version = kMemoryV2;
  if (api.memory_v2 && api.memory_v2(dev, &m2) == 0) {
    used = m2.used, total = m2.total;
  } else {
    Memory m{};
    if (api.memory(dev, &m) != 0) return std::nullopt;
    used = m.used, total = m.total;
  }
  return NvidiaGpuFigures{static_cast<float>(util.gpu), static_cast<float>(temp), used / kMiB, total / kMiB};
}

}  // namespace halvex::platform::nvml
