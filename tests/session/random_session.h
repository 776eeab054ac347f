#pragma once
// Random sessions for the tests that compare two ways of writing or reading one: every figure
// comes from the caller's generators, and the optional ones are missing now and then.
#include <cstdint>
#include <string>
#include <vector>

#include "commands/session/session_data.h"

namespace halvex::session::test {

struct RandomSessionShape {
  uint64_t max_causes;      // below this many cause counts
  uint64_t max_frames;      // below this many frames
  uint64_t gpu_one_in;      // a frame has no GPU figure one time in this many
  uint64_t stutter_one_in;  // a frame is a stutter one time in this many
  const std::vector<std::string>& reasons;
};

template <class Rng, class F32, class U64>
SessionData random_session(Rng& rng, F32 f32, U64 u64, const RandomSessionShape& shape) {
  auto pick = [&](uint64_t n) { return rng() % n; };
  SessionData d;
  d.info.id = "session_" + std::to_string(u64());
  d.info.started_at = u64();
  if (pick(2)) d.info.ended_at = u64();
  d.info.frame_count = u64();
  d.info.avg_cpu_pct = f32();
  d.info.avg_gpu_pct = f32();
  d.info.avg_frame_ms = f32();
  d.info.jitter_ms = f32();
  d.info.peak_disk_read_mbps = f32();
  if (pick(2)) d.info.avg_nvme_temp = f32();
  for (uint64_t i = pick(shape.max_causes); i > 0; --i)
    d.info.stutter_causes[std::string(kStutterCauseNames[pick(12)])] = u64();
  for (uint64_t i = pick(shape.max_frames); i > 0; --i) {
    SessionFrame f;
    f.timestamp_ms = u64();
    f.elapsed_ms = u64();
    f.frame_time_ms = u64();
    f.cpu_pct = f32();
    if (pick(shape.gpu_one_in)) f.gpu_pct = f32();
    f.ram_pct = f32();
    f.ram_used_mb = u64();
    if (pick(2)) f.gpu_vram_used_mb = u64();
    if (pick(2)) f.cpu_temp = f32();
    if (pick(2)) f.gpu_temp = f32();
    f.disk_read_mbps = f32();
    f.disk_write_mbps = f32();
    if (pick(2)) f.nvme_temp = f32();
    f.pagefile_mb = u64();
    f.is_stutter = pick(shape.stutter_one_in) == 0;
    f.stutter_cause = static_cast<StutterCause>(pick(12));
    if (pick(2)) f.stutter_reason = shape.reasons[pick(shape.reasons.size())];
    d.frames.push_back(f);
  }
  return d;
}

}  // namespace halvex::session::test
