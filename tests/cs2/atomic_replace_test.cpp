// A write cut off before its rename (as by a crash) leaves every replaced file as it was.
#include "common/test_support.h"
#include "cs2/config_support.h"
#include "lib/files.h"

namespace halvex::test {
namespace {

// Abandons the atomic write of one file name, leaving its finished temporary file behind.
class InterruptWritesOf {
 public:
  explicit InterruptWritesOf(std::string name) {
    // The hook answers false only for temporary files named after the given file followed by
    // ".tmp-", so writes of other files go ahead.
    set_atomic_write_interrupt_for_tests(
        [name = std::move(name)](const fs::path& tmp) { return !tmp.filename().string().starts_with(name + ".tmp-"); });
  }
  // Removing the hook on scope exit lets later writes in this test and in other tests complete.
  ~InterruptWritesOf() { set_atomic_write_interrupt_for_tests(nullptr); }
};

TEST(InterruptedReplace, OldFilesSurviveAndBackupsAreMadeFirst) {
  TempDir d;
  fs::path cfg = d / "cfg", user = d / "user", appdata = d / "appdata";
  fs::path vdf = d / "steam" / "userdata" / "1" / "config" / "localconfig.vdf";
  const std::string vdf_text =
      "\"UserLocalConfigStore\"\n{\n\"Software\"\n{\n\"Valve\"\n{\n\"Steam\"\n{\n\"apps\"\n{\n\t\"730\"\n\t{\n\t}\n}\n}\n}\n}"
      "\n}\n";
  write_text(cfg / "autoexec.cfg", "old autoexec");
  write_text(user / "cs2_video.txt", "\"video.cfg\"\n{\n\t\"a\"\t\t\"1\"\n}");
  write_text(vdf, vdf_text);
  write_text(d / "backup.cfg", "from backup");
  // The clock starts at 1700000000000 ms, which is why the backup below is named with 1700000000
  // seconds.
  SimRig sim({{"env", {{"APPDATA", appdata.string()}}}, {"clock", {{"start_ms", 1700000000000ull}}}});

  {
    InterruptWritesOf cut("autoexec.cfg");
    auto res = sim.call("write_autoexec", {{"cfgPath", cfg.string()}, {"lines", {"new"}}});
    EXPECT_EQ(error_of(res), "Write failed: write interrupted");
    EXPECT_EQ(read_text(cfg / "autoexec.cfg"), "old autoexec");
    // The timestamped backup holds the old text, so it was made before the interrupted
    // replacement.
    EXPECT_EQ(read_text(appdata / "Korvane" / "backups" / "autoexec_1700000000.cfg"), "old autoexec");

    // A restore goes through the same cut write and must also leave the current file untouched.
    res = sim.call("restore_backup", {{"backupPath", (d / "backup.cfg").string()}, {"cfgPath", cfg.string()}});
    EXPECT_EQ(error_of(res), "Restore failed: write interrupted");
    EXPECT_EQ(read_text(cfg / "autoexec.cfg"), "old autoexec");
  }
  {
    InterruptWritesOf cut("cs2_video.txt");
    auto res = sim.call("write_video_config", {{"userdataCfgPath", user.string()}, {"config", {{"vsync", 1}}}});
    EXPECT_EQ(error_of(res), "Write failed: write interrupted");
    EXPECT_EQ(read_text(user / "cs2_video.txt"), "\"video.cfg\"\n{\n\t\"a\"\t\t\"1\"\n}");
    // The .bak copy matches the original, so it was taken before the interrupted write.
    EXPECT_EQ(read_text(user / "cs2_video.txt.bak"), "\"video.cfg\"\n{\n\t\"a\"\t\t\"1\"\n}");
  }
  {
    InterruptWritesOf cut("localconfig.vdf");
    auto res = sim.call("set_cs2_launch_options",
                        {{"steamPath", (d / "steam").string()}, {"steamId", "1"}, {"options", "-novid"}});
    EXPECT_EQ(error_of(res), "Write error: write interrupted");
    EXPECT_EQ(read_text(vdf), vdf_text);
    // Here too, the backup already exists even though the replacement never happened.
    EXPECT_EQ(read_text(vdf.parent_path() / "localconfig.vdf.bak"), vdf_text);
  }
  // Uninterrupted, the same calls go through.
  EXPECT_TRUE(sim.call("write_autoexec", {{"cfgPath", cfg.string()}, {"lines", {"new"}}}));
  EXPECT_EQ(read_text(cfg / "autoexec.cfg"), "new");
}

}  // namespace
}  // namespace halvex::test
