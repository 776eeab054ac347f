/*
 * Runs the session commands list_sessions, load_session and delete_session through a simulated rig
 * whose APPDATA points at a temporary folder, so sessions live under Korvane/sessions inside it.
 * session_file builds the stored text of a small session, and Store supplies the folder and the
 * rig. The tests cover how listings are filtered and ordered, the error text for a missing folder,
 * file or environment variable, strict reading of the stored fields, and the refusal of ids that
 * are not plain names. They also check the optional columns form of load_session and that the text
 * answer from dispatch_answer matches the Json answer.
 */
#include <gtest/gtest.h>

#include "app/bridge.h"
#include "commands/session/session_store.h"
#include "common/test_support.h"

namespace halvex::session {
namespace {

using test::SimRig;
using test::TempDir;
using test::write_text;

// Returns pretty JSON for a one-frame session whose only frame is a CPU-spike stutter; ended_at is
// started_at plus 1000, so started_at 5 gives ended_at 1005.
std::string session_file(const std::string& id, uint64_t started_at) {
  SessionData d;
  d.info.id = id;
  d.info.started_at = started_at;
  d.info.ended_at = started_at + 1000;
  SessionFrame f;
  f.stutter_cause = StutterCause::CpuSpike;
  f.is_stutter = true;
  f.stutter_reason = "CPU spike: 95%";
  d.frames.push_back(f);
  return pretty_json(d.to_json());
}

// Members are built in declaration order, so dir exists before sessions and rig are derived from
// it; the sessions folder itself is not created here, which MissingFolderAndFile relies on.
struct Store {
  TempDir dir;
  fs::path sessions = dir / "Korvane" / "sessions";
  SimRig rig{Json{{"env", {{"APPDATA", dir.str()}}}}};
};

// Only parseable files ending in lowercase .json are listed, so caps.JSON drops out despite the
// newest started_at, and so do broken.json and notes.txt. Ids come from inside each file, and the
// order is by started_at descending: 1700000500000, 1700000000000, then 1600000000000 under the
// name inside_id.
TEST(SessionStore, ListsValidFilesNewestFirst) {
  Store s;
  write_text(s.sessions / "session_1700000000000.json", session_file("session_1700000000000", 1700000000000));
  write_text(s.sessions / "session_1700000500000.json", session_file("session_1700000500000", 1700000500000));
  write_text(s.sessions / "renamed.json", session_file("inside_id", 1600000000000));
  write_text(s.sessions / "broken.json", "{\"info\": ");
  write_text(s.sessions / "caps.JSON", session_file("caps", 1800000000000));
  write_text(s.sessions / "notes.txt", "x");
  auto r = s.rig.call("list_sessions");
  ASSERT_TRUE(r) << r.error();
  std::vector<std::string> ids;
  for (const auto& i : *r) ids.push_back(i["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"session_1700000500000", "session_1700000000000", "inside_id"}));

  // Loading resolves the id as a file name, so "broken" reaches broken.json and the parser's
  // message comes back.
  auto broken = s.rig.call("load_session", {{"sessionId", "broken"}});
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().find("parse error"), std::string::npos) << broken.error();

  // The id inside the file is not its name: deleting by it finds nothing and removes nothing.
  EXPECT_TRUE(s.rig.call("delete_session", {{"sessionId", "inside_id"}}));
  EXPECT_TRUE(fs::exists(s.sessions / "renamed.json"));
  // Deleting by the file name removes the file, and repeating the delete still succeeds.
  EXPECT_TRUE(s.rig.call("delete_session", {{"sessionId", "session_1700000000000"}}));
  EXPECT_FALSE(fs::exists(s.sessions / "session_1700000000000.json"));
  EXPECT_TRUE(s.rig.call("delete_session", {{"sessionId", "session_1700000000000"}}));  // already gone
}

// With no sessions folder, listing yields an empty array, while loading passes the OS error text
// through unchanged.
TEST(SessionStore, MissingFolderAndFile) {
  Store s;
  EXPECT_EQ(s.rig.call("list_sessions").value(), Json::array());
  auto r = s.rig.call("load_session", {{"sessionId", "session_1"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No such file or directory (os error 2)");
}

// Without APPDATA the folder is found under HOME. With neither variable set, loading fails with
// the environment error but listing still answers an empty array.
TEST(SessionStore, HomeWhenNoAppData) {
  TempDir home;
  SimRig rig(Json{{"env", {{"APPDATA", nullptr}, {"HOME", home.str()}}}});
  write_text(home / "Korvane" / "sessions" / "a.json", session_file("a", 1));
  EXPECT_EQ(rig.call("list_sessions").value().size(), 1u);
  SimRig none(Json{{"env", {{"APPDATA", nullptr}, {"HOME", nullptr}}}});
  EXPECT_EQ(none.call("load_session", {{"sessionId", "a"}}).error(), "environment variable not found");
  EXPECT_EQ(none.call("list_sessions").value(), Json::array());
}

// Each case edits a copy of a valid document, saves it as x.json and loads it; a null error means
// the load must succeed, otherwise the message must contain the given text.
TEST(SessionStore, StrictFileReading) {
  Store s;
  Json good = Json::parse(session_file("x", 5));
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    const char* error;  // null: loads
  };
  std::vector<Case> cases = {
      {"optional fields absent", [](Json& j) { j["info"].erase("ended_at"), j["frames"][0].erase("gpu_pct"); },
       nullptr},
      {"unknown keys ignored", [](Json& j) { j["info"]["extra"] = 1; }, nullptr},
      {"missing required key", [](Json& j) { j["frames"][0].erase("pagefile_mb"); }, "missing field `pagefile_mb`"},
      {"unknown cause", [](Json& j) { j["frames"][0]["stutter_cause"] = "lag"; }, "unknown variant `lag`"},
      {"fraction in a count", [](Json& j) { j["info"]["frame_count"] = 1.5; }, "invalid type"},
  };
  for (const auto& c : cases) {
    Json j = good;
    c.change(j);
    // The same file is overwritten for every case, so each load sees only that case's change.
    write_text(s.sessions / "x.json", j.dump(2));
    auto r = s.rig.call("load_session", {{"sessionId", "x"}});
    if (!c.error) {
      EXPECT_TRUE(r) << c.what << ": " << r.error();
    } else {
      ASSERT_FALSE(r) << c.what;
      EXPECT_NE(r.error().find(c.error), std::string::npos) << c.what << ": " << r.error();
    }
  }
}

// Ids that climb up, are empty or dots, carry a separator or a drive prefix are refused by both
// load and delete. The decoy files they could reach survive, and the sessions folder is never even
// created.
TEST(SessionStore, IdsThatAreNotPlainNamesAreRefusedBeforeAnyFileIsTouched) {
  Store s;
  // A file the traversal would reach.
  write_text(s.dir / "Korvane" / "x.json", session_file("x", 1));
  write_text(s.dir / "x.json", session_file("x", 1));
  for (const char* id : {"..\\..\\x", "../x", "..", ".", "", "a/b", "C:x", "sub\\x"}) {
    for (const char* command : {"load_session", "delete_session"}) {
      auto r = s.rig.call(command, {{"sessionId", id}});
      ASSERT_FALSE(r) << command << " " << id;
      EXPECT_TRUE(r.error().starts_with("Invalid session id")) << r.error();
    }
  }
  EXPECT_TRUE(fs::exists(s.dir / "Korvane" / "x.json"));
  EXPECT_TRUE(fs::exists(s.dir / "x.json"));
  EXPECT_FALSE(fs::exists(s.sessions));
  // Dots inside a name are allowed; only ids that act as paths are refused.
  EXPECT_TRUE(is_plain_session_id("session_1700000000000"));
  EXPECT_TRUE(is_plain_session_id("my..session"));
}

// Three frames are stored, with the middle one a Starter stutter, the only one lacking gpu_pct and
// the only one with a 2600 ms frame time.
TEST(SessionStore, ColumnsForm) {
  Store s;
  SessionData d;
  d.info.id = "c";
  d.info.frame_count = 3;
  for (int i = 0; i < 3; ++i) {
    SessionFrame f;
    f.elapsed_ms = 1000 * (i + 1);
    f.frame_time_ms = i == 1 ? 2600 : 1000;
    f.cpu_pct = std::array{12.5f, 95.3f, 30.3f}[i];
    if (i != 1) f.gpu_pct = 33.3f;
    f.disk_read_mbps = 0.1f + static_cast<float>(i);
    f.cpu_temp = 61.5f;
    d.frames.push_back(f);
  }
  d.frames[1].is_stutter = true;
  d.frames[1].stutter_cause = StutterCause::Starter;
  d.frames[1].stutter_reason = "Стартер: загрузка ассетов 680 MB/s (CPU 12%, GPU 0%)";
  write_text(s.sessions / "c.json", pretty_json(d.to_json()));

  // Without the argument, or with null, the answer is the whole session as stored.
  auto whole = s.rig.call("load_session", {{"sessionId", "c"}});
  ASSERT_TRUE(whole) << whole.error();
  // Without a form, the answer is the stored document exactly as to_json wrote it.
  EXPECT_EQ(whole->dump(), d.to_json().dump());
  EXPECT_EQ(s.rig.call("load_session", {{"sessionId", "c"}, {"form", nullptr}})->dump(), whole->dump());

  // The columns answer has three keys. info is unchanged, and columns holds one array per frame
  // field, listed in a fixed order with one entry per frame. stutters has one object per stutter
  // frame: its index followed by all of that frame's fields.
  auto r = s.rig.call("load_session", {{"sessionId", "c"}, {"form", "columns"}});
  ASSERT_TRUE(r) << r.error();
  const Json& frames = (*whole)["frames"];
  EXPECT_EQ((*r)["info"].dump(), (*whole)["info"].dump());
  std::vector<std::string> keys;
  for (auto& [key, column] : (*r)["columns"].items()) {
    keys.push_back(key);
    ASSERT_EQ(column.size(), frames.size()) << key;
    // Each entry written exactly as the frame writes it: same type, same text.
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(column[i].dump(), frames[i][key].dump()) << key << i;
  }
  // cpu_temp is set on every frame yet is not among the columns; only these five fields are turned
  // into columns.
  EXPECT_EQ(keys, (std::vector<std::string>{"elapsed_ms", "frame_time_ms", "cpu_pct", "gpu_pct", "disk_read_mbps"}));
  // Frame 1 has no gpu_pct, so its place in that column holds null rather than being skipped.
  EXPECT_TRUE((*r)["columns"]["gpu_pct"][1].is_null());
  EXPECT_EQ((*r)["columns"]["cpu_pct"][2].dump(), "30.3");  // the float's shortest text, not the double's
  ASSERT_EQ((*r)["stutters"].size(), 1u);
  Json expected = Json::object();
  expected["index"] = 1;
  for (auto& [key, value] : frames[1].items()) expected[key] = value;
  EXPECT_EQ((*r)["stutters"][0].dump(), expected.dump());
  EXPECT_EQ((*r).size(), 3u);
  // The front doors get the answer as written text, the very text of the document it replaces.
  auto text = dispatch_answer(command_registry(), s.rig.ctx, "load_session", {{"sessionId", "c"}, {"form", "columns"}});
  ASSERT_TRUE(text) << text.error();
  ASSERT_TRUE(std::holds_alternative<JsonText>(*text));
  // The text answer equals both the written form of to_columns_json and the dump of the Json
  // answer, so the two paths agree byte for byte.
  EXPECT_EQ(std::get<JsonText>(*text).text, json_text(session::load_session(s.rig.ctx, "c")->to_columns_json()));
  EXPECT_EQ(std::get<JsonText>(*text).text, r->dump());

  // Any form other than "columns" is refused, whether an unknown word, an empty string or a
  // number.
  for (const Json& form : {Json("rows"), Json(""), Json(5)}) {
    auto bad = s.rig.call("load_session", {{"sessionId", "c"}, {"form", form}});
    ASSERT_FALSE(bad) << form;
    EXPECT_TRUE(bad.error().starts_with("invalid args `form` for command `load_session`: ")) << bad.error();
  }
  EXPECT_EQ(s.rig.call("load_session", {{"sessionId", "c"}, {"form", "rows"}}).error(),
            "invalid args `form` for command `load_session`: unknown variant `rows`, expected `columns`");
  // The form is checked before the file is looked for.
  EXPECT_TRUE(
      s.rig.call("load_session", {{"sessionId", "gone"}, {"form", "rows"}}).error().starts_with("invalid args"));
}

}  // namespace
}  // namespace halvex::session
