/*
 * Takes one sample of the machine's live figures and converts it to and from JSON: processor load
 * and clock, memory, GPU load and memory, disk throughput, page file and drive temperature.
 * get_realtime_stats keeps a per-context SamplerSlot and lets one caller at a time run
 * take_sample; other callers get the previous sample, or the one being taken. take_sample reads
 * the system monitor first, then the NVIDIA library or tool, then WMI queries through
 * KeptNamespace objects. Those objects hold their connection and hold back sources that failed.
 * The parsing helpers are pure functions of the rows or text a source returned, so each can be
 * tested alone.
 */
#include "commands/monitor/realtime_stats.h"

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <set>

#include "lib/slot_lock.h"
#include "lib/text.h"
#include "lib/files.h"
#include "platform/optional_services.h"
#include "platform/wql.h"

namespace halvex::monitor {

using platform::WmiRow;

namespace {

constexpr std::string_view kCimv2 = "ROOT\\CIMV2";

// Bytes in a mebibyte; byte counts are divided by it with truncation, so 1572864 bytes give 1.
constexpr uint64_t kMiB = 1048576;

// A source that failed is asked again only after this long: a namespace that is missing (no
// hardware monitor installed) or refused (root\wmi without administrator rights) would otherwise
// fail, and be logged by the system, every second.
constexpr uint64_t kRetryFailedMs = 5 * 60 * 1000;
// Drive temperatures change slowly, and the self-monitoring query is the costliest one.
constexpr uint64_t kSmartEveryMs = 60 * 1000;

// For example, with not_before 301000, a now of 1000 is not due, while a now of 0 after the clock
// moved back is due once not_before 400000 lies more than 300000 ahead.
bool due(uint64_t now, uint64_t not_before) {
  // A clock set back by more than the wait does not postpone the retry further.
  return now >= not_before || not_before - now > kRetryFailedMs;
}

// One WMI namespace, connected on first use and kept for the sampler's life.
class KeptNamespace {
 public:
  // Stores the namespace name only; no connection is attempted until the first query.
  explicit KeptNamespace(std::string_view ns) : ns_(ns) {}

  // The query's rows; none when the namespace or the query failed now or within the retry wait.
  std::optional<std::vector<WmiRow>> query(platform::Platform& p, std::string_view wql, uint64_t now) {
    // A query that failed waits out its own retry time even while the connection works, so one
    // class missing from this system does not hold back the other queries.
    auto failed = failed_queries_.find(wql);
    if (failed != failed_queries_.end() && !due(now, failed->second)) return std::nullopt;
    if (!connected(p, now)) return std::nullopt;
    auto r = conn_->query(wql);
    if (!r) {
      // The wait is keyed by the query text, so every query has its own timer; insert_or_assign
      // restarts it on each new failure.
      failed_queries_.insert_or_assign(std::string(wql), now + kRetryFailedMs);
      // A query that answered on this connection before and fails now points at the connection
      // (the service restarted): the next use reconnects. One that never answered is itself the
      // fault (a class this system lacks, a refusal).
      if (answered_.contains(wql)) {
        conn_.reset();
        answered_.clear();
      }
      return std::nullopt;
    }
    // Success clears the query's wait; the iterator found earlier is still valid because nothing
    // touched the map on this path.
    if (failed != failed_queries_.end()) failed_queries_.erase(failed);
    // Remembering a query that answered lets a later failure of the same query be read as a lost
    // connection.
    answered_.emplace(wql);
    return std::move(*r);
  }

 private:
  // Connects at most once per retry wait: a failed connect records the time before which no new
  // attempt is made, and a success clears it.
  bool connected(platform::Platform& p, uint64_t now) {
    if (conn_) return true;
    if (retry_at_ && !due(now, *retry_at_)) return false;
    auto c = p.wmi_connect(ns_);
    if (!c) {
      retry_at_ = now + kRetryFailedMs;
      return false;
    }
    retry_at_.reset();
    conn_ = std::move(*c);
    return true;
  }

