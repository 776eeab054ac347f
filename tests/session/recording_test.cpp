/*
 * Drives the recording commands through a SimRig whose simulated clock starts at 1700000000000 and
 * whose APPDATA points at a temporary folder. One test replays four samples and checks the
 * refusals before and after start, the stutter classification, the summary, the saved pretty file
 * and load_session. A second test shows stop_recording still answers when the sessions folder
 * can't be made. A third shows the same stutter sample gets a different cause depending on how far
 * into the session it comes.
 */
#include <gtest/gtest.h>

#include "commands/session/session_store.h"
#include "common/test_support.h"
#include "lib/files.h"

namespace halvex::session {
namespace {

using test::SimRig;
using test::TempDir;

// Builds a stats sample in the shape record_frame takes, with a missing gpu written as JSON null;
// timestamp_ms is fixed at 42 so the frame's timestamp can be told apart from the simulated clock.
Json stats(float cpu, std::optional<float> gpu, float read = 0, float ram = 50) {
  return {
      {"cpu_usage_percent", cpu},  {"cpu_freq_mhz", 4000},     {"ram_used_mb", 8000},
      {"ram_total_mb", 16000},     {"ram_usage_percent", ram}, {"gpu_usage_percent", gpu ? Json(*gpu) : Json(nullptr)},
      {"disk_read_mbps", read},    {"disk_write_mbps", 0},     {"pagefile_used_mb", 100},
      {"pagefile_total_mb", 4096}, {"timestamp_ms", 42}};
}

Json machine(const TempDir& dir) {
  // The clock start gives the session id session_1700000000000, and APPDATA decides where sessions
  // are stored, here inside dir.
  return {{"clock", {{"start_ms", 1700000000000ull}}}, {"env", {{"APPDATA", dir.str()}}}};
}

TEST(Recording, ReplayedSessionIsClassifiedSummarizedAndSaved) {
  TempDir dir;
  SimRig rig(machine(dir));
  auto& clock = *rig.platform;

  EXPECT_EQ(rig.call("is_recording").value(), false);
  EXPECT_EQ(rig.call("record_frame", {{"stats", stats(10, 50)}}).error(), "No active recording");
  EXPECT_EQ(rig.call("stop_recording").error(), "No active recording");
  EXPECT_EQ(rig.call("start_recording").value(), "session_1700000000000");
  EXPECT_EQ(rig.call("start_recording").error(), "Recording already in progress");
  EXPECT_EQ(rig.call("is_recording").value(), true);

  // gaps: 1000 (first, from start), 1000, 1000, 4000
  struct Step {
    uint64_t gap;
    Json sample;
    bool stutter;
  };
  std::vector<Step> steps = {{1000, stats(30, 50), false},
                             {1000, stats(35, 55), false},
                             {1000, stats(40, 60), false},
                             {4000, stats(12, 4, 680), true}};
  for (const auto& s : steps) {
    // Advancing before each call makes the gap the frame time, so the elapsed times are 1000,
    // 2000, 3000 and 7000.
    clock.advance_ms(s.gap);
    auto r = rig.call("record_frame", {{"stats", s.sample}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, s.stutter);
  }
  clock.advance_ms(500);
  auto stopped = rig.call("stop_recording");
  ASSERT_TRUE(stopped) << stopped.error();
  const Json& info = (*stopped)["info"];
  EXPECT_EQ(info["id"], "session_1700000000000");
  // 7500 is 1000 + 1000 + 1000 + 4000 plus the 500 advanced before stopping.
  EXPECT_EQ(info["ended_at"], 1700000007500ull);
  EXPECT_EQ(info["duration_ms"], 7500);
  EXPECT_EQ(info["frame_count"], 4);
  EXPECT_EQ(info["stutter_count"], 1);
  EXPECT_EQ(info["avg_frame_ms"], 2000.0);
  EXPECT_EQ(info["p99_frame_ms"], 4000);
  EXPECT_EQ(info["stutter_causes"], Json({{"gpu_stall", 1}}));  // 60 → 4 beats the disk reading
  const Json& last = (*stopped)["frames"][3];
  EXPECT_EQ(last["elapsed_ms"], 7000);
  EXPECT_EQ(last["frame_time_ms"], 4000);
  // timestamp_ms is taken from the sample (42) and not from the clock, and pagefile_mb from
  // pagefile_used_mb.
  EXPECT_EQ(last["timestamp_ms"], 42);
  EXPECT_EQ(last["pagefile_mb"], 100);
  EXPECT_EQ(last["stutter_reason"], "GPU stall (driver hitch / pipeline compile)");
  EXPECT_TRUE((*stopped)["frames"][0]["stutter_reason"].is_null());
  EXPECT_EQ(rig.call("is_recording").value(), false);

  // The file holds exactly what was answered, in the pretty form.
  auto file = dir / "Korvane" / "sessions" / "session_1700000000000.json";
  auto text = test::read_text(file);
  EXPECT_EQ(text, pretty_json(*stopped));
  EXPECT_NE(text.find("\n  \"info\": {\n    \"id\": \"session_1700000000000\",\n"), std::string::npos);
  auto loaded = rig.call("load_session", {{"sessionId", "session_1700000000000"}});
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(*loaded, *stopped);
}

TEST(Recording, StopSucceedsWhenTheSessionCannotBeStored) {
  TempDir dir;
  // A plain file at the app folder's path keeps the sessions folder from being created inside it.
  test::write_text(dir / "Korvane", "a file where the folder should be");
  SimRig rig(machine(dir));
  ASSERT_TRUE(rig.call("start_recording"));
  auto r = rig.call("stop_recording");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["info"]["frame_count"], 0);
  // Nothing was stored, so the list comes back as an empty array rather than an error.
  EXPECT_EQ(rig.call("list_sessions").value(), Json::array());
}

TEST(Recording, StarterVersusDiskStall) {
  for (auto [at, cause] : {std::pair<uint64_t, const char*>{60000, "starter"}, {95000, "ssd_io_stall"}}) {
    TempDir dir;
    SimRig rig(machine(dir));
    ASSERT_TRUE(rig.call("start_recording"));
    // The calm frame lands 5000 ms before at, so the stutter frame comes exactly at elapsed time
    // at, after a 5000 ms gap.
    rig.platform->advance_ms(at - 5000);
    ASSERT_TRUE(rig.call("record_frame", {{"stats", stats(20, 10)}}));
    rig.platform->advance_ms(5000);
    EXPECT_EQ(rig.call("record_frame", {{"stats", stats(12, 4, 680)}}).value(), true);
    auto s = rig.call("stop_recording").value();
    // Only the elapsed time differs between the two runs: the same 680 MB/s sample is a starter at
    // 60 s and an SSD I/O stall at 95 s.
    EXPECT_EQ(s["frames"][1]["stutter_cause"], cause);
  }
}

}  // namespace
}  // namespace halvex::session
