// CPU cost of the monitor on this machine's real /proc: the back end's own processor time
// (user + system, child processes included) per live-statistics sample and per process scan,
// against one `ps -eo pid,comm,%cpu,rss` run over the same process list, and the load of the
// Analyzer page's polling. Sleeps cost no processor time, so the usage windows drop out.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "lib/context.h"
#include "lib/dispatcher.h"
#include "platform/host.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/nvml.h"

namespace halvex {
namespace {

double cpu_secs() {
  rusage self{}, kids{};
  ::getrusage(RUSAGE_SELF, &self);
  ::getrusage(RUSAGE_CHILDREN, &kids);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(self.ru_utime) + s(self.ru_stime) + s(kids.ru_utime) + s(kids.ru_stime);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Rig {
  platform::LinuxPlatform platform;
  NullEmitter emitter;
  Context ctx{platform, emitter};
  Json call(std::string_view name, const Json& args = Json::object()) {
    auto r = dispatch(command_registry(), ctx, name, args);
    if (!r) throw std::runtime_error(r.error());
    return *r;
  }
};

Rig& rig() {
  static Rig r;
  return r;
}

// Times one call per iteration in CPU seconds and reports the median in milliseconds.
template <class F>
void cpu_per_call(benchmark::State& state, F&& body) {
  std::vector<double> samples;
  for (auto _ : state) {
    double before = cpu_secs();
    body();
    double used = cpu_secs() - before;
    samples.push_back(used);
    state.SetIterationTime(used);
  }
  state.counters["median_cpu_ms"] = median(samples) * 1e3;
}

void BM_RealtimeStats(benchmark::State& state) {
  rig().call("get_realtime_stats");  // the sampler object and the disk baseline exist from here on
  cpu_per_call(state, [] { benchmark::DoNotOptimize(rig().call("get_realtime_stats")); });
}

void BM_TopProcesses(benchmark::State& state) {
  size_t listed = 0;
  cpu_per_call(state, [&] { listed = rig().call("get_top_processes").size(); });
  size_t procs = 0;
  if (auto mon = platform::LinuxPlatform().system_monitor()) {
    mon->refresh_processes();
    procs = mon->processes().size();
  }
  state.counters["processes"] = static_cast<double>(procs);
  state.counters["listed"] = static_cast<double>(listed);
}

void BM_PsListing(benchmark::State& state) {
  cpu_per_call(state, [] {
    auto r = platform::host_run("ps", {"-eo", "pid,comm,%cpu,rss"});
    if (!r || !r->success()) throw std::runtime_error("ps failed");
    benchmark::DoNotOptimize(r->out);
  });
}

// Idle child processes that bring the machine's process count up to `total` for one benchmark and
// are killed and reaped after it.
class ProcessCrowd {
 public:
  explicit ProcessCrowd(size_t total) {
    auto mon = platform::LinuxPlatform().system_monitor();
    mon->refresh_processes();
    for (size_t n = mon->processes().size(); n < total; ++n) {
      pid_t pid = ::fork();
      if (pid == 0) {
        for (;;) ::pause();
      }
      if (pid < 0) throw std::runtime_error("cannot start the process crowd");
      kids_.push_back(pid);
    }
  }
  ~ProcessCrowd() {
    for (pid_t p : kids_) ::kill(p, SIGKILL);
    for (pid_t p : kids_) ::waitpid(p, nullptr, 0);
  }

 private:
  std::vector<pid_t> kids_;
};

// The same scan and the same `ps` with 1,000 and 5,000 processes on the machine.
void BM_TopProcessesAt(benchmark::State& state) {
  ProcessCrowd crowd(static_cast<size_t>(state.range(0)));
  cpu_per_call(state, [] { benchmark::DoNotOptimize(rig().call("get_top_processes")); });
}

void BM_PsListingAt(benchmark::State& state) {
  ProcessCrowd crowd(static_cast<size_t>(state.range(0)));
  cpu_per_call(state, [] {
    auto r = platform::host_run("ps", {"-eo", "pid,comm,%cpu,rss"});
    if (!r || !r->success()) throw std::runtime_error("ps failed");
    benchmark::DoNotOptimize(r->out);
  });
}

// Eight callers at once, as eight open pages would poll: each one's wait from the common start,
// in milliseconds of wall time. The sample's 100 ms usage window is the unit of the goal.
void BM_ConcurrentSamples8(benchmark::State& state) {
  constexpr int kCallers = 8;
  rig().call("get_realtime_stats");
  std::vector<double> worst, all;
  for (auto _ : state) {
    std::vector<double> waits(kCallers);
    std::barrier start(kCallers + 1);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i)
      callers.emplace_back([&, i] {
        start.arrive_and_wait();
        auto t0 = std::chrono::steady_clock::now();
        rig().call("get_realtime_stats");
        waits[i] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      });
    start.arrive_and_wait();
    for (auto& t : callers) t.join();
    double w = *std::max_element(waits.begin(), waits.end());
    worst.push_back(w);
    all.insert(all.end(), waits.begin(), waits.end());
    state.SetIterationTime(w / 1e3);
  }
  state.counters["median_worst_ms"] = median(worst);
  state.counters["max_worst_ms"] = *std::max_element(worst.begin(), worst.end());
  state.counters["median_wait_ms"] = median(all);
}

// The GPU figures of one sample, both ways: through the management library (HALVEX_NVML names
// the file, default the driver's libnvidia-ml.so.1) and through a process (`nvidia-smi` on the
// search path). A machine without an NVIDIA driver can point both at stand-ins (bench/README.md).
void BM_GpuFiguresLibrary(benchmark::State& state) {
  const char* file = std::getenv("HALVEX_NVML");
  auto nvml = platform::linux_impl::Nvml::load(file ? file : "libnvidia-ml.so.1");
  if (!nvml || !nvml->first_gpu()) {
    state.SkipWithError("no NVIDIA management library that answers");
    for (auto _ : state) {}
    return;
  }
  // Ten readings per iteration: one alone is below the resource counters' resolution.
  cpu_per_call(state, [&] {
    for (int i = 0; i < 10; ++i) benchmark::DoNotOptimize(nvml->first_gpu());
  });
  state.counters["median_cpu_ms"] = state.counters["median_cpu_ms"] / 10;
}

void BM_GpuFiguresTool(benchmark::State& state) {
  auto probe = platform::host_run("nvidia-smi", {"--query-gpu=utilization.gpu,temperature.gpu,memory.used,memory.total",
                                                 "--format=csv,noheader,nounits"});
  if (!probe || !probe->success()) {
    state.SkipWithError("no nvidia-smi that answers");
    for (auto _ : state) {}
    return;
  }
  cpu_per_call(state, [] {
    benchmark::DoNotOptimize(platform::host_run(
        "nvidia-smi",
        {"--query-gpu=utilization.gpu,temperature.gpu,memory.used,memory.total", "--format=csv,noheader,nounits"}));
  });
}

// A hundred analyses per sample: one alone is below the resource counters' resolution.
void BM_AnalyzeBottleneck100(benchmark::State& state) {
  Json stats = rig().call("get_realtime_stats");
  cpu_per_call(state, [&] {
    for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(rig().call("analyze_bottleneck", {{"stats", stats}}));
  });
}

// Five seconds of the Analyzer page: five samples, one process scan, one bottleneck analysis.
void BM_AnalyzerPollingCycle(benchmark::State& state) {
  std::vector<double> samples;
  for (auto _ : state) {
    double before = cpu_secs();
    Json stats;
    for (int i = 0; i < 5; ++i) stats = rig().call("get_realtime_stats");
    benchmark::DoNotOptimize(rig().call("get_top_processes"));
    benchmark::DoNotOptimize(rig().call("analyze_bottleneck", {{"stats", stats}}));
    double used = cpu_secs() - before;
    samples.push_back(used);
    state.SetIterationTime(used);
  }
  state.counters["median_cpu_ms"] = median(samples) * 1e3;
  state.counters["pct_of_one_core"] = median(samples) / 5.0 * 100.0;
}

BENCHMARK(BM_RealtimeStats)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_TopProcesses)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(BM_PsListing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(BM_TopProcessesAt)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_PsListingAt)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_ConcurrentSamples8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GpuFiguresLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(BM_GpuFiguresTool)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(BM_AnalyzeBottleneck100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_AnalyzerPollingCycle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
}  // namespace halvex

BENCHMARK_MAIN();
