/*
 * Tests get_realtime_stats, which builds one sample of processor, memory, graphics, disk,
 * drive-temperature and page-file figures from a simulated platform's system info, WMI namespaces,
 * nvidia-smi output and drive failure-prediction data, each with its own fallback. full_machine()
 * is the baseline that every test edits. HeldSampler and WatchedPlatform wrap the simulator to
 * count nvidia-smi starts, connections and queries, and to stall a sample. With them the tests pin
 * the sharing of a running sample, the reuse of connections, the spacing of retries for failed
 * sources, and the answer given while a sample hangs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "commands/monitor/realtime_stats.h"
#include "lib/slot_lock.h"
#include "lib/worker_pool.h"
#include "common/forwarding_platform.h"
#include "common/test_support.h"
#include "platform/wql.h"

namespace halvex::monitor {
namespace {

using test::SimRig;

// One graphics engine counter row; the name carries the physical adapter as phys_N and the engine
// type after engtype_, and the load rules parse both.
Json engine_row(const std::string& name, uint64_t util) {
  return {{"Name", {{"str", name}}}, {"UtilizationPercentage", {{"u64", util}}}};
}

// A machine with every WMI source present; tests remove or replace what they exercise. Rigs are
// built from its text form, as machine files are read (integers then read as unsigned).
Json full_machine() {
  // Two logical processors at 3000 and 4200 MHz; 16 GiB total with 4 GiB available gives 12288 MB
  // used and 75%.
  Json m = {
      {"clock", {{"start_ms", 1700000000000ull}}},
      {"system",
       {{"cpus", {{{"brand", "Test CPU"}, {"mhz", 3000}}, {{"brand", "Test CPU"}, {"mhz", 4200}}}},
        {"physical_cores", 1},
        {"cpu_usage_percent", 37.5},
        {"memory", {{"total_bytes", 17179869184ull}, {"available_bytes", 4294967296ull}}}}},
  };
  // The VideoDecode row at 90% shows that only 3D engines count toward load. Adapter usage of
  // 2147483648 bytes reads as 2048 MB, the disk rates as 10.0 and 0.5 MB/s, and the two page files
  // add up to 612 of 5120 MB.
  m["wmi"]["ROOT\\CIMV2"] = {
      {wql::kMaxClockSpeed, {{{"MaxClockSpeed", {{"u32", 4700}}}}}},
      {wql::kProcessorPerformance, {{{"PercentProcessorPerformance", {{"u64", 123}}}}}},
      {wql::kGpuEngine,
       {engine_row("pid_1_luid_0x0_0x1_phys_0_eng_0_engtype_3D", 30),
        engine_row("pid_2_luid_0x0_0x1_phys_0_eng_1_engtype_3D", 25),
        engine_row("pid_3_luid_0x0_0x2_phys_1_eng_0_engtype_3D", 40),
        engine_row("pid_3_luid_0x0_0x2_phys_1_eng_2_engtype_VideoDecode", 90)}},
      {wql::kGpuAdapterMemory,
       {{{"Name", {{"str", "luid_0x0_0x1_phys_0"}}}, {"DedicatedUsage", {{"u64", 2147483648ull}}}},
        {{"Name", {{"str", "luid_0x0_0x2_phys_1"}}}, {"DedicatedUsage", {{"u64", 1073741824ull}}}}}},
      {wql::kVideoControllerMemory,
       {{{"Name", {{"str", "Intel UHD"}}}, {"AdapterRAM", {{"u32", 2147483648u}}}},
        {{"Name", {{"str", "NVIDIA GeForce RTX 4070"}}}, {"AdapterRAM", {{"u32", 4293918720u}}}}}},
      {wql::kLogicalDiskRate,
       {{{"Name", {{"str", "_Total"}}},
         {"DiskReadBytesPersec", {{"u64", 10485760}}},
         {"DiskWriteBytesPersec", {{"u64", 524288}}}}}},
      {wql::kPageFileUsage,
       {{{"AllocatedBaseSize", {{"u32", 4096}}}, {"CurrentUsage", {{"u32", 512}}}},
        {{"AllocatedBaseSize", {{"u32", 1024}}}, {"CurrentUsage", {{"u32", 100}}}}}},
  };
  // An empty failure-prediction answer gives no drive temperature.
  m["wmi"]["root\\wmi"] = {{wql::kFailurePredictData, Json::array()}};
  // A null namespace stands for one the platform refuses to connect.
  m["wmi"]["root\\OpenHardwareMonitor"] = nullptr;
  return m;
}

// Returns null JSON after recording the failure, so the test can keep checking the other fields.
Json stats_of(SimRig& rig) {
  auto r = rig.call("get_realtime_stats");
  EXPECT_TRUE(r.has_value()) << r.error();
  return r ? *r : Json();
}

TEST(RealtimeStats, FullMachineGivesEveryFigureInOrder) {
  SimRig rig(Json::parse(full_machine().dump()));
  Json s = stats_of(rig);
  std::vector<std::string> keys;
  // The keys are read in stored order, so this pins the field order of to_json, not only the
  // values.
  for (auto it = s.begin(); it != s.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"cpu_usage_percent", "cpu_freq_mhz", "cpu_temp_celsius", "ram_used_mb",
                                      "ram_total_mb", "ram_usage_percent", "gpu_usage_percent", "gpu_temp_celsius",
                                      "gpu_vram_used_mb", "gpu_vram_total_mb", "disk_read_mbps", "disk_write_mbps",
                                      "nvme_temp_celsius", "pagefile_used_mb", "pagefile_total_mb", "timestamp_ms"}));
  EXPECT_EQ(s["cpu_usage_percent"], 37.5);
  EXPECT_EQ(s["cpu_freq_mhz"], 5781);  // 123 × 4700 / 100
  EXPECT_TRUE(s["cpu_temp_celsius"].is_null());
  EXPECT_EQ(s["ram_used_mb"], 12288);
  EXPECT_EQ(s["ram_total_mb"], 16384);
  EXPECT_EQ(s["ram_usage_percent"], 75.0);
  EXPECT_EQ(s["gpu_usage_percent"], 55.0);  // 30 + 25 on phys_0 beats 40 on phys_1
  EXPECT_TRUE(s["gpu_temp_celsius"].is_null());
  EXPECT_EQ(s["gpu_vram_used_mb"], 2048);
  EXPECT_EQ(s["gpu_vram_total_mb"], 4095);  // the NVIDIA row, not the larger-first rule
  EXPECT_EQ(s["disk_read_mbps"], 10.0);
  EXPECT_EQ(s["disk_write_mbps"], 0.5);
  EXPECT_TRUE(s["nvme_temp_celsius"].is_null());
  EXPECT_EQ(s["pagefile_used_mb"], 612);
  EXPECT_EQ(s["pagefile_total_mb"], 5120);
  EXPECT_EQ(s["timestamp_ms"], 1700000000100ull);  // after the 100 ms usage window
}

TEST(RealtimeStats, ProcessorClockSources) {
  struct Case {
    const char* what;
    Json max_rows;
    Json perf_rows;
    uint64_t expected;
  };
  // Only a u32 MaxClockSpeed and an unsigned percent are used. Percent 0 keeps the rated 4700 and
  // 50% of 4000 gives 2000; any other kind or a missing row falls back to the fastest logical
  // processor, 4200 MHz.
  std::vector<Case> cases = {
      {"percent 0 means the rated clock",
       {{{"MaxClockSpeed", {{"u32", 4700}}}}},
       {{{"PercentProcessorPerformance", {{"u64", 0}}}}},
       4700},
      {"u32 percent counts too",
       {{{"MaxClockSpeed", {{"u32", 4000}}}}},
       {{{"PercentProcessorPerformance", {{"u32", 50}}}}},
       2000},
      {"MaxClockSpeed of another kind",
       {{{"MaxClockSpeed", {{"u64", 4700}}}}},
       {{{"PercentProcessorPerformance", {{"u64", 123}}}}},
       4200},
      {"no performance row", {{{"MaxClockSpeed", {{"u32", 4700}}}}}, Json::array(), 4200},
      {"signed percent",
       {{{"MaxClockSpeed", {{"u32", 4700}}}}},
       {{{"PercentProcessorPerformance", {{"i64", 123}}}}},
       4200},
  };
  for (const auto& c : cases) {
    Json m = full_machine();
    m["wmi"]["ROOT\\CIMV2"][wql::kMaxClockSpeed] = c.max_rows;
    m["wmi"]["ROOT\\CIMV2"][wql::kProcessorPerformance] = c.perf_rows;
    SimRig rig(Json::parse(m.dump()));
    EXPECT_EQ(stats_of(rig)["cpu_freq_mhz"], c.expected) << c.what;
  }
}

TEST(RealtimeStats, NvidiaSmiFirstThenWmi) {
  struct Case {
    Json answer;
    Json expected;  // the four graphics fields
  };
  // The WMI values: engine load 55, no temperature, 2048 MB used, and 4095 MB total from the
  // controller row.
  Json wmi_path = {55.0, nullptr, 2048, 4095};
  // Only the first output line is read, and a CRLF ending is accepted. Three columns, [N/A] in any
  // column, a non-zero exit or an absent program send all four fields to the WMI values.
  std::vector<Case> cases = {
      {{{"exit", 0}, {"stdout", "45, 61, 3120, 12282\r\n50, 70, 1, 2\n"}}, {45.0, 61.0, 3120, 12282}},
      {{{"exit", 0}, {"stdout", "45, 61, 3120\n"}}, wmi_path},
      {{{"exit", 0}, {"stdout", "[N/A], 61, 3120, 12282\n"}}, wmi_path},
      {{{"exit", 0}, {"stdout", "45, 61, [N/A], 12282\n"}}, wmi_path},
      {{{"exit", 9}, {"stdout", "45, 61, 3120, 12282\n"}}, wmi_path},
      {nullptr, wmi_path},  // not installed
  };
  for (const auto& c : cases) {
    Json m = full_machine();
    // A null answer leaves the program out of the machine, as if it were not installed.
    if (!c.answer.is_null()) m["programs"]["nvidia-smi"] = Json::array({c.answer});
    SimRig rig(Json::parse(m.dump()));
    Json s = stats_of(rig);
    Json got = {s["gpu_usage_percent"], s["gpu_temp_celsius"], s["gpu_vram_used_mb"], s["gpu_vram_total_mb"]};
    EXPECT_EQ(got, c.expected) << c.answer.dump();
  }
}

TEST(RealtimeStats, NvidiaSmiIsAskedForTheDocumentedColumns) {
  Json m = full_machine();
  // The simulated answer carries this exact argument list, and the fractional 12.5 passes through
  // unrounded.
  m["programs"]["nvidia-smi"] = {
      {{"args",
        {"--query-gpu=utilization.gpu,temperature.gpu,memory.used,memory.total", "--format=csv,noheader,nounits"}},
       {"stdout", "12.5, 40, 1, 8192\n"}}};
  SimRig rig(Json::parse(m.dump()));
  EXPECT_EQ(stats_of(rig)["gpu_usage_percent"], 12.5);
}

TEST(RealtimeStats, WithoutCimv2EverythingFallsBack) {
  Json m = full_machine();
  // With this namespace unreachable, every WMI figure falls back: graphics fields to null, and
  // disk and page-file figures to 0.
  m["wmi"]["ROOT\\CIMV2"] = nullptr;
  SimRig rig(Json::parse(m.dump()));
  Json s = stats_of(rig);
  EXPECT_EQ(s["cpu_freq_mhz"], 4200);  // fastest logical processor
  EXPECT_TRUE(s["gpu_usage_percent"].is_null());
  EXPECT_TRUE(s["gpu_vram_used_mb"].is_null());
  EXPECT_TRUE(s["gpu_vram_total_mb"].is_null());
  EXPECT_EQ(s["disk_read_mbps"], 0.0);
  EXPECT_EQ(s["pagefile_total_mb"], 0);
}

TEST(RealtimeStats, TinyMemoryGivesZeroPercent) {
  Json m = full_machine();
  // 1048575 bytes is one byte short of 1 MiB, so the total reads as 0 MB and the percentage as 0
  // even with nothing available.
  m["system"]["memory"] = {{"total_bytes", 1048575}, {"available_bytes", 0}};
  SimRig rig(Json::parse(m.dump()));
  Json s = stats_of(rig);
  EXPECT_EQ(s["ram_usage_percent"], 0.0);
  EXPECT_EQ(s["ram_total_mb"], 0);
}

TEST(RealtimeStats, DriveTemperatureSources) {
  // Wraps the given bytes into the VendorSpecific array of one failure-prediction row.
  auto smart_row = [](std::vector<int> bytes) {
    Json arr = Json::array();
    for (int b : bytes) arr.push_back({{"u8", b}});
    return Json{{"VendorSpecific", {{"arr", arr}}}};
  };
  // header, then 12-byte entries: id, flags×2, value, worst, raw[0]…
  std::vector<int> a194_0_a190_41 = {0, 0,   194, 0, 0,   100, 100, 0, 0, 0, 0, 0, 0,
                                     0, 190, 0,   0, 100, 100, 41,  0, 0, 0, 0, 0, 0};
  std::vector<int> a194_120 = {0, 0, 194, 0, 0, 100, 100, 120, 0, 0, 0, 0, 0, 0};
  // Three sensor rows from the hardware monitor; in the cases below, 47.5 (the third row's value)
  // is the one reported.
  Json sensors = {{{"Name", {{"str", "CPU Core"}}}, {"Value", {{"f32", 55.0}}}},
                  {{"Name", {{"str", "Samsung SSD 980"}}}, {"Value", {{"f64", 44.0}}}},
                  {{"Name", {{"str", "NVMe Temperature"}}}, {"Value", {{"f32", 47.5}}}}};
  struct Case {
    const char* what;
    Json smart;    // null: namespace missing
    Json sensors;  // null: namespace missing
    Json expected;
  };
  // A usable drive reading is enough on its own. An unusable reading, an empty answer or an
  // unreachable root\wmi leaves the sensor rows to decide, and with neither source the field is
  // null.
  std::vector<Case> cases = {
      {"194 reads 0, 190 reads 41", {smart_row(a194_0_a190_41)}, nullptr, 41.0},
      {"raw 120 ignored, tool sensor used", {smart_row(a194_120)}, {{wql::kTemperatureSensors, sensors}}, 47.5},
      {"no drive data, no tool", Json::array(), nullptr, nullptr},
      {"root\\wmi unreachable", nullptr, {{wql::kTemperatureSensors, sensors}}, 47.5},
  };
  for (const auto& c : cases) {
    Json m = full_machine();
    if (c.smart.is_null()) m["wmi"]["root\\wmi"] = nullptr;
    else m["wmi"]["root\\wmi"] = {{wql::kFailurePredictData, c.smart}};
    m["wmi"]["root\\OpenHardwareMonitor"] = c.sensors;
    SimRig rig(Json::parse(m.dump()));
    EXPECT_EQ(stats_of(rig)["nvme_temp_celsius"], c.expected) << c.what;
  }
}

TEST(RealtimeStats, EngineLoadRules) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, uint64_t>> rows;
    std::optional<float> expected;
  };
  // 70 + 50 on one adapter caps at 100. A name without phys_ joins phys_0, giving 20 + 15 = 35. A
  // trailing phys also lands in phys_0, giving 20 + 5 = 25, which shows lower-case 3d matches too.
  // With no 3D engine the load is unknown, not 0.
  std::vector<Case> cases = {
      {"sum per adapter capped at 100", {{"x_phys_0_eng_0_engtype_3D", 70}, {"x_phys_0_eng_1_engtype_3D", 50}}, 100.0f},
      {"no phys segment counts as phys_0", {{"engtype_3D_a", 20}, {"x_phys_0_engtype_3D", 15}}, 35.0f},
      {"phys as the last segment has no key of its own", {{"engtype_3d_phys", 20}, {"x_phys_0_engtype_3d", 5}}, 25.0f},
      {"only other engines", {{"x_phys_0_engtype_Copy", 80}}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<platform::WmiRow> rows;
    for (const auto& [name, util] : c.rows) {
      platform::WmiRow r;
      r.props["Name"] = name;
      r.props["UtilizationPercentage"] = util;
      rows.push_back(r);
    }
    EXPECT_EQ(gpu_engine_load(rows), c.expected) << c.what;
  }
}

TEST(RealtimeStats, StatsArgumentDecodesStrictly) {
  SimRig rig(Json::parse(full_machine().dump()));
  Json stats = stats_of(rig);
  // Decoding a sample and encoding it again must give back the same JSON.
  auto round = RealtimeStats::from_json(stats).to_json();
  EXPECT_EQ(round, stats);

  Json partial = stats;
  partial.erase("gpu_usage_percent");  // optional: may be absent
  partial["extra"] = 1;                // unknown keys are ignored
  EXPECT_TRUE(rig.call("analyze_bottleneck", {{"stats", partial}}).has_value());

  Json missing = stats;
  missing.erase("ram_used_mb");
  auto r = rig.call("analyze_bottleneck", {{"stats", missing}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "invalid args `stats` for command `analyze_bottleneck`: missing field `ram_used_mb`");

  Json fraction = stats;
  fraction["cpu_freq_mhz"] = 4.5;
  // A fraction where a whole number is expected is rejected, here by another command that takes
  // the same argument.
  EXPECT_FALSE(rig.call("record_frame", {{"stats", fraction}}).has_value());

  // Without a stats key, the error names the missing key rather than a field.
  auto absent = rig.call("deep_analyze", {{"processes", Json::array()}});
  ASSERT_FALSE(absent.has_value());
  EXPECT_EQ(absent.error(), "command deep_analyze missing required key stats");
}

// Counts the samples taken (one nvidia-smi start each) and holds the first one inside its usage
// window until the other callers are waiting for it.
class HeldSampler final : public test::ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  // Each nvidia-smi start is one sample, so the count shows how many samples ran.
  Result<platform::ProcessOutput> run(std::string_view program, const std::vector<std::string>& args) override {
    if (program == "nvidia-smi") ++samples;
    return inner_.run(program, args);
  }
  // The first sleep, the usage window, waits until release_when is true or 20 seconds pass, then
  // clears the condition so later sleeps go straight to the simulator.
  void sleep_ms(uint64_t ms) override {
    if (release_when) {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!release_when() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      release_when = nullptr;
    }
    inner_.sleep_ms(ms);
  }
  // Atomic because callers on several threads may reach run.
  std::atomic<int> samples{0};
  std::function<bool()> release_when;
};

// Eight threads ask at once. The sampling one is held until callers_sharing_sample reports the
// other seven waiting on it, so all eight must get the same sample from one nvidia-smi start.
TEST(RealtimeStats, CallersArrivingDuringASampleShareIt) {
  Json m = full_machine();
  m["programs"]["nvidia-smi"] = Json::array({{{"exit", 0}, {"stdout", "45, 61, 3120, 12282\n"}}});
  auto sim = test::sim(Json::parse(m.dump()));
  HeldSampler platform(*sim);
  NullEmitter emitter;
  Context ctx(platform, emitter);
  constexpr int kCallers = 8;
  platform.release_when = [&] { return callers_sharing_sample(ctx) == kCallers - 1; };

  // Pre-filled with failures, so a thread that never stores its answer fails the check below.
  std::vector<Result<RealtimeStats>> answers(kCallers, fail("not answered"));
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) callers.emplace_back([&, i] { answers[i] = get_realtime_stats(ctx); });
  for (auto& t : callers) t.join();

  EXPECT_EQ(platform.samples, 1);
  for (const auto& a : answers) {
    ASSERT_TRUE(a.has_value()) << a.error();
    EXPECT_EQ(a->to_json(), answers[0]->to_json());
  }
  // Once answered, no caller is left registered on the finished sample.
  EXPECT_EQ(callers_sharing_sample(ctx), 0u);
  // Once it has been answered, the next call takes a sample of its own.
  auto later = get_realtime_stats(ctx);
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(platform.samples, 2);
  // A strictly later timestamp shows that the later call measured again.
  EXPECT_GT(later->timestamp_ms, answers[0]->timestamp_ms);
}

// Counts connections and queries per namespace, and can hold nvidia-smi as a hung driver does.
class WatchedPlatform final : public test::ForwardingPlatform {
 public:
  explicit WatchedPlatform(platform::SimPlatform& sim) : ForwardingPlatform(sim), sim_(sim) {}
  // Counts every connection attempt, refused ones included, and wraps each successful connection
  // so its queries are counted too.
  Result<std::unique_ptr<platform::WmiConnection>> wmi_connect(std::string_view ns) override {
    std::lock_guard lock(mutex);
    ++connects[std::string(ns)];
    auto c = inner_.wmi_connect(ns);
    if (!c) return c;
    return std::unique_ptr<platform::WmiConnection>(new Counted(std::move(*c), *this, std::string(ns)));
  }
  // While hold is set, an nvidia-smi start waits up to 20 seconds for release. The wait gives up
  // the mutex, so the counters stay usable meanwhile.
  Result<platform::ProcessOutput> run(std::string_view program, const std::vector<std::string>& args) override {
    {
      std::unique_lock lock(mutex);
      if (program == "nvidia-smi" && hold) {
        ++held;
        released.wait_for(lock, std::chrono::seconds(20), [&] { return !hold; });
      }
    }
    return inner_.run(program, args);
  }
  // hold changes under the mutex, so a waiter can't miss it between its check and its wait.
  void release() {
    {
      std::lock_guard lock(mutex);
      hold = false;
    }
    released.notify_all();
  }
  // Moves the simulated clock, which drives the rereading and retry intervals.
  void advance(uint64_t ms) { sim_.advance_ms(ms); }

  std::mutex mutex;
  std::condition_variable released;
  bool hold = false;
  std::atomic<int> held{0};
  std::map<std::string, int> connects;
  std::map<std::string, int> queries;  // "namespace|query"

 private:
  // Forwards each query after counting it under the owner's mutex; the owner must outlive every
  // connection it hands out.
  struct Counted final : platform::WmiConnection {
    Counted(std::unique_ptr<platform::WmiConnection> inner, WatchedPlatform& owner, std::string ns)
        : inner(std::move(inner)), owner(owner), ns(std::move(ns)) {}
    Result<std::vector<platform::WmiRow>> query(std::string_view wql) override {
      {
        std::lock_guard lock(owner.mutex);
        ++owner.queries[ns + "|" + std::string(wql)];
      }
      return inner->query(wql);
    }
    std::unique_ptr<platform::WmiConnection> inner;
    WatchedPlatform& owner;
    std::string ns;
  };
  platform::SimPlatform& sim_;
};

Json smart_rows(int celsius) {
  Json arr = Json::array();
  for (int b : {0, 0, 194, 0, 0, 100, 100, celsius, 0, 0, 0, 0, 0, 0}) arr.push_back({{"u8", b}});
  return {{{"VendorSpecific", {{"arr", arr}}}}};
}

TEST(RealtimeStats, ConnectionsAreKeptAndFailuresRetriedMinutesLater) {
  const std::string cimv2 = "ROOT\\CIMV2|", smart = "root\\wmi|" + std::string(wql::kFailurePredictData);
  struct Machine {
    Json smart;  // null: root\wmi refuses the connection
    Json expected_celsius;
    int sensor_connects;  // in the first 5 minutes
  } machines[] = {
      {smart_rows(41), 41.0, 0},  // the drive answers: no hardware monitor needed
      {nullptr, nullptr, 1},      // no drive data and no monitor installed: each failure remembered
  };
  for (const auto& machine : machines) {
    Json m = full_machine();
    m["wmi"]["root\\wmi"] = machine.smart.is_null() ? Json() : Json{{wql::kFailurePredictData, machine.smart}};
    // With the engine query failing, graphics load has no WMI source, yet used video memory still
    // reads 2048 from the adapter rows.
    m["wmi"]["ROOT\\CIMV2"].erase(wql::kGpuEngine);  // a counter class this system lacks
    auto sim = test::sim(Json::parse(m.dump()));
    WatchedPlatform platform(*sim);
    NullEmitter emitter;
    Context ctx(platform, emitter);
    // Each sample advances the simulated clock by one second, as the page's polling does.
    auto sample = [&] {
      auto s = get_realtime_stats(ctx);
      EXPECT_TRUE(s.has_value());
      platform.advance(1000);
      return s ? s->to_json() : Json();
    };
    // A minute and a half of the page's polling.
    for (int i = 0; i < 90; ++i) {
      Json s = sample();
      EXPECT_EQ(s["nvme_temp_celsius"], machine.expected_celsius) << i;
      EXPECT_EQ(s["gpu_vram_used_mb"], 2048) << i;
    }
    // One CIMV2 connection serves all 90 samples, and the page-file query runs on every one of
    // them.
    EXPECT_EQ(platform.connects["ROOT\\CIMV2"], 1);
    EXPECT_EQ(platform.queries[cimv2 + std::string(wql::kPageFileUsage)], 90);
    // The failed engine query is tried once and not again within the 90 seconds.
    EXPECT_EQ(platform.queries[cimv2 + std::string(wql::kGpuEngine)], 1);
    // root\wmi is connected once, whether it answers or refuses.
    EXPECT_EQ(platform.connects["root\\wmi"], 1);
    EXPECT_EQ(platform.queries[smart], machine.smart.is_null() ? 0 : 2);  // the drive is read once a minute
    EXPECT_EQ(platform.connects["root\\OpenHardwareMonitor"], machine.sensor_connects);

    platform.advance(5 * 60 * 1000);  // the failed sources are asked again
    sample();
    // After five more minutes the engine query is tried a second time.
    EXPECT_EQ(platform.queries[cimv2 + std::string(wql::kGpuEngine)], 2);
    // Only a refused root\wmi connection is attempted again; a working one is kept.
    EXPECT_EQ(platform.connects["root\\wmi"], machine.smart.is_null() ? 2 : 1);
    EXPECT_EQ(platform.connects["root\\OpenHardwareMonitor"], 2 * machine.sensor_connects);
  }
}

// One sample completes normally. Then nvidia-smi is held, so the next sample hangs inside a pool
// worker, while twenty polls each return at once with the earlier sample.
TEST(RealtimeStats, ABusySamplerAnswersItsPreviousSample) {
  Json m = full_machine();
  m["programs"]["nvidia-smi"] = Json::array({{{"exit", 0}, {"stdout", "45, 61, 3120, 12282\n"}}});
  auto sim = test::sim(Json::parse(m.dump()));
  WatchedPlatform platform(*sim);
  NullEmitter emitter;
  Context ctx(platform, emitter);
  auto previous = get_realtime_stats(ctx);
  ASSERT_TRUE(previous.has_value());

  WorkerPool pool;
  {
    std::lock_guard lock(platform.mutex);
    platform.hold = true;
  }
  std::promise<Result<RealtimeStats>> blocked;
  // This call becomes the hung sample; the loop below waits until it is inside nvidia-smi.
  pool.submit([&] { blocked.set_value(get_realtime_stats(ctx)); });
  while (platform.held == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  // The page keeps polling once a second while nvidia-smi hangs: every poll answers at once.
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the worker of the last poll is idle again
    std::promise<Result<RealtimeStats>> answer;
    pool.submit([&] { answer.set_value(get_realtime_stats(ctx)); });
    auto a = answer.get_future().get();
    ASSERT_TRUE(a.has_value()) << a.error();
    EXPECT_EQ(a->to_json(), previous->to_json());
  }
  // At most two threads: the hung worker and one that serves every poll in turn.
  EXPECT_LE(pool.thread_count(), 2u);

  platform.release();
  auto fresh = blocked.get_future().get();
  ASSERT_TRUE(fresh.has_value());
  // The held call finishes with its own fresh reading once released.
  EXPECT_EQ(fresh->to_json()["gpu_usage_percent"], 45.0);
  // No poll started nvidia-smi while the sample hung.
  EXPECT_EQ(platform.held, 1);
}

// An exception inside the locked function reaches the caller and poisons the lock; later callers
// get the poisoned-lock error instead of the function's result.
TEST(SlotLock, AHolderThatThrowsBreaksTheLock) {
  SlotLock lock;
  EXPECT_THROW(with_slot_lock(lock, []() -> Result<int> { throw std::runtime_error("boom"); }), std::runtime_error);
  auto r = with_slot_lock(lock, []() -> Result<int> { return 1; });
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace halvex::monitor
