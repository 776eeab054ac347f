// The NVIDIA management library, loaded at run time where the driver installed it: the same four
// figures nvidia-smi prints, without starting a process per sample.
#include "platform/linux/nvml.h"

#include <dlfcn.h>

#include "platform/nvml_api.h"

namespace halvex::platform::linux_impl {

struct Nvml::Api : nvml::Api {};

std::unique_ptr<Nvml> Nvml::load(const char* file) {
  void* lib = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  auto api = std::make_unique<Api>();
  if (!nvml::bind(*api, [lib](const char* name) { return ::dlsym(lib, name); }) || api->init() != 0) {
    ::dlclose(lib);
    return nullptr;
  }
  return std::unique_ptr<Nvml>(new Nvml(lib, std::move(api)));
}

Nvml::Nvml(void* lib, std::unique_ptr<Api> api) : lib_(lib), api_(std::move(api)) {}

Nvml::~Nvml() {
  api_->shutdown();
  ::dlclose(lib_);
}

std::optional<NvidiaGpuFigures> Nvml::first_gpu() const { return nvml::first_gpu(*api_); }

}  // namespace halvex::platform::linux_impl
