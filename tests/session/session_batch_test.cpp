// Sessions recorded and stored by the real binary on a simulated clock.
#include <gtest/gtest.h>

#include "common/test_support.h"

namespace halvex {
namespace {

using test::TempDir;

Json stats() {
  return {{"cpu_usage_percent", 30}, {"cpu_freq_mhz", 4000},    {"ram_used_mb", 8000}, {"ram_total_mb", 16000},
          {"ram_usage_percent", 50}, {"gpu_usage_percent", 60}, {"disk_read_mbps", 0}, {"disk_write_mbps", 0},
          {"pagefile_used_mb", 0},   {"pagefile_total_mb", 0},  {"timestamp_ms", 1}};
}

// Collects newline-separated JSON lines for batch mode: each command line names a command and its
// args, and each advance_ms line moves the simulated clock. run writes the sim machine file, runs
// the real binary once over the whole input and splits its output into JSON lines. The indices in
// the test show one output line for each input line, advances included.
struct Batch {
  TempDir dir;
  std::string input;
  void cmd(const char* name, Json args = Json::object()) {
    input += Json{{"command", name}, {"args", std::move(args)}}.dump() + "\n";
  }
  void advance(uint64_t ms) { input += Json{{"advance_ms", ms}}.dump() + "\n"; }
  // A frame is two input lines, the advance and then record_frame, which is why the index comments
  // count two per frame.
  void frame(uint64_t gap) {
    advance(gap);
    cmd("record_frame", {{"stats", stats()}});
  }
  std::vector<Json> run() {
    test::write_text(dir / "machine.json",
                     Json{{"clock", {{"start_ms", 1700000000000ull}}}, {"env", {{"APPDATA", dir.str()}}}}.dump());
    auto r = test::run_halvex({"--platform", "sim:" + (dir / "machine.json").string(), "batch"}, input);
    // A non-zero exit fails the test, but the output is still parsed, so the index checks report
    // what did come back.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return test::json_lines(r.out);
  }
};

TEST(SessionBatch, RecordListLoadAndRefuse) {
  Batch b;
  b.cmd("stop_recording");                                            // 0
  b.cmd("start_recording");                                           // 1
  b.cmd("start_recording");                                           // 2
  b.frame(2600);                                                      // 3-4: first gap 2600 → spike
  b.cmd("stop_recording");                                            // 5
  b.advance(500000);                                                  // 6
  // This start comes at 1700000000000 + 2600 + 500000, which gives the id session_1700000502600
  // checked below.
  b.cmd("start_recording");                                           // 7
  b.frame(1100);                                                      // 8-9: first gap 1100 → calm
  // Ten frames make twenty input lines, 10 to 29.
  for (int i = 0; i < 10; ++i) b.frame(1000);                         // 10-29
  b.frame(1700);                                                      // 30-31: not a spike
  b.frame(1900);                                                      // 32-33: a spike
  b.cmd("stop_recording");                                            // 34
  b.cmd("list_sessions");                                             // 35
  b.cmd("load_session", {{"sessionId", "session_1700000000000"}});    // 36
  // Ids made of .. parts and path separators must be refused, with either kind of slash.
  b.cmd("load_session", {{"sessionId", "..\\..\\x"}});                // 37
  b.cmd("delete_session", {{"sessionId", "../x"}});                   // 38
  b.cmd("delete_session", {{"sessionId", "session_1700000000000"}});  // 39
  b.cmd("list_sessions");                                             // 40
  auto out = b.run();
  ASSERT_EQ(out.size(), 41u);
  EXPECT_EQ(out[0]["error"], "No active recording");
  EXPECT_EQ(out[1]["ok"], "session_1700000000000");
  EXPECT_EQ(out[2]["error"], "Recording already in progress");
  EXPECT_EQ(out[4]["ok"], true);
  EXPECT_EQ(out[5]["ok"]["info"]["stutter_causes"], Json({{"os_jitter", 1}}));
  EXPECT_EQ(out[5]["ok"]["frames"][0]["stutter_reason"], "OS jitter: 2600ms (CPU 30%, GPU 60%)");
  EXPECT_EQ(out[7]["ok"], "session_1700000502600");
  EXPECT_EQ(out[9]["ok"], false);
  EXPECT_EQ(out[31]["ok"], false);
  EXPECT_EQ(out[33]["ok"], true);
  const Json& list = out[35]["ok"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["id"], "session_1700000502600");  // newest first
  EXPECT_EQ(list[1]["id"], "session_1700000000000");
  // Loading the first session gives exactly the document stop_recording answered at index 5.
  EXPECT_EQ(out[36]["ok"], out[5]["ok"]);
  EXPECT_TRUE(out[37]["error"].get<std::string>().starts_with("Invalid session id"));
  EXPECT_TRUE(out[38]["error"].get<std::string>().starts_with("Invalid session id"));
  EXPECT_TRUE(out[39]["ok"].is_null());
  // The delete at index 39 leaves only the second session.
  EXPECT_EQ(out[40]["ok"].size(), 1u);
}

}  // namespace
}  // namespace halvex
