#pragma once
// One sample of the machine's live figures, and the sampler that takes it.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/context.h"
#include "lib/json.h"
#include "lib/result.h"

namespace halvex::monitor {

struct RealtimeStats {
  float cpu_usage_percent = 0;
  uint64_t cpu_freq_mhz = 0;
  std::optional<float> cpu_temp_celsius;
  uint64_t ram_used_mb = 0;
  uint64_t ram_total_mb = 0;
  float ram_usage_percent = 0;
  std::optional<float> gpu_usage_percent;
  std::optional<float> gpu_temp_celsius;
  std::optional<uint64_t> gpu_vram_used_mb;
  std::optional<uint64_t> gpu_vram_total_mb;
  float disk_read_mbps = 0;
  float disk_write_mbps = 0;
  std::optional<float> nvme_temp_celsius;
  uint64_t pagefile_used_mb = 0;
  uint64_t pagefile_total_mb = 0;
  uint64_t timestamp_ms = 0;

  Json to_json() const;
  static RealtimeStats from_json(const Json& j);
};

// One sample. A call that arrives while another call's sample is being taken answers the previous
// sample, or the one being taken when there is none yet.
Result<RealtimeStats> get_realtime_stats(Context& ctx);
// How many calls are waiting for the sample being taken (for tests and diagnostics).
size_t callers_sharing_sample(Context& ctx);

// The single sources, each a pure function of what its source answered.

// Clock from MaxClockSpeed and PercentProcessorPerformance rows; none when either is unusable.
std::optional<uint64_t> clock_from_counters(const std::vector<platform::WmiRow>& max_rows,
                                            const std::vector<platform::WmiRow>& perf_rows);

struct NvidiaSmiFigures {
  float usage = 0;
  float temp = 0;
  uint64_t vram_used_mb = 0;
  uint64_t vram_total_mb = 0;
};
// The first line of `nvidia-smi --query-gpu=... --format=csv,noheader,nounits`.
std::optional<NvidiaSmiFigures> parse_nvidia_smi(std::string_view stdout_text);

// The busiest adapter's summed 3D-engine load, capped at 100; none when no row qualifies.
std::optional<float> gpu_engine_load(const std::vector<platform::WmiRow>& rows);
// Largest DedicatedUsage in MiB; none when absent or 0.
std::optional<uint64_t> dedicated_vram_mb(const std::vector<platform::WmiRow>& rows);
// AdapterRAM of the first NVIDIA controller, else the largest one, in MiB; none when absent or 0.
std::optional<uint64_t> adapter_ram_mb(const std::vector<platform::WmiRow>& rows);
// Temperature from the drives' self-monitoring attribute bytes (194 or 190).
std::optional<float> smart_temperature(const std::vector<platform::WmiRow>& rows);
// Temperature of the first drive sensor of the hardware-monitoring tool.
std::optional<float> sensor_drive_temperature(const std::vector<platform::WmiRow>& rows);

// An unsigned WMI integer: only the 32- and 64-bit unsigned kinds count.
std::optional<uint64_t> wmi_unsigned(const platform::WmiValue& v);

}  // namespace halvex::monitor
