// The real binary on a simulated machine, one batch per scenario.
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "platform/wql.h"

namespace halvex {
namespace {

using test::json_lines;
using test::run_halvex;
using test::TempDir;
using test::write_text;

std::vector<Json> batch(const Json& machine, const std::vector<Json>& lines) {
  TempDir dir;
  write_text(dir / "machine.json", machine.dump());
  std::string input;
  for (const auto& l : lines) input += l.dump() + "\n";
  auto r = run_halvex({"--platform", "sim:" + (dir / "machine.json").string(), "batch"}, input);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto out = json_lines(r.out);
  EXPECT_EQ(out.size(), lines.size()) << r.out;
  return out;
}

// Shapes a batch request; args defaults to an empty object.
Json cmd(const char* name, Json args = Json::object()) { return {{"command", name}, {"args", std::move(args)}}; }

// Builds the fixed simulated machine: one processor, a memory total one byte short of 1 MiB with
// nothing available, and WMI answers for the clock, performance, graphics engines and drive data.
// nvidia-smi answers are added only when given.
Json machine(Json nvidia_answers) {
  Json m = Json::parse(R"J({
    "clock": {"start_ms": 1700000000000},
    "system": {"cpus": [{"brand": "Sim CPU", "mhz": 3900}], "cpu_usage_percent": 20,
               "memory": {"total_bytes": 1048575, "available_bytes": 0}},
    "wmi": {
      "ROOT\\CIMV2": {
        "SELECT MaxClockSpeed FROM Win32_Processor": [{"MaxClockSpeed": {"u32": 4700}}],
        "SELECT PercentProcessorPerformance FROM Win32_PerfFormattedData_Counters_ProcessorInformation WHERE Name='_Total'":
          [{"PercentProcessorPerformance": {"u64": 123}}],
        "SELECT Name, UtilizationPercentage FROM Win32_PerfFormattedData_GPUPerformanceCounters_GPUEngine": [
          {"Name": {"str": "pid_1_luid_0x0_0x1_phys_0_eng_0_engtype_3D"}, "UtilizationPercentage": {"u32": 30}},
          {"Name": {"str": "pid_2_luid_0x0_0x1_phys_0_eng_0_engtype_3D"}, "UtilizationPercentage": {"u32": 25}},
          {"Name": {"str": "pid_3_luid_0x0_0x2_phys_1_eng_0_engtype_3D"}, "UtilizationPercentage": {"u32": 40}}]
      },
      "root\\wmi": {"SELECT VendorSpecific FROM MSStorageDriver_FailurePredictData": [
        {"VendorSpecific": {"arr": [{"u8": 16}, {"u8": 0},
          {"u8": 194}, {"u8": 0}, {"u8": 0}, {"u8": 100}, {"u8": 100}, {"u8": 0}, {"u8": 0}, {"u8": 0}, {"u8": 0}, {"u8": 0}, {"u8": 0}, {"u8": 0},
          {"u8": 190}, {"u8": 0}, {"u8": 0}, {"u8": 100}, {"u8": 100}, {"u8": 41}, {"u8": 0}, {"u8": 0}, {"u8": 0}, {"u8": 0}, {"u8": 0}, {"u8": 0}]}}]}
    }
  })J");
  // A null argument leaves nvidia-smi out of the machine, so the graphics figures come from WMI.
  if (!nvidia_answers.is_null()) m["programs"]["nvidia-smi"] = std::move(nvidia_answers);
  return m;
}

TEST(MonitorBatch, LiveStatisticsSources) {
  auto out = batch(machine(Json::parse(R"J([{"args": null, "exit": 0, "stdout": "45, 61, 3120, 12282\n"}])J")),
                   {cmd("get_realtime_stats")});
  const Json& s = out[0]["ok"];
  // 123% of the 4700 MHz rated clock: 123 × 4700 / 100 = 5781.
  EXPECT_EQ(s["cpu_freq_mhz"], 5781);
  // The four nvidia-smi columns map to load, temperature, and used and total video memory.
  EXPECT_EQ(s["gpu_usage_percent"], 45.0);
  EXPECT_EQ(s["gpu_temp_celsius"], 61.0);
  EXPECT_EQ(s["gpu_vram_used_mb"], 3120);
  EXPECT_EQ(s["gpu_vram_total_mb"], 12282);
  // The drive temperature comes from the failure-prediction row, since this machine has no
  // hardware monitor.
  EXPECT_EQ(s["nvme_temp_celsius"], 41.0);
  // A total under 1 MiB reads as 0 MB, and the percentage is then 0 even though nothing is
  // available.
  EXPECT_EQ(s["ram_usage_percent"], 0.0);
  // The start time plus the 100 ms the sample spends measuring usage.
  EXPECT_EQ(s["timestamp_ms"], 1700000000100ull);

  // Too few columns, [N/A] in a column, or a non-zero exit each discard the nvidia-smi answer
  // entirely. Load then falls back to the engine counters, where 30 + 25 on phys_0 gives 55, and
  // temperature has no other source.
  for (const char* answer :
       {R"J([{"exit": 0, "stdout": "45, 61, 3120\n"}])J", R"J([{"exit": 0, "stdout": "[N/A], 61, 3120, 12282\n"}])J",
        R"J([{"exit": 1, "stdout": "45, 61, 3120, 12282\n"}])J"}) {
    auto fb = batch(machine(Json::parse(answer)), {cmd("get_realtime_stats")});
    EXPECT_EQ(fb[0]["ok"]["gpu_usage_percent"], 55.0) << answer;
    EXPECT_TRUE(fb[0]["ok"]["gpu_temp_celsius"].is_null()) << answer;
  }
}

TEST(MonitorBatch, AnalysesOfAGivenSample) {
  Json hot = {{"cpu_usage_percent", 50}, {"cpu_freq_mhz", 4000},      {"cpu_temp_celsius", 91},  {"ram_used_mb", 8000},
              {"ram_total_mb", 16384},   {"ram_usage_percent", 48.8}, {"gpu_usage_percent", 99}, {"disk_read_mbps", 0},
              {"disk_write_mbps", 0},    {"pagefile_used_mb", 0},     {"pagefile_total_mb", 0},  {"timestamp_ms", 1}};
  Json busy = hot;
  busy["cpu_temp_celsius"] = nullptr;
  busy["cpu_usage_percent"] = 95;
  busy["gpu_usage_percent"] = 40;
  busy["ram_usage_percent"] = 50;
  // One process serves all three requests; the failing third request gets an error line instead of
  // ending the run.
  auto out = batch(machine(nullptr), {cmd("analyze_bottleneck", {{"stats", hot}}),
                                      cmd("deep_analyze", {{"stats", busy}, {"processes", Json::array()}}),
                                      cmd("deep_analyze", {{"stats", busy}})});
  EXPECT_EQ(out[0]["ok"]["bottleneck"], "thermal_cpu");
  // Processor heat at 91°C wins over 99% graphics load, giving 0.55 as in the unit test.
  EXPECT_EQ(out[0]["ok"]["severity"], 0.55);
  EXPECT_EQ(out[0]["ok"]["description"],
            "Температура CPU 91°C — процессор снижает частоту для защиты. Производительность резко упала.");
  EXPECT_EQ(out[1]["ok"]["health_score"], 69);
  EXPECT_EQ(out[1]["ok"]["summary"], "Обнаружено 1 критических проблем — немедленно требует внимания");
  EXPECT_EQ(out[2]["error"], "command deep_analyze missing required key processes");
}

}  // namespace
}  // namespace halvex
