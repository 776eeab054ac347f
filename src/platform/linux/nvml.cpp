// The NVIDIA management library, loaded at run time where the driver installed it: the same four
// figures nvidia-smi prints, without starting a process per sample.
#include "platform/linux/nvml.h"

#include <dlfcn.h>

#include <cstdint>

namespace halvex::platform::linux_impl {

namespace {

// The few declarations used, as the library's public reference documents them.
using NvmlReturn = int;  // 0: success
using NvmlDevice = struct NvmlDeviceOpaque*;
struct NvmlUtilization {
  unsigned int gpu;
  unsigned int memory;
};
struct NvmlMemory {
  unsigned long long total;
  unsigned long long free;
  unsigned long long used;
};
// The second version is the one nvidia-smi reports from in current drivers.
struct NvmlMemoryV2 {
  unsigned int version;
  unsigned long long total;
  unsigned long long reserved;
  unsigned long long free;
  unsigned long long used;
};
constexpr unsigned int kMemoryV2 = static_cast<unsigned int>(sizeof(NvmlMemoryV2)) | (2u << 24);
constexpr int kTemperatureGpu = 0;
constexpr uint64_t kMiB = 1048576;

template <class F>
bool bind(void* lib, const char* name, F& fn) {
  fn = reinterpret_cast<F>(::dlsym(lib, name));
  return fn != nullptr;
}

}  // namespace

struct Nvml::Api {
  NvmlReturn (*init)();
  NvmlReturn (*shutdown)();
  NvmlReturn (*device_by_index)(unsigned int, NvmlDevice*);
  NvmlReturn (*utilization)(NvmlDevice, NvmlUtilization*);
  NvmlReturn (*temperature)(NvmlDevice, int, unsigned int*);
  NvmlReturn (*memory)(NvmlDevice, NvmlMemory*);
  NvmlReturn (*memory_v2)(NvmlDevice, NvmlMemoryV2*);  // null in drivers before it existed
};

std::unique_ptr<Nvml> Nvml::load(const char* file) {
  void* lib = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  auto api = std::make_unique<Api>();
  bool ok = bind(lib, "nvmlInit_v2", api->init) && bind(lib, "nvmlShutdown", api->shutdown) &&
            bind(lib, "nvmlDeviceGetHandleByIndex_v2", api->device_by_index) &&
            bind(lib, "nvmlDeviceGetUtilizationRates", api->utilization) &&
            bind(lib, "nvmlDeviceGetTemperature", api->temperature) &&
            bind(lib, "nvmlDeviceGetMemoryInfo", api->memory);
  if (!ok || api->init() != 0) {
    ::dlclose(lib);
    return nullptr;
  }
  bind(lib, "nvmlDeviceGetMemoryInfo_v2", api->memory_v2);
  return std::unique_ptr<Nvml>(new Nvml(lib, std::move(api)));
}

Nvml::Nvml(void* lib, std::unique_ptr<Api> api) : lib_(lib), api_(std::move(api)) {}

Nvml::~Nvml() {
  api_->shutdown();
  ::dlclose(lib_);
}

std::optional<NvidiaGpuFigures> Nvml::first_gpu() const {
  NvmlDevice dev = nullptr;
  if (api_->device_by_index(0, &dev) != 0) return std::nullopt;
  NvmlUtilization util{};
  unsigned int temp = 0;
  if (api_->utilization(dev, &util) != 0 || api_->temperature(dev, kTemperatureGpu, &temp) != 0) return std::nullopt;
  unsigned long long used = 0, total = 0;
  NvmlMemoryV2 m2{};
  m2.version = kMemoryV2;
  if (api_->memory_v2 && api_->memory_v2(dev, &m2) == 0) {
    used = m2.used, total = m2.total;
  } else {
    NvmlMemory m{};
    if (api_->memory(dev, &m) != 0) return std::nullopt;
    used = m.used, total = m.total;
  }
  return NvidiaGpuFigures{static_cast<float>(util.gpu), static_cast<float>(temp), used / kMiB, total / kMiB};
}

}  // namespace halvex::platform::linux_impl
