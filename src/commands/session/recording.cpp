/*
 * Records a play session as a list of frames, one per live stats sample passed to record_frame,
 * classifying each gap between samples as a stutter or not. The recording in progress lives in a
 * per-context RecordingSlot, and every entry point takes the slot's lock, so starting, recording,
 * querying and stopping are serialized against each other. record_frame measures the gap since the
 * previous sample, asks classify_frame for a cause using the frames so far, then appends the new
 * frame. stop_recording empties the slot, builds the summary with summarize and tries to save the
 * session before answering it.
 */
#include "commands/session/recording.h"

#include <algorithm>
#include <cmath>

#include "lib/slot_lock.h"
#include "lib/text.h"
#include "commands/session/session_store.h"

namespace halvex::session {

using text::f0;

namespace {

// last_frame_at is the arrival time of the previous sample, or the start time before any sample,
// and the next frame's gap is measured from it.
struct ActiveRecording {
  std::string id;
  std::vector<SessionFrame> frames;
  uint64_t started_at = 0;
  uint64_t last_frame_at = 0;
};

// active is empty while nothing is recording; every entry point below reads or changes it only
// under lock.
struct RecordingSlot {
  SlotLock lock;
  std::optional<ActiveRecording> active;
};

// A wall clock stepped backwards must not turn into an enormous gap.
uint64_t since(uint64_t now, uint64_t then) { return now > then ? now - then : 0; }

Classification make(StutterCause c, std::string reason) { return {c, std::move(reason)}; }

}  // namespace

// Checks run in a fixed order and the first match wins. The thermal and GPU-stall checks compare
// with the previous frame and fire even when the gap is normal; past them, a frame is a spike only
// if ft exceeds 1800 ms, or it is at least 51 ms and above 2.5 times the average of the last ten
// gaps.
Classification classify_frame(const monitor::RealtimeStats& s, const std::vector<SessionFrame>& previous, uint64_t ft,
                              uint64_t elapsed) {
  const float cpu = s.cpu_usage_percent;
  const float ram = s.ram_usage_percent;
  const float read = s.disk_read_mbps;
  const float write = s.disk_write_mbps;
  const std::optional<float> gpu = s.gpu_usage_percent;
  const float gpu0 = gpu.value_or(0.0f);

  // With no previous frames the average is 1000 ms, so the threshold is 2500 ms and the first
  // frame can only be a spike through the 1800 ms rule.
  float avg = 1000.0f;
  if (!previous.empty()) {
    size_t n = std::min<size_t>(10, previous.size());
    float sum = 0;
    for (size_t i = previous.size() - n; i < previous.size(); ++i) sum += static_cast<float>(previous[i].frame_time_ms);
    avg = sum / static_cast<float>(n);
  }

  // prev is the latest recorded frame; with none, the comparisons against the previous sample are
  // skipped.
  const SessionFrame* prev = previous.empty() ? nullptr : &previous.back();
  if (prev) {
    // Throttling is inferred from a CPU above 90°C together with CPU usage falling by more than 15
    // points since the previous frame.
    if (s.cpu_temp_celsius && *s.cpu_temp_celsius > 90.0f && prev->cpu_pct - 15.0f > cpu)
      return make(StutterCause::ThermalCpu, fmt::format("CPU thermal throttle: {}°C", text::f0(*s.cpu_temp_celsius)));
    // A missing current GPU reading counts as 100%, so the drop test cannot pass for any previous
    // usage up to 100% and this cause needs a current GPU figure.
    if (s.gpu_temp_celsius && prev->gpu_pct && *s.gpu_temp_celsius > 85.0f &&
        *prev->gpu_pct - 20.0f > gpu.value_or(100.0f))
      return make(StutterCause::ThermalGpu, fmt::format("GPU thermal throttle: {}°C", text::f0(*s.gpu_temp_celsius)));
    // A GPU dropping from above 50% to under 10% between two samples is read as a stall.
    if (gpu && prev->gpu_pct && *gpu < 10.0f && *prev->gpu_pct > 50.0f)
      return make(StutterCause::GpuStall, "GPU stall (driver hitch / pipeline compile)");
  }

  // Example: ten previous gaps averaging 16 ms give a threshold of 40 ms; a 45 ms gap is not a
  // spike because it is under 51 ms, while a 60 ms gap is.
  float scaled = avg * 2.5f;
  // A zero average gives threshold 0; the avg > 0 test below then leaves only the 1800 ms rule.
  uint64_t threshold = scaled > 0 ? static_cast<uint64_t>(scaled) : 0;
  bool spike = ft > 1800 || (avg > 0 && ft >= 51 && ft > threshold);

  // A gap that is not a spike is still flagged when RAM is over 92%; otherwise the empty
  // Classification, cause None, marks it as no stutter.
  if (!spike) {
    if (ram > 92.0f)
      return make(StutterCause::PagefileHit, fmt::format("RAM critical: {}% — активный pagefile", text::f0(ram)));
    return {};
  }

  // A missing GPU reading counts as low usage.
  const bool gpu_low = !gpu || *gpu < 20.0f;
  if (ram > 88.0f && write > 40.0f && cpu < 35.0f && gpu_low)
    return make(StutterCause::PagefileHit,
                fmt::format("Pagefile: RAM {}%, disk write {} MB/s — свап на диск", text::f0(ram), text::f0(write)));
  if (s.nvme_temp_celsius && *s.nvme_temp_celsius > 70.0f && cpu < 30.0f && gpu_low)
    return make(StutterCause::NvmeThermal,
                fmt::format("NVMe thermal throttle: {}°C — скорость диска снижена", text::f0(*s.nvme_temp_celsius)));
  // Heavy reads with idle CPU and GPU are taken as asset loading within the first 90 s of the
  // recording and as an SSD stall afterwards; a missing GPU reading counts as 0 here.
  if (cpu < 30.0f && gpu0 < 20.0f && read > 100.0f) {
    if (elapsed >= 90000)
      return make(StutterCause::SsdIoStall, fmt::format("SSD I/O stall: disk read {} MB/s, CPU {}%, GPU {}%",
                                                        text::f0(read), text::f0(cpu), text::f0(gpu0)));
    return make(StutterCause::Starter, fmt::format("Стартер: загрузка ассетов {} MB/s (CPU {}%, GPU {}%)",
                                                   text::f0(read), text::f0(cpu), text::f0(gpu0)));
  }
  // Reached only after the case above failed, so this covers reads of 50 to 100 MB/s, or heavier
  // reads with CPU from 30 to under 40% or GPU from 20 to under 25%.
  if (read > 50.0f && cpu < 40.0f && (!gpu || *gpu < 25.0f))
    return make(StutterCause::OsBackground,
                fmt::format("Фоновый I/O: {} MB/s — Defender/Update конкурирует с CS2", text::f0(read)));
  if (cpu > 90.0f) {
    // The message adds the previous CPU figure when usage jumped from under 70%.
    if (prev && prev->cpu_pct < 70.0f)
      return make(StutterCause::CpuSpike,
                  fmt::format("CPU spike: {}% (было {}%)", text::f0(cpu), text::f0(prev->cpu_pct)));
    return make(StutterCause::CpuSpike, fmt::format("CPU spike: {}%", text::f0(cpu)));
  }
  if (ram > 92.0f) return make(StutterCause::PagefileHit, fmt::format("RAM critical: {}%", text::f0(ram)));
  // The limit is 90% of total VRAM when the total is known, e.g. 8192 MB total gives 7372 MB, else
  // 11500 MB; the message shows 12288 as the total when it is unknown.
  if (s.gpu_vram_used_mb) {
    uint64_t limit = 11500;
    if (s.gpu_vram_total_mb) {
      float l = static_cast<float>(*s.gpu_vram_total_mb) * 0.9f;
      limit = l > 0 ? static_cast<uint64_t>(l) : 0;
    }
    if (*s.gpu_vram_used_mb > limit)
      return make(StutterCause::VramPressure,
                  fmt::format("VRAM pressure: {} / {} МБ", *s.gpu_vram_used_mb, s.gpu_vram_total_mb.value_or(12288)));
  }
  // Spikes left unexplained are reported as OS jitter with usage figures when over 1800 ms,
  // otherwise as a spike relative to the recent average.
  if (ft > 1800)
    return make(StutterCause::OsJitter,
                fmt::format("OS jitter: {}ms (CPU {}%, GPU {}%)", ft, text::f0(cpu), text::f0(gpu0)));
  return make(StutterCause::OsJitter, fmt::format("Frame spike: {}ms (avg {}ms)", ft, text::f0(avg)));
}

// Frame-time statistics skip frame 0, whose gap runs from start_recording rather than from a
// previous sample; the usage, RAM, disk and NVMe figures include every frame.
SessionInfo summarize(const std::string& id, uint64_t started_at, uint64_t ended_at,
                      const std::vector<SessionFrame>& frames) {
  SessionInfo info;
  info.id = id;
  info.started_at = started_at;
  info.ended_at = ended_at;
  info.duration_ms = since(ended_at, started_at);
  const size_t n = frames.size();
  info.frame_count = n;
  for (const auto& f : frames)
    if (f.is_stutter) ++info.stutter_count;

  if (n >= 2) {
    const size_t m = n - 1;
    std::vector<uint64_t> x;
    x.reserve(m);
    float sum = 0;
    for (size_t i = 1; i < n; ++i) {
      x.push_back(frames[i].frame_time_ms);
      sum += static_cast<float>(frames[i].frame_time_ms);
    }
    info.avg_frame_ms = sum / static_cast<float>(m);
    std::vector<uint64_t> sorted = x;
    std::sort(sorted.begin(), sorted.end());
    info.max_frame_ms = sorted.back();
    // The p99 index is round((m-1)*0.99): m = 201 gaps gives index 198 of 0..200, leaving the two
    // largest gaps above it; min keeps the index in range.
    auto idx = static_cast<size_t>(std::round(static_cast<double>(m - 1) * 0.99));
    info.p99_frame_ms = sorted[std::min(m - 1, idx)];
    // Jitter is the population standard deviation of the gaps and stays at its default when there
    // is a single gap.
    if (m >= 2) {
      float sq = 0;
      for (uint64_t v : x) {
        float d = static_cast<float>(v) - info.avg_frame_ms;
        sq += d * d;
      }
      info.jitter_ms = std::sqrt(sq / static_cast<float>(m));
    }
    // Micro stutters are gaps over twice the average that classify_frame did not flag: with a 16
    // ms average an unflagged 40 ms gap counts, a flagged one does not.
    for (size_t i = 1; i < n; ++i)
      if (!frames[i].is_stutter && info.avg_frame_ms > 0 &&
          static_cast<float>(frames[i].frame_time_ms) > 2.0f * info.avg_frame_ms)
        ++info.micro_stutter_count;
  }

  float cpu_sum = 0, gpu_sum = 0, nvme_sum = 0;
  size_t gpu_n = 0, nvme_n = 0;
  for (const auto& f : frames) {
    cpu_sum += f.cpu_pct;
    info.max_cpu_pct = std::max(info.max_cpu_pct, f.cpu_pct);
    if (f.gpu_pct) {
      gpu_sum += *f.gpu_pct;
      ++gpu_n;
      info.max_gpu_pct = std::max(info.max_gpu_pct, *f.gpu_pct);
    }
    info.peak_ram_mb = std::max(info.peak_ram_mb, f.ram_used_mb);
    info.peak_disk_read_mbps = std::max(info.peak_disk_read_mbps, f.disk_read_mbps);
    if (f.nvme_temp) {
      nvme_sum += *f.nvme_temp;
      ++nvme_n;
    }
    // stutter_causes counts the flagged frames per cause name.
    if (f.is_stutter) ++info.stutter_causes[std::string(cause_name(f.stutter_cause))];
  }
  // Averages keep their defaults when nothing was read; the GPU and NVMe averages divide only by
  // the frames that had those readings.
  if (n > 0) info.avg_cpu_pct = cpu_sum / static_cast<float>(n);
  if (gpu_n > 0) info.avg_gpu_pct = gpu_sum / static_cast<float>(gpu_n);
  if (nvme_n > 0) info.avg_nvme_temp = nvme_sum / static_cast<float>(nvme_n);
  return info;
}

// Fails while a recording is active. started_at and last_frame_at begin equal, so the first
// frame's gap is measured from this call.
Result<std::string> start_recording(Context& ctx) {
  auto& slot = ctx.slot<RecordingSlot>();
  auto& p = ctx.platform();
  return with_slot_lock(slot.lock, [&]() -> Result<std::string> {
    if (slot.active) return fail("Recording already in progress");
    ActiveRecording r;
    r.id = "session_" + std::to_string(p.now_ms());
    r.started_at = r.last_frame_at = p.now_ms();
    std::string id = r.id;
    slot.active = std::move(r);
    return id;
  });
}

Result<bool> record_frame(Context& ctx, const monitor::RealtimeStats& s) {
  auto& slot = ctx.slot<RecordingSlot>();
  auto& p = ctx.platform();
  return with_slot_lock(slot.lock, [&]() -> Result<bool> {
    if (!slot.active) return fail("No active recording");
    auto& r = *slot.active;
    const uint64_t now = p.now_ms();
    const uint64_t ft = since(now, r.last_frame_at);
    const uint64_t elapsed = since(now, r.started_at);
    // Classification runs before the frame is appended, so previous holds only earlier frames.
    auto verdict = classify_frame(s, r.frames, ft, elapsed);

    SessionFrame f;
    // timestamp_ms comes from the sample, while frame_time_ms and elapsed_ms come from the
    // platform clock when the sample arrives.
    f.timestamp_ms = s.timestamp_ms;
    f.elapsed_ms = elapsed;
    f.frame_time_ms = ft;
    f.cpu_pct = s.cpu_usage_percent;
    f.gpu_pct = s.gpu_usage_percent;
    f.ram_pct = s.ram_usage_percent;
    f.ram_used_mb = s.ram_used_mb;
    f.gpu_vram_used_mb = s.gpu_vram_used_mb;
    f.cpu_temp = s.cpu_temp_celsius;
    f.gpu_temp = s.gpu_temp_celsius;
    f.disk_read_mbps = s.disk_read_mbps;
    f.disk_write_mbps = s.disk_write_mbps;
    f.nvme_temp = s.nvme_temp_celsius;
    f.pagefile_mb = s.pagefile_used_mb;
    f.is_stutter = verdict.is_stutter();
    f.stutter_cause = verdict.cause;
    f.stutter_reason = std::move(verdict.reason);
    r.frames.push_back(std::move(f));
    // Set only after appending, so the next gap is measured from this sample's arrival.
    r.last_frame_at = now;
    return r.frames.back().is_stutter;
  });
}

Result<bool> is_recording(Context& ctx) {
  auto& slot = ctx.slot<RecordingSlot>();
  return with_slot_lock(slot.lock, [&]() -> Result<bool> { return slot.active.has_value(); });
}

Result<SessionData> stop_recording(Context& ctx) {
  auto& slot = ctx.slot<RecordingSlot>();
  auto& p = ctx.platform();
  return with_slot_lock(slot.lock, [&]() -> Result<SessionData> {
    if (!slot.active) return fail("No active recording");
    // The slot is emptied whatever save_session returns, so the same recording cannot be stopped
    // twice and a new one may start.
    ActiveRecording r = std::move(*slot.active);
    slot.active.reset();
    SessionData data;
    // ended_at is the stop time rather than the last frame's time, so the duration includes any
    // tail after the last sample.
    data.info = summarize(r.id, r.started_at, p.now_ms(), r.frames);
    data.frames = std::move(r.frames);
    (void)save_session(ctx, data);  // the session is answered even when it cannot be stored
    return data;
  });
}

}  // namespace halvex::session