  std::string ns_;
  std::unique_ptr<platform::WmiConnection> conn_;
  // Time before which no reconnect is tried; empty when no connect has failed since the last
  // success.
  std::optional<uint64_t> retry_at_;
  // Retry time per failed query text; std::less<> lets string_view lookups run without building a
  // std::string.
  std::map<std::string, uint64_t, std::less<>> failed_queries_;
  std::set<std::string, std::less<>> answered_;  // on the current connection
};

// The sampler's long-lived state, created on the first call: the figures object, the WMI
// namespaces, the last drive reading, and the sample being taken. A caller that arrives while a
// sample is taken answers the previous one (a hung tool must not hold a worker per second), or,
// before there is one, waits for it and shares its answer. Still one sample at a time.
struct SamplerSlot {
  SlotLock lock;
  std::unique_ptr<platform::SystemMonitor> monitor;
  KeptNamespace cimv2{kCimv2};
  KeptNamespace smart{"root\\wmi"};
  KeptNamespace sensors{"root\\OpenHardwareMonitor"};
  // When the self-monitoring query was last attempted; it is set before the query, so a failed
  // read also waits kSmartEveryMs.
  std::optional<uint64_t> smart_read_at;
  // Last drive temperature from that query, reused by every sample until the next read; none when
  // the read gave nothing.
  std::optional<float> smart_celsius;

