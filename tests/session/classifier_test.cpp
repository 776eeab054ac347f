/*
 * Tests classify_frame, which judges one frame gap from the current stats, the earlier frames and
 * the time elapsed in the session, and summarize, which reduces a recorded session to summary
 * statistics. The cause cases show which cause wins when several stats are out of range, and that
 * some causes fire on normal gaps. The summary cases trace the averages, percentile and jitter
 * through small frame lists.
 */
#include <gtest/gtest.h>

#include "commands/session/recording.h"

namespace halvex::session {
namespace {

using monitor::RealtimeStats;

// Stats that trigger no cause by themselves, so each case changes only what it tests.
RealtimeStats calm() {
  RealtimeStats s;
  s.cpu_usage_percent = 40;
  s.gpu_usage_percent = 60;
  s.ram_usage_percent = 50;
  s.ram_used_mb = 8000;
  s.ram_total_mb = 16000;
  return s;
}

SessionFrame frame(uint64_t ft, float cpu = 40, std::optional<float> gpu = 60) {
  SessionFrame f;
  f.frame_time_ms = ft;
  f.cpu_pct = cpu;
  f.gpu_pct = gpu;
  return f;
}

// n identical frames, each with gap `gap`, CPU 40 and the given GPU load.
std::vector<SessionFrame> steady(uint64_t gap, size_t n, std::optional<float> gpu = 60) {
  return std::vector<SessionFrame>(n, frame(gap, 40, gpu));
}

// The final argument to classify_frame is 5000 ms elapsed. A gap of 1900 after steady 1000 ms gaps
// counts, but 1700 does not. After 10 ms gaps, 30 ms is too short to count. Only the last ten gaps
// count: five 5000 ms gaps followed by ten 500 ms gaps leave an average of 500, so 1300 is a
// spike.
TEST(StutterClassifier, SpikeTest) {
  struct Case {
    const char* what;
    std::vector<SessionFrame> previous;
    uint64_t ft;
    bool stutter;
  };
  std::vector<Case> cases = {
      {"first gap 2600", {}, 2600, true},
      {"first gap 1100", {}, 1100, false},
      {"1700 after steady seconds", steady(1000, 10), 1700, false},
      {"1900 after steady seconds", steady(1000, 10), 1900, true},
      {"1300 after steady half seconds", steady(500, 10), 1300, true},
      {"30 after 10 ms gaps is too short", steady(10, 3), 30, false},
      {"60 after 10 ms gaps", steady(10, 3), 60, true},
      {"only the last ten gaps count",
       [] {
         auto v = steady(5000, 5);
         auto tail = steady(500, 10);
         v.insert(v.end(), tail.begin(), tail.end());
         return v;
       }(),
       1300, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(classify_frame(calm(), c.previous, c.ft, 5000).is_stutter(), c.stutter) << c.what;
}

TEST(StutterClassifier, Causes) {
  struct Case {
    const char* what;
    std::function<void(RealtimeStats&)> set;
    std::vector<SessionFrame> previous;
    uint64_t ft;
    uint64_t elapsed;
    StutterCause cause;
    const char* reason;
  };
  constexpr uint64_t spike = 3000;
  // The same stats give Starter at 60 s and SsdIoStall at 95 s. RAM at 93%, a GPU at 5% and a hot
  // CPU are flagged even on a normal 1000 ms gap. The CPU spike reason quotes the earlier 40% only
  // when there are earlier frames.
  std::vector<Case> cases = {
      {"starter within 90 s",
       [](auto& s) { s.cpu_usage_percent = 12, s.gpu_usage_percent = 4, s.disk_read_mbps = 680; }, steady(1000, 5, 10),
       spike, 60000, StutterCause::Starter, "Стартер: загрузка ассетов 680 MB/s (CPU 12%, GPU 4%)"},
      {"disk stall after 90 s",
       [](auto& s) { s.cpu_usage_percent = 12, s.gpu_usage_percent = 4, s.disk_read_mbps = 680; }, steady(1000, 5, 10),
       spike, 95000, StutterCause::SsdIoStall, "SSD I/O stall: disk read 680 MB/s, CPU 12%, GPU 4%"},
      {"paging on a normal gap", [](auto& s) { s.ram_usage_percent = 93; }, steady(1000, 5), 1000, 5000,
       StutterCause::PagefileHit, "RAM critical: 93% — активный pagefile"},
      {"graphics collapse on a normal gap", [](auto& s) { s.gpu_usage_percent = 5; }, steady(1000, 5), 1000, 5000,
       StutterCause::GpuStall, "GPU stall (driver hitch / pipeline compile)"},
      {"processor jump", [](auto& s) { s.cpu_usage_percent = 95; }, steady(1000, 5), spike, 5000,
       StutterCause::CpuSpike, "CPU spike: 95% (было 40%)"},
      {"processor jump on the first frame",
       [](auto& s) { s.cpu_usage_percent = 95; },
       {},
       spike,
       5000,
       StutterCause::CpuSpike,
       "CPU spike: 95%"},
      {"video memory without a size",
       [](auto& s) {
         s.cpu_usage_percent = 50, s.gpu_usage_percent = 70, s.ram_usage_percent = 60, s.gpu_vram_used_mb = 11600;
       },
       steady(1000, 5), spike, 5000, StutterCause::VramPressure, "VRAM pressure: 11600 / 12288 МБ"},
      {"video memory below 90% of its size",
       [](auto& s) {
         s.cpu_usage_percent = 50, s.gpu_usage_percent = 70, s.gpu_vram_used_mb = 11600, s.gpu_vram_total_mb = 16384;
       },
       steady(1000, 5), spike, 5000, StutterCause::OsJitter, "OS jitter: 3000ms (CPU 50%, GPU 70%)"},
      {"same figures without a spike",
       [](auto& s) { s.cpu_usage_percent = 50, s.gpu_usage_percent = 70, s.gpu_vram_used_mb = 11600; }, steady(1000, 5),
       1000, 5000, StutterCause::None, nullptr},
      {"frame spike below 1800", [](auto&) {}, steady(500, 5), 1300, 5000, StutterCause::OsJitter,
       "Frame spike: 1300ms (avg 500ms)"},
      {"paging with writes",
       [](auto& s) {
         s.ram_usage_percent = 90, s.disk_write_mbps = 60, s.cpu_usage_percent = 20, s.gpu_usage_percent.reset();
       },
       steady(1000, 5), spike, 5000, StutterCause::PagefileHit, "Pagefile: RAM 90%, disk write 60 MB/s — свап на диск"},
      {"hot drive", [](auto& s) { s.nvme_temp_celsius = 72, s.cpu_usage_percent = 20, s.gpu_usage_percent = 10; },
       steady(1000, 5), spike, 5000, StutterCause::NvmeThermal, "NVMe thermal throttle: 72°C — скорость диска снижена"},
      {"background reading",
       [](auto& s) { s.disk_read_mbps = 60, s.cpu_usage_percent = 35, s.gpu_usage_percent.reset(); }, steady(1000, 5),
       spike, 5000, StutterCause::OsBackground, "Фоновый I/O: 60 MB/s — Defender/Update конкурирует с CS2"},
      {"hot processor slowing down", [](auto& s) { s.cpu_temp_celsius = 92, s.cpu_usage_percent = 20; },
       steady(1000, 5), 1000, 5000, StutterCause::ThermalCpu, "CPU thermal throttle: 92°C"},
      {"hot graphics card with its load unknown", [](auto& s) { s.gpu_temp_celsius = 88, s.gpu_usage_percent.reset(); },
       steady(1000, 5), 1000, 5000, StutterCause::None, nullptr},
      {"hot graphics card dropping", [](auto& s) { s.gpu_temp_celsius = 88, s.gpu_usage_percent = 30; },
       steady(1000, 5), 1000, 5000, StutterCause::ThermalGpu, "GPU thermal throttle: 88°C"},
  };
  for (const auto& c : cases) {
    auto s = calm();
    c.set(s);
    auto v = classify_frame(s, c.previous, c.ft, c.elapsed);
    // Comparing the names makes failures print readable text.
    EXPECT_EQ(cause_name(v.cause), cause_name(c.cause)) << c.what;
    if (c.reason) EXPECT_EQ(v.reason.value_or("<none>"), c.reason) << c.what;
    else EXPECT_FALSE(v.reason) << c.what;
  }
}

TEST(SessionSummary, FrameTimeFigures) {
  std::vector<SessionFrame> frames = {frame(700, 10, 20), frame(1000, 20, std::nullopt), frame(1000, 30, 60),
                                      frame(1000, 40, 40), frame(4000, 50, std::nullopt)};
  frames[4].is_stutter = true;
  frames[4].stutter_cause = StutterCause::OsJitter;
  frames[2].nvme_temp = 40;
  frames[3].nvme_temp = 45;
  frames[3].ram_used_mb = 9000;
  frames[1].disk_read_mbps = 12.5f;
  // Session start and end times are 1000 and 9000 ms. The first frame's gap is left out of the
  // frame figures, so the gaps are 1000, 1000, 1000 and 4000: average 1750 and population standard
  // deviation sqrt(6750000 / 4) ≈ 1299.04. CPU is averaged over all five frames: 150 / 5 = 30. GPU
  // is averaged only over frames that report it: (20 + 60 + 40) / 3 = 40.
  auto info = summarize("session_1", 1000, 9000, frames);
  EXPECT_EQ(info.duration_ms, 8000u);
  EXPECT_EQ(info.frame_count, 5u);
  EXPECT_EQ(info.stutter_count, 1u);
  EXPECT_FLOAT_EQ(info.avg_frame_ms, 1750.0f);
  EXPECT_EQ(info.max_frame_ms, 4000u);
  EXPECT_EQ(info.p99_frame_ms, 4000u);
  EXPECT_NEAR(info.jitter_ms, 1299.04f, 0.01f);
  EXPECT_EQ(info.micro_stutter_count, 0u);  // the long gap is already a stutter
  EXPECT_FLOAT_EQ(info.avg_cpu_pct, 30.0f);
  EXPECT_FLOAT_EQ(info.max_cpu_pct, 50.0f);
  EXPECT_FLOAT_EQ(info.avg_gpu_pct, 40.0f);
  EXPECT_FLOAT_EQ(info.max_gpu_pct, 60.0f);
  EXPECT_EQ(info.peak_ram_mb, 9000u);
  EXPECT_FLOAT_EQ(info.peak_disk_read_mbps, 12.5f);
  EXPECT_FLOAT_EQ(*info.avg_nvme_temp, 42.5f);
  // Causes are counted under their cause_name keys.
  EXPECT_EQ(info.stutter_causes, (std::map<std::string, uint64_t>{{"os_jitter", 1}}));

  frames[4].is_stutter = false;
  EXPECT_EQ(summarize("s", 0, 0, frames).micro_stutter_count, 1u);  // 4000 > 2 × 1750
}

TEST(SessionSummary, ShortSessions) {
  // With one frame there is no gap left, so every frame-time figure is 0. An end time of 4 before
  // a start of 5 gives a duration of 0.
  auto one = summarize("s", 5, 4, {frame(900)});
  EXPECT_EQ(one.frame_count, 1u);
  EXPECT_EQ(one.avg_frame_ms, 0.0f);
  EXPECT_EQ(one.p99_frame_ms, 0u);
  EXPECT_EQ(one.max_frame_ms, 0u);
  EXPECT_EQ(one.jitter_ms, 0.0f);
  EXPECT_EQ(one.duration_ms, 0u);  // a clock stepped back gives no wrap-around
  auto two = summarize("s", 0, 10, {frame(900), frame(1200)});
  // With one gap the deviation is 0, and that gap is the p99.
  EXPECT_EQ(two.jitter_ms, 0.0f);
  EXPECT_EQ(two.p99_frame_ms, 1200u);
  auto none = summarize("s", 0, 10, {});
  EXPECT_FALSE(none.avg_nvme_temp);
  // An empty cause map still serializes as a JSON object.
  EXPECT_TRUE(none.to_json()["stutter_causes"].is_object());
}

TEST(SessionSummary, P99Index) {
  std::vector<SessionFrame> frames = {frame(0)};
  // The gaps after the first frame are 10 to 1010 in steps of 10; index 99 holds 1000.
  for (uint64_t i = 1; i <= 101; ++i) frames.push_back(frame(i * 10));  // m = 101
  // index min(100, round(100 × 0.99) = 99) → the 100th smallest
  EXPECT_EQ(summarize("s", 0, 0, frames).p99_frame_ms, 1000u);
}

}  // namespace
}  // namespace halvex::session
