// Writing autoexec.cfg with dated backups, listing and restoring them.
#include "common/test_support.h"
#include "cs2/config_support.h"

namespace halvex::test {
namespace {

// Simulated clock start in milliseconds. Backups are named by whole seconds, so 1700000000123 /
// 1000 gives the autoexec_1700000000.cfg name these tests expect.
constexpr uint64_t kStartMs = 1700000000123;

// Builds the simulated machine: environment variables plus the clock. A null value leaves the
// variable unset. HOME defaults to null, so unless a test passes it, only APPDATA can locate the
// backup folder.
Json machine(const Json& appdata, const Json& home = nullptr) {
  return {{"env", {{"APPDATA", appdata}, {"HOME", home}}}, {"clock", {{"start_ms", kStartMs}}}};
}

// Per-test fixture: a temporary tree with the roaming app-data folder and a cfg folder that does
// not exist yet, plus the backup folder path the command is expected to use. Members initialize in
// declaration order, so dir must stay first and appdata must stay before backups and sim.
struct Rig {
  TempDir dir;
  fs::path appdata = dir / "roaming";
  fs::path cfg = dir / "game" / "csgo" / "cfg";
  fs::path backups = appdata / "Korvane" / "backups";
  // APPDATA points into the temporary tree, so every backup lands under dir.
  SimRig sim{machine(appdata.string())};
  // Sends write_autoexec with the cfg folder and the lines; on success the answer is the full path
  // of the written autoexec.cfg.
  Result<Json> write(const std::vector<std::string>& lines) {
    return sim.call("write_autoexec", {{"cfgPath", cfg.string()}, {"lines", lines}});
  }
};

TEST(WriteAutoexec, FreshFolderGetsExactBytesAndNoBackup) {
  Rig r;
  auto res = r.write({"a", "b", "c"});
  ASSERT_TRUE(res) << res.error();
  EXPECT_EQ(*res, (r.cfg / "autoexec.cfg").string());
  // Lines are joined with a line feed and no trailing one: {"a","b","c"} gives "a\nb\nc".
  EXPECT_EQ(read_text(r.cfg / "autoexec.cfg"), "a\nb\nc");
  // With no earlier file there is nothing to back up, and the backup folder is not even created.
  EXPECT_FALSE(fs::exists(r.backups));

  // An empty line list still succeeds and leaves a zero-byte file.
  ASSERT_TRUE(r.write({}));
  EXPECT_EQ(read_text(r.cfg / "autoexec.cfg"), "");
}

TEST(WriteAutoexec, ReplacedFileIsBackedUpUnderTheCurrentSecond) {
  Rig r;
  write_text(r.cfg / "autoexec.cfg", "old");
  ASSERT_TRUE(r.write({"new"}));
  // The replaced content is copied before the new one is written, under the second from the clock:
  // 1700000000123 ms gives 1700000000.
  EXPECT_EQ(read_text(r.backups / "autoexec_1700000000.cfg"), "old");
  EXPECT_EQ(read_text(r.cfg / "autoexec.cfg"), "new");
  // Same second: the copy is replaced by the later one.
  ASSERT_TRUE(r.write({"newer"}));
  EXPECT_EQ(read_text(r.backups / "autoexec_1700000000.cfg"), "new");
  // A single entry in the folder shows that the same-second name was overwritten rather than
  // joined by a second file.
  EXPECT_EQ(std::distance(fs::directory_iterator(r.backups), fs::directory_iterator()), 1);
}

TEST(WriteAutoexec, Failures) {
  {
    SCOPED_TRACE("no APPDATA nor HOME: an overwrite fails and keeps the file, a first write works");
    TempDir d;
    SimRig sim(machine(nullptr));
    write_text(d / "cfg" / "autoexec.cfg", "keep");
    auto res = sim.call("write_autoexec", {{"cfgPath", (d / "cfg").string()}, {"lines", {"x"}}});
    EXPECT_EQ(error_of(res), "Cannot find app data dir: environment variable not found");
    EXPECT_EQ(read_text(d / "cfg" / "autoexec.cfg"), "keep");
    // A first write into a folder with no autoexec.cfg never needs the backup folder, so missing
    // app data does not block it.
    EXPECT_TRUE(sim.call("write_autoexec", {{"cfgPath", (d / "fresh").string()}, {"lines", {"x"}}}));
    EXPECT_EQ(read_text(d / "fresh" / "autoexec.cfg"), "x");
  }
  {
    SCOPED_TRACE("HOME alone is used when APPDATA is unset");
    TempDir d;
    SimRig sim(machine(nullptr, d.str()));
    write_text(d / "cfg" / "autoexec.cfg", "old");
    ASSERT_TRUE(sim.call("write_autoexec", {{"cfgPath", (d / "cfg").string()}, {"lines", {"x"}}}));
    // With HOME as the base, Korvane/backups sits directly under it, the same layout as under
    // APPDATA.
    EXPECT_EQ(read_text(d / "Korvane" / "backups" / "autoexec_1700000000.cfg"), "old");
  }
  {
    SCOPED_TRACE("backup folder cannot be created: the OS text alone, file kept");
    Rig r;
    // A plain file where the Korvane folder belongs makes creating the backup folder fail.
    write_text(r.appdata / "Korvane", "a file where the folder should be");
    write_text(r.cfg / "autoexec.cfg", "keep");
    auto res = r.write({"x"});
    ASSERT_FALSE(res);
    // The error is the operating system's text, marked by "(os error", with no "Write failed"
    // prefix. This shows the failure came at the backup step, before the file was written.
    EXPECT_NE(res.error().find("(os error"), std::string::npos) << res.error();
    EXPECT_FALSE(res.error().starts_with("Write failed")) << res.error();
    EXPECT_EQ(read_text(r.cfg / "autoexec.cfg"), "keep");
  }
  {
    SCOPED_TRACE("cfg folder cannot be created");
    Rig r;
    // A file named game blocks creating game/csgo/cfg.
    write_text(r.dir / "game", "file");
    auto res = r.write({"x"});
    EXPECT_TRUE(error_of(res).starts_with("Cannot create cfg dir: ")) << error_of(res);
  }
  {
    SCOPED_TRACE("missing lines fails before anything is touched");
    Rig r;
    // The args lack lines, so argument checking fails before the cfg folder is created.
    auto res = r.sim.call("write_autoexec", {{"cfgPath", r.cfg.string()}});
    EXPECT_EQ(error_of(res), "command write_autoexec missing required key lines");
    EXPECT_FALSE(fs::exists(r.cfg));
  }
}

TEST(ListBackups, CfgFilesNewestFirstByName) {
  Rig r;
  // A missing backup folder lists as an empty array, not an error.
  EXPECT_EQ(r.sim.call("list_backups").value_or(nullptr), Json::array());  // no folder yet
  write_text(r.backups / "autoexec_1700000000.cfg", "12345");
  write_text(r.backups / "autoexec_1710000000.cfg", "1");
  write_text(r.backups / "notes.txt", "x");
  // Only names ending in a lowercase ".cfg" are listed: notes.txt and upper.CFG are left out,
  // while the empty zzz.cfg is kept.
  write_text(r.backups / "upper.CFG", "x");
  write_text(r.backups / "zzz.cfg", "");
  auto res = r.sim.call("list_backups");
  ASSERT_TRUE(res) << res.error();
  std::vector<std::string> names;
  for (auto& b : *res) names.push_back(b["filename"]);
  // Entries are ordered by filename, descending, with no regard to time. "zzz.cfg" sorts above
  // every "autoexec_" name, so it comes first.
  EXPECT_EQ(names, (std::vector<std::string>{"zzz.cfg", "autoexec_1710000000.cfg", "autoexec_1700000000.cfg"}));
  const Json& last = (*res)[2];
  EXPECT_EQ(last["path"], (r.backups / "autoexec_1700000000.cfg").string());
  // size_bytes is the file length: "12345" is 5 bytes.
  EXPECT_EQ(last["size_bytes"], 5);
  std::string created = last["created_at"];
  // Either the text "unknown" or an all-digit value is accepted for created_at.
  EXPECT_TRUE(created == "unknown" || std::all_of(created.begin(), created.end(), ::isdigit)) << created;
  std::vector<std::string> keys;
  for (auto& [k, v] : last.items()) keys.push_back(k);
  // The order of keys in each entry is fixed as well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"filename", "path", "size_bytes", "created_at", "preview"}));
  EXPECT_EQ(last["preview"], "12345");
}

TEST(ListBackups, PreviewIsTheFirstLinesAsText) {
  Rig r;
  // The file starts with a UTF-8 byte-order mark, uses CRLF endings, holds one byte that is not
  // valid UTF-8, and has eight lines.
  write_text(r.backups / "autoexec_1.cfg", "\xEF\xBB\xBF// mine\r\nname \"Jos\xE9\"\r\n3\n4\n5\n6\n7\n8\n");
  auto res = r.sim.call("list_backups");
  ASSERT_TRUE(res) << res.error();
  // The preview drops the mark, turns CRLF into LF, replaces the bad byte with U+FFFD (EF BF BD in
  // UTF-8), and keeps the first six lines with no trailing line feed.
  EXPECT_EQ((*res)[0]["preview"], "// mine\nname \"Jos\xEF\xBF\xBD\"\n3\n4\n5\n6");
}

TEST(ListBackups, Failures) {
  SimRig none(machine(nullptr));
  // Listing also needs the app-data folder, so with neither variable set it fails with the same
  // text as write_autoexec.
  EXPECT_EQ(error_of(none.call("list_backups")), "Cannot find app data dir: environment variable not found");
  Rig r;
  // A file where the backup folder belongs is a read error, unlike a missing folder.
  write_text(r.backups, "not a folder");
  EXPECT_TRUE(error_of(r.sim.call("list_backups")).starts_with("Failed to read backup directory: "));
}

TEST(RestoreBackup, KeepsTheReplacedFileAndReportsFailures) {
  Rig r;
  write_text(r.backups / "autoexec_1.cfg", "restored");
  write_text(r.cfg / "autoexec.cfg", "current");
  // Sends restore_backup with a backup file path and a cfg folder.
  auto call = [&](const fs::path& backup, const fs::path& cfg) {
    return r.sim.call("restore_backup", {{"backupPath", backup.string()}, {"cfgPath", cfg.string()}});
  };
  auto ok = call(r.backups / "autoexec_1.cfg", r.cfg);
  ASSERT_TRUE(ok) << ok.error();
  // A successful restore answers null.
  EXPECT_TRUE(ok->is_null());
  EXPECT_EQ(read_text(r.cfg / "autoexec.cfg"), "restored");
  // The file it replaced is a dated backup, like every other write of it.
  EXPECT_EQ(read_text(r.backups / "autoexec_1700000000.cfg"), "current");

  std::string missing = (r.backups / "nope.cfg").string();
  // A missing backup has its own message, which names the path exactly as given.
  EXPECT_EQ(error_of(call(missing, r.cfg)), "Backup file not found: " + missing);

  // The backup exists but the target folder does not. Restore does not create the folder and fails
  // with the Restore failed prefix.
  auto gone = call(r.backups / "autoexec_1.cfg", r.dir / "gone");
  EXPECT_TRUE(error_of(gone).starts_with("Restore failed: ")) << error_of(gone);
  EXPECT_FALSE(fs::exists(r.dir / "gone"));

  // Passing the backup folder itself as the backup also fails, and the content restored earlier
  // stays in place.
  auto dir_backup = call(r.backups, r.cfg);
  EXPECT_TRUE(error_of(dir_backup).starts_with("Restore failed: ")) << error_of(dir_backup);
  EXPECT_EQ(read_text(r.cfg / "autoexec.cfg"), "restored");
}

}  // namespace
}  // namespace halvex::test
