// GPU figures through the NVIDIA management library, checked against a stand-in library of ours
// (tests/common/nvml_standin.cpp): the same four figures nvidia-smi gives, and nvidia-smi where it cannot answer.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "commands/monitor/realtime_stats.h"
#include "common/forwarding_platform.h"
#include "common/test_support.h"
#include "platform/linux/nvml.h"

namespace halvex::platform::linux_impl {
namespace {

constexpr unsigned long long kMiB = 1048576;

// The stand-in's own controls, reached through the same loaded copy the loader uses.
struct StandIn {
  void* lib = ::dlopen(HALVEX_NVML_STANDIN, RTLD_NOW | RTLD_LOCAL);
  using Set = void (*)(unsigned, unsigned, unsigned long long, unsigned long long, int, int);
  Set set = lib ? reinterpret_cast<Set>(::dlsym(lib, "nvml_standin_set")) : nullptr;
  ~StandIn() {
    if (lib) ::dlclose(lib);
  }
};

// A simulated Windows machine whose NVIDIA figures come from the stand-in, as the Linux platform
// reads them; nvidia-smi stays listed, so a fallback shows as its answer.
class WithLibrary final : public test::ForwardingPlatform, public NvidiaLibrary {
 public:
  WithLibrary(Platform& inner, const Nvml* nvml) : ForwardingPlatform(inner), nvml_(nvml) {}
  std::optional<NvidiaGpuFigures> nvidia_gpu() override { return nvml_ ? nvml_->first_gpu() : std::nullopt; }
  Result<ProcessOutput> run(std::string_view program, const std::vector<std::string>& args) override {
    if (program == "nvidia-smi") ++tool_runs;
    return inner_.run(program, args);
  }
  int tool_runs = 0;

 private:
  const Nvml* nvml_;
};

Json gpu_fields(Platform& p) {
  NullEmitter emitter;
  Context ctx(p, emitter);
  auto s = monitor::get_realtime_stats(ctx);
  EXPECT_TRUE(s.has_value());
  Json j = s ? s->to_json() : Json::object();
  return {j["gpu_usage_percent"], j["gpu_temp_celsius"], j["gpu_vram_used_mb"], j["gpu_vram_total_mb"]};
}

std::unique_ptr<SimPlatform> machine_with_tool(const std::string& line) {
  return test::sim(Json{{"programs", {{"nvidia-smi", Json::array({{{"exit", 0}, {"stdout", line}}})}}}});
}

TEST(Nvml, GivesWhatNvidiaSmiGives) {
  StandIn standin;
  ASSERT_TRUE(standin.set) << ::dlerror();
  standin.set(45, 61, 3120 * kMiB + 12345, 12282 * kMiB, 0, 1);
  auto nvml = Nvml::load(HALVEX_NVML_STANDIN);
  ASSERT_TRUE(nvml);

  auto sim = machine_with_tool("45, 61, 3120, 12282\n");
  WithLibrary tool_only(*sim, nullptr), library(*sim, nvml.get());
  Json from_tool = gpu_fields(tool_only);
  EXPECT_EQ(from_tool, Json({45.0, 61.0, 3120, 12282}));
  EXPECT_EQ(gpu_fields(library), from_tool);
  EXPECT_EQ(library.tool_runs, 0);  // no process per sample
  EXPECT_EQ(tool_only.tool_runs, 1);
}

TEST(Nvml, FallsBackWhereTheLibraryCannotAnswer) {
  StandIn standin;
  ASSERT_TRUE(standin.set) << ::dlerror();

  EXPECT_FALSE(Nvml::load("libhalvex-no-such-library.so.1"));
  standin.set(45, 61, 0, 0, 1, 1);  // no driver loaded: the library does not initialise
  EXPECT_FALSE(Nvml::load(HALVEX_NVML_STANDIN));

  standin.set(45, 61, 1 * kMiB, 8 * kMiB, 2, 1);  // the temperature cannot be read
  auto nvml = Nvml::load(HALVEX_NVML_STANDIN);
  ASSERT_TRUE(nvml);
  EXPECT_FALSE(nvml->first_gpu());
  auto sim = machine_with_tool("12, 40, 1, 8192\n");
  WithLibrary library(*sim, nvml.get());
  EXPECT_EQ(gpu_fields(library), Json({12.0, 40.0, 1, 8192}));
  EXPECT_EQ(library.tool_runs, 1);

  // Drivers older than the second memory query: the first one's figures.
  standin.set(45, 61, 1000 * kMiB, 8192 * kMiB, 0, 0);
  auto figures = nvml->first_gpu();
  ASSERT_TRUE(figures);
  EXPECT_EQ(figures->vram_used_mb, 1256u);  // the first query counts the driver's 256 MiB reserve
  EXPECT_EQ(figures->vram_total_mb, 8192u);
}

}  // namespace
}  // namespace halvex::platform::linux_impl
