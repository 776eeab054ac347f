// nvml.dll loaded by full path from where the driver installs it, checked against a stand-in
// library of ours (tests/common/nvml_standin.cpp) built as a DLL.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/windows/windows_services.h"
#include "wine_support.h"

namespace halvex::platform::windows_impl {
namespace {

constexpr unsigned long long kMiB = 1048576;

// The build names the stand-in by its host path; under Wine that is a path on drive Z:.
std::wstring standin_path() {
  std::wstring p = test::to_wide(HALVEX_NVML_STANDIN);
  if (p.starts_with(L"/")) {
    for (auto& c : p)
      if (c == L'/') c = L'\\';
    p = L"Z:" + p;
  }
  return p;
}

// The stand-in's own controls, reached through the same loaded module the loader uses.
struct StandIn {
  HMODULE lib = LoadLibraryW(standin_path().c_str());
  using Set = void (*)(unsigned, unsigned, unsigned long long, unsigned long long, int, int);
  Set set = lib ? reinterpret_cast<Set>(reinterpret_cast<void*>(GetProcAddress(lib, "nvml_standin_set"))) : nullptr;
  ~StandIn() {
    if (lib) FreeLibrary(lib);
  }
};

TEST(WindowsNvml, ReadsTheFirstAdapterByFullPath) {
  StandIn standin;
  ASSERT_TRUE(standin.set) << "stand-in not loaded: " << GetLastError();
  standin.set(45, 61, 3120 * kMiB + 12345, 12282 * kMiB, 0, 1);
  auto nvml = Nvml::load(standin_path());
  ASSERT_TRUE(nvml);
  auto figures = nvml->first_gpu();
  ASSERT_TRUE(figures);
  EXPECT_EQ(figures->usage_percent, 45.0f);
  EXPECT_EQ(figures->temp_celsius, 61.0f);
  EXPECT_EQ(figures->vram_used_mb, 3120u);
  EXPECT_EQ(figures->vram_total_mb, 12282u);

  // Drivers older than the second memory query: the first one's figures (with the driver's reserve).
  standin.set(45, 61, 1000 * kMiB, 8192 * kMiB, 0, 0);
  figures = nvml->first_gpu();
  ASSERT_TRUE(figures);
  EXPECT_EQ(figures->vram_used_mb, 1256u);

  standin.set(45, 61, 1 * kMiB, 8 * kMiB, 2, 1);  // the temperature cannot be read
  EXPECT_FALSE(nvml->first_gpu());
  standin.set(45, 61, 0, 0, 1, 1);  // no driver loaded: the library does not initialise
  EXPECT_FALSE(Nvml::load(standin_path()));
}

TEST(WindowsNvml, NeverLoadsFromTheCurrentFolder) {
  StandIn standin;
  ASSERT_TRUE(standin.set);
  standin.set(45, 61, 1 * kMiB, 8 * kMiB, 0, 1);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::filesystem::path dir = std::filesystem::path(temp) / L"halvex-nvml-test";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(standin_path(), dir / L"nvml.dll", std::filesystem::copy_options::overwrite_existing);
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryW(dir.c_str()));

  // A planted nvml.dll in the current folder is not picked up by name, only by its full path.
  EXPECT_FALSE(Nvml::load(L"nvml.dll"));
  EXPECT_FALSE(Nvml::load(L".\\nvml.dll"));
  EXPECT_FALSE(Nvml::load(dir.wstring() + L"\\no-such-nvml.dll"));
  EXPECT_TRUE(Nvml::load((dir / L"nvml.dll").wstring()));

  SetCurrentDirectoryW(before);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

TEST(WindowsNvml, LooksInTheSystemFolderThenNvsmi) {
  std::map<std::wstring, std::wstring> vars;
  auto env = [&](const wchar_t* name) -> std::optional<std::wstring> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
  vars = {{L"ProgramW6432", L"C:\\Program Files"}, {L"ProgramFiles", L"D:\\Apps"}};
  EXPECT_EQ(nvml_candidates(L"C:\\Windows\\System32", env),
            (std::vector<std::wstring>{L"C:\\Windows\\System32\\nvml.dll",
                                       L"C:\\Program Files\\NVIDIA Corporation\\NVSMI\\nvml.dll",
                                       L"D:\\Apps\\NVIDIA Corporation\\NVSMI\\nvml.dll"}));
  // Both Program Files variables the same (a 64-bit process), or relative: named once, or not at all.
  vars = {{L"ProgramW6432", L"C:\\Program Files"}, {L"ProgramFiles", L"C:\\Program Files"}};
  EXPECT_EQ(nvml_candidates(L"", env),
            (std::vector<std::wstring>{L"C:\\Program Files\\NVIDIA Corporation\\NVSMI\\nvml.dll"}));
  vars = {{L"ProgramW6432", L"Program Files"}, {L"ProgramFiles", L"."}};
  EXPECT_EQ(nvml_candidates(L"system32", env), std::vector<std::wstring>{});
}

}  // namespace
}  // namespace halvex::platform::windows_impl
