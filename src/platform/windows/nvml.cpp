// The NVIDIA management library (nvml.dll), loaded at run time from where the driver installs it:
// the same four figures nvidia-smi prints, without starting a process per sample.
#include "platform/nvml_api.h"
#include "platform/windows/windows_services.h"

namespace halvex::platform::windows_impl {

struct Nvml::Api : nvml::Api {};

std::unique_ptr<Nvml> Nvml::load(const std::wstring& path) {
  // A bare name would be looked for in the current folder among others, where anyone could drop
  // a library of that name. The library's own folder is searched for what it needs.
  if (!is_absolute(path)) return nullptr;
  HMODULE lib = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!lib) return nullptr;
  auto api = std::make_unique<Api>();
  auto lookup = [lib](const char* name) { return reinterpret_cast<void*>(GetProcAddress(lib, name)); };
  if (!nvml::bind(*api, lookup) || api->init() != 0) {
    FreeLibrary(lib);
    return nullptr;
  }
  return std::unique_ptr<Nvml>(new Nvml(lib, std::move(api)));
}

Nvml::Nvml(HMODULE lib, std::unique_ptr<Api> api) : lib_(lib), api_(std::move(api)) {}

Nvml::~Nvml() {
  api_->shutdown();
  FreeLibrary(lib_);
}

std::optional<NvidiaGpuFigures> Nvml::first_gpu() const { return nvml::first_gpu(*api_); }

std::vector<std::wstring> nvml_candidates(std::wstring_view system_dir,
                                          const std::function<std::optional<std::wstring>(const wchar_t*)>& env) {
  std::vector<std::wstring> out;
  auto add_in = [&](const std::optional<std::wstring>& dir, std::wstring_view rest) {
    if (!dir || !is_absolute(*dir)) return;
    std::wstring path = *dir;
    if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
    path += rest;
    for (const auto& seen : out)
      if (seen == path) return;
    out.push_back(std::move(path));
  };
  add_in(system_dir.empty() ? std::nullopt : std::optional(std::wstring(system_dir)), L"nvml.dll");
  add_in(env(L"ProgramW6432"), L"NVIDIA Corporation\\NVSMI\\nvml.dll");
  add_in(env(L"ProgramFiles"), L"NVIDIA Corporation\\NVSMI\\nvml.dll");
  return out;
}

std::unique_ptr<Nvml> load_installed_nvml() {
  for (const auto& path : nvml_candidates(system_dir(), host_env))
    if (auto lib = Nvml::load(path)) return lib;
  return nullptr;
}

}  // namespace halvex::platform::windows_impl