  std::mutex flight_mutex;
  // Shared result of the sample being taken; empty when no sample is in progress.
  std::optional<std::shared_future<Result<RealtimeStats>>> in_flight;
  // Last successful sample, kept across calls; a failed sample leaves it unchanged.
  std::optional<RealtimeStats> previous;
  size_t sharing = 0;  // callers waiting for in_flight
};

}  // namespace

// Tries the 32-bit kind first. A signed or text value gives none, so callers either use
// value_or(0) or skip the row.
std::optional<uint64_t> wmi_unsigned(const platform::WmiValue& v) {
  if (auto x = v.as<uint32_t>()) return *x;
  if (auto x = v.as<uint64_t>()) return *x;
  return std::nullopt;
}

// Optional figures go through opt_json and floats through f32_json; the key names must match the
// ones from_json reads.
Json RealtimeStats::to_json() const {
  Json j = Json::object();
  j["cpu_usage_percent"] = f32_json(cpu_usage_percent);
  j["cpu_freq_mhz"] = cpu_freq_mhz;
  j["cpu_temp_celsius"] = opt_json(cpu_temp_celsius);
  j["ram_used_mb"] = ram_used_mb;
  j["ram_total_mb"] = ram_total_mb;
  j["ram_usage_percent"] = f32_json(ram_usage_percent);
  j["gpu_usage_percent"] = opt_json(gpu_usage_percent);
  j["gpu_temp_celsius"] = opt_json(gpu_temp_celsius);
  j["gpu_vram_used_mb"] = opt_json(gpu_vram_used_mb);
  j["gpu_vram_total_mb"] = opt_json(gpu_vram_total_mb);
  j["disk_read_mbps"] = f32_json(disk_read_mbps);
  j["disk_write_mbps"] = f32_json(disk_write_mbps);
  j["nvme_temp_celsius"] = opt_json(nvme_temp_celsius);
  j["pagefile_used_mb"] = pagefile_used_mb;
  j["pagefile_total_mb"] = pagefile_total_mb;
  j["timestamp_ms"] = timestamp_ms;
  return j;
}

// Reads every key back with field<>; the optional figures decode as std::optional, and the
// required ones are left for field to reject when missing or mistyped.
RealtimeStats RealtimeStats::from_json(const Json& j) {
  expect_object(j, "struct RealtimeStats");
  RealtimeStats s;
  s.cpu_usage_percent = field<float>(j, "cpu_usage_percent");
  s.cpu_freq_mhz = field<uint64_t>(j, "cpu_freq_mhz");
  s.cpu_temp_celsius = field<std::optional<float>>(j, "cpu_temp_celsius");
  s.ram_used_mb = field<uint64_t>(j, "ram_used_mb");
  s.ram_total_mb = field<uint64_t>(j, "ram_total_mb");
  s.ram_usage_percent = field<float>(j, "ram_usage_percent");
  s.gpu_usage_percent = field<std::optional<float>>(j, "gpu_usage_percent");
  s.gpu_temp_celsius = field<std::optional<float>>(j, "gpu_temp_celsius");
  s.gpu_vram_used_mb = field<std::optional<uint64_t>>(j, "gpu_vram_used_mb");
  s.gpu_vram_total_mb = field<std::optional<uint64_t>>(j, "gpu_vram_total_mb");
  s.disk_read_mbps = field<float>(j, "disk_read_mbps");
  s.disk_write_mbps = field<float>(j, "disk_write_mbps");
  s.nvme_temp_celsius = field<std::optional<float>>(j, "nvme_temp_celsius");
  s.pagefile_used_mb = field<uint64_t>(j, "pagefile_used_mb");
  s.pagefile_total_mb = field<uint64_t>(j, "pagefile_total_mb");
  s.timestamp_ms = field<uint64_t>(j, "timestamp_ms");
  return s;
}

// Uses the first row of each query and scales the maximum speed by the performance percentage; for
// example, 3600 MHz at 120 gives 4320 MHz and at 50 gives 1800. A percentage of 0 gives the
// maximum speed rather than 0 MHz.
std::optional<uint64_t> clock_from_counters(const std::vector<WmiRow>& max_rows, const std::vector<WmiRow>& perf_rows) {
  if (max_rows.empty() || perf_rows.empty()) return std::nullopt;
  auto max_clock = max_rows.front().get("MaxClockSpeed").as<uint32_t>();
  auto perf = wmi_unsigned(perf_rows.front().get("PercentProcessorPerformance"));
  if (!max_clock || !perf) return std::nullopt;
  if (*perf == 0) return uint64_t{*max_clock};
  return *perf * uint64_t{*max_clock} / 100;
}

// Reads only the first line and splits it on commas, trimming each part. For example, "35, 61,
// 2048, 8192" gives usage 35, temperature 61, and 2048 used of 8192 total. Fewer than four parts,
// or any of the four that does not parse, gives none; parts after the fourth are ignored.
std::optional<NvidiaSmiFigures> parse_nvidia_smi(std::string_view out) {
  auto line = text::trim(out.substr(0, out.find('\n')));
  std::vector<std::string_view> parts;
  while (true) {
    auto comma = line.find(',');
    parts.push_back(text::trim(line.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  if (parts.size() < 4) return std::nullopt;
  auto usage = text::parse_float(parts[0]);
  auto temp = text::parse_float(parts[1]);
  auto used = text::parse_unsigned<uint64_t>(parts[2]);
  auto total = text::parse_unsigned<uint64_t>(parts[3]);
  if (!usage || !temp || !used || !total) return std::nullopt;
  return NvidiaSmiFigures{*usage, *temp, *used, *total};
}

// Only rows whose lower-cased name contains engtype_3d count; the adapter key comes from the
// segment following a "phys" segment when the name is split on underscores.
std::optional<float> gpu_engine_load(const std::vector<WmiRow>& rows) {
  std::map<std::string, float> per_adapter;
  for (const auto& row : rows) {
    const auto* name = row.get("Name").text();
    auto util = wmi_unsigned(row.get("UtilizationPercentage"));
    if (!name || !util) continue;
    auto lower = text::lower_ascii(*name);
    if (lower.find("engtype_3d") == std::string::npos) continue;
    std::vector<std::string_view> segs;
    std::string_view rest = lower;
    while (true) {
      auto us = rest.find('_');
      segs.push_back(rest.substr(0, us));
      if (us == std::string_view::npos) break;
      rest.remove_prefix(us + 1);
    }
    // A name with no phys segment followed by another segment counts toward adapter phys_0.
    std::string key = "phys_0";
    for (size_t i = 0; i + 1 < segs.size(); ++i)
      if (segs[i] == "phys") {
        key = "phys_" + std::string(segs[i + 1]);
        break;
      }
    // Engines of one adapter are summed, so two 3D rows on phys_0 at 40 and 70 give 110, which the
    // cap below turns into 100.
    per_adapter[key] += static_cast<float>(*util);
  }
  if (per_adapter.empty()) return std::nullopt;
  float best = 0;
  for (const auto& [k, v] : per_adapter) best = std::max(best, v);
  return std::min(best, 100.0f);
}

// Takes the largest DedicatedUsage across rows, not their sum; for example, 2147483648 bytes gives
// 2048.
std::optional<uint64_t> dedicated_vram_mb(const std::vector<WmiRow>& rows) {
  std::optional<uint64_t> best;
  for (const auto& row : rows)
    if (auto v = wmi_unsigned(row.get("DedicatedUsage"))) best = std::max(best.value_or(0), *v);
  if (!best || *best == 0) return std::nullopt;
  return *best / kMiB;
}

// A controller whose name contains "nvidia" wins even when another reports more memory. Only when
// there is none does the largest AdapterRAM of any row count, including rows without a name.
std::optional<uint64_t> adapter_ram_mb(const std::vector<WmiRow>& rows) {
  std::optional<uint64_t> found;
  for (const auto& row : rows) {
    const auto* name = row.get("Name").text();
    auto ram = wmi_unsigned(row.get("AdapterRAM"));
    if (name && ram && text::lower_ascii(*name).find("nvidia") != std::string::npos) {
      found = ram;
      break;
    }
  }
  if (!found)
    for (const auto& row : rows)
      if (auto ram = wmi_unsigned(row.get("AdapterRAM"))) found = std::max(found.value_or(0), *ram);
  if (!found || *found == 0) return std::nullopt;
  return *found / kMiB;
}

// Each row's VendorSpecific bytes are read as 12-byte records from offset 2, with the attribute id
// at the record's start and the raw value 5 bytes in. The first matching record in any row wins.
std::optional<float> smart_temperature(const std::vector<WmiRow>& rows) {
  for (const auto& row : rows) {
    const auto* arr = row.get("VendorSpecific").array();
    if (!arr) continue;
    std::vector<uint8_t> bytes;
    for (const auto& e : *arr)
      if (auto b = e.as<uint8_t>()) bytes.push_back(*b);
    // Fewer than 14 bytes cannot hold the first record, which spans offsets 2 to 13.
    if (bytes.size() < 14) continue;
    for (size_t off = 2; off + 12 <= bytes.size(); off += 12) {
      uint8_t id = bytes[off];
      uint8_t raw = bytes[off + 5];
      // A raw value outside 1 to 119 is skipped, and the search goes on with the next record.
      if ((id == 194 || id == 190) && raw >= 1 && raw <= 119) return static_cast<float>(raw);
    }
  }
  return std::nullopt;
}

// The name must contain nvme, ssd or hdd in any case, and the value must lie strictly between 0
// and 120. The first such row, in query order, wins.
std::optional<float> sensor_drive_temperature(const std::vector<WmiRow>& rows) {
  for (const auto& row : rows) {
    const auto* name = row.get("Name").text();
    auto value = row.get("Value").as<float>();
    if (!name || !value) continue;
    auto lower = text::lower_ascii(*name);
    bool drive = lower.find("nvme") != std::string::npos || lower.find("ssd") != std::string::npos ||
                 lower.find("hdd") != std::string::npos;
    if (drive && *value > 0 && *value < 120) return *value;
  }
  return std::nullopt;
}

namespace {

// Runs under the slot lock so only one sample uses the shared monitor and namespaces; the monitor
// is created by the first sample and reused after.
Result<RealtimeStats> take_sample(Context& ctx, SamplerSlot& slot) {
  auto& p = ctx.platform();
  return with_slot_lock(slot.lock, [&]() -> Result<RealtimeStats> {
    if (!slot.monitor) slot.monitor = p.system_monitor();
    auto& mon = *slot.monitor;
    RealtimeStats s;

    // CPU is refreshed twice, 100 ms apart, before cpu_usage_percent is read; memory is refreshed
    // only once.
    mon.refresh_cpu();
    mon.refresh_memory();
    p.sleep_ms(100);
    mon.refresh_cpu();
    s.cpu_usage_percent = mon.cpu_usage_percent();

    // One timestamp, taken before the queries, serves every retry check and the self-monitoring
    // timer in this sample.
    const uint64_t now = p.now_ms();
    auto cimv2 = [&](std::string_view q) { return slot.cimv2.query(p, q, now); };

    std::optional<uint64_t> clock;
    if (auto max_rows = cimv2(wql::kMaxClockSpeed))
      if (auto perf_rows = cimv2(wql::kProcessorPerformance)) clock = clock_from_counters(*max_rows, *perf_rows);
    // Without both WMI answers, the clock is the highest per-core MHz the monitor lists, or 0 when
    // it lists no CPUs.
    if (!clock) {
      uint64_t best = 0;
      for (const auto& c : mon.cpus()) best = std::max(best, c.mhz);
      clock = best;
    }
    s.cpu_freq_mhz = *clock;

    auto mem = mon.memory();
    // Used memory is clamped at 0 when available exceeds total.
    uint64_t used_bytes = mem.total_bytes > mem.available_bytes ? mem.total_bytes - mem.available_bytes : 0;
    s.ram_used_mb = used_bytes / kMiB;
    s.ram_total_mb = mem.total_bytes / kMiB;
    // Below 1 MiB total, ram_total_mb would be 0, so the percentage is 0; otherwise, for example,
    // 12288 used of 16384 gives 75.
    s.ram_usage_percent =
        mem.total_bytes < kMiB ? 0.0f : static_cast<float>(s.ram_used_mb) / static_cast<float>(s.ram_total_mb) * 100.0f;

    // The driver's management library answers the same four figures as nvidia-smi without a
    // process per sample; the tool remains the source where the library is not there.
    std::optional<NvidiaSmiFigures> smi;
    // The library path is taken only when the platform object also derives from NvidiaLibrary and
    // reports a GPU; otherwise nvidia-smi is run.
    auto* nvml = dynamic_cast<platform::NvidiaLibrary*>(&p);
    if (auto lib = nvml ? nvml->nvidia_gpu() : std::nullopt) {
      smi = NvidiaSmiFigures{lib->usage_percent, lib->temp_celsius, lib->vram_used_mb, lib->vram_total_mb};
    } else {
      auto run = p.run("nvidia-smi", {"--query-gpu=utilization.gpu,temperature.gpu,memory.used,memory.total",
                                      "--format=csv,noheader,nounits"});
      // A tool that cannot start, fails, or prints nothing parseable leaves smi empty, and the WMI
      // counters take over.
      if (run && run->success()) smi = parse_nvidia_smi(utf8_lossy(run->out));
    }
    if (smi) {
      s.gpu_usage_percent = smi->usage;
      s.gpu_temp_celsius = smi->temp;
      s.gpu_vram_used_mb = smi->vram_used_mb;
      s.gpu_vram_total_mb = smi->vram_total_mb;
    } else {
      // On the WMI path, gpu_temp_celsius stays empty, and each figure is set only when its own
      // query answers.
      if (auto rows = cimv2(wql::kGpuEngine)) s.gpu_usage_percent = gpu_engine_load(*rows);
      if (auto rows = cimv2(wql::kGpuAdapterMemory)) s.gpu_vram_used_mb = dedicated_vram_mb(*rows);
      if (auto rows = cimv2(wql::kVideoControllerMemory)) s.gpu_vram_total_mb = adapter_ram_mb(*rows);
    }

    // Only the first row is read. Bytes per second become MiB per second; for example, 5242880
    // gives 5.0, and an unusable value gives 0.
    if (auto rows = cimv2(wql::kLogicalDiskRate); rows && !rows->empty()) {
      const auto& row = rows->front();
      constexpr float kPerMiB = 1.0f / 1048576.0f;
      s.disk_read_mbps = static_cast<float>(wmi_unsigned(row.get("DiskReadBytesPersec")).value_or(0)) * kPerMiB;
      s.disk_write_mbps = static_cast<float>(wmi_unsigned(row.get("DiskWriteBytesPersec")).value_or(0)) * kPerMiB;
    }
    // Sums all page-file rows as the query reports them, with no unit conversion.
    if (auto rows = cimv2(wql::kPageFileUsage))
      for (const auto& row : *rows) {
        s.pagefile_used_mb += wmi_unsigned(row.get("CurrentUsage")).value_or(0);
        s.pagefile_total_mb += wmi_unsigned(row.get("AllocatedBaseSize")).value_or(0);
      }

    // The costly query runs at most once per kSmartEveryMs. Samples in between reuse
    // smart_celsius, including a none from a failed read.
    if (!slot.smart_read_at || due(now, *slot.smart_read_at + kSmartEveryMs)) {
      slot.smart_read_at = now;
      auto rows = slot.smart.query(p, wql::kFailurePredictData, now);
      slot.smart_celsius = rows ? smart_temperature(*rows) : std::nullopt;
    }
    s.nvme_temp_celsius = slot.smart_celsius;
    // The hardware-monitor namespace is asked on every sample that lacks a self-monitoring figure,
    // subject to its own retry wait.
    if (!s.nvme_temp_celsius)
      if (auto rows = slot.sensors.query(p, wql::kTemperatureSensors, now))
        s.nvme_temp_celsius = sensor_drive_temperature(*rows);

    // Read after all queries, so it marks when the sample finished rather than the now used above.
    s.timestamp_ms = p.now_ms();
    return s;
  });
}

}  // namespace

// Only a caller that finds no sample in flight takes one. A later caller gets the previous
// successful sample at once or, before any success, waits on the same future.
Result<RealtimeStats> get_realtime_stats(Context& ctx) {
  auto& slot = ctx.slot<SamplerSlot>();
  std::promise<Result<RealtimeStats>> taking;
  {
    std::unique_lock lock(slot.flight_mutex);
    if (slot.in_flight && slot.previous) return *slot.previous;
    if (slot.in_flight) {
      auto shared = *slot.in_flight;
      ++slot.sharing;
      lock.unlock();
      // Decrements sharing on every way out of the wait, including when get rethrows.
      struct Leave {
        SamplerSlot& slot;
        ~Leave() {
          std::lock_guard l(slot.flight_mutex);
          --slot.sharing;
        }
      } leave{slot};
      return shared.get();  // rethrows what the sample threw
    }
    // Published under the lock, so the next caller sees a sample in flight before this one starts
    // taking it.
    slot.in_flight = taking.get_future().share();
  }
  // Cleared before the answer is published: a caller arriving after it takes a fresh sample.
  auto land = [&slot](const Result<RealtimeStats>* r) {
    std::lock_guard lock(slot.flight_mutex);
    slot.in_flight.reset();
    if (r && r->has_value()) slot.previous = **r;
  };
  try {
    auto r = take_sample(ctx, slot);
    land(&r);
    taking.set_value(r);
    return r;
  } catch (...) {
    // A throwing sample clears in_flight and keeps the previous sample. The exception goes to
    // every waiter through the future and is then rethrown here.
    land(nullptr);
    taking.set_exception(std::current_exception());
    throw;
  }
}

// Counts only callers waiting on the sample in flight; callers answered from previous are never
// counted.
size_t callers_sharing_sample(Context& ctx) {
  auto& slot = ctx.slot<SamplerSlot>();
  std::lock_guard lock(slot.flight_mutex);
  return slot.sharing;
}

}  // namespace halvex::monitor
