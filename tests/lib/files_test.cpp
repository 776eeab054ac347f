/*
 * Checks the file helpers: replacing a file through a temporary sibling so that a failed write
 * leaves the old bytes in place, repairing invalid UTF-8 with replacement characters, and choosing
 * the program's data folder from APPDATA, then HOME.
 */
#include "common/test_support.h"
#include "lib/files.h"

namespace halvex {
namespace {

using test::TempDir;

TEST(AtomicWrite, ReplacesContentAndLeavesNoTemporaryFile) {
  TempDir dir;
  auto f = dir / "autoexec.cfg";
  test::write_text(f, "old");
  ASSERT_TRUE(write_file_atomic(f, "new content"));
  EXPECT_EQ(test::read_text(f), "new content");
  // A single directory entry means the temporary file was renamed over the target rather than left
  // beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicWrite, InterruptedBeforeRenameKeepsOldFile) {
  TempDir dir;
  auto f = dir / "cs2_video.txt";
  test::write_text(f, "precious");
  fs::path seen_tmp;
  // The hook receives the temporary path once the new bytes are on disk; returning false stops the
  // write before the rename, so the call reports failure.
  set_atomic_write_interrupt_for_tests([&](const fs::path& tmp) {
    seen_tmp = tmp;
    EXPECT_EQ(test::read_text(tmp), "replacement");  // the new bytes were complete on disk
    return false;
  });
  auto r = write_file_atomic(f, "replacement");
  // The hook is process-wide, so it is cleared to keep later writes in this test binary
  // uninterrupted.
  set_atomic_write_interrupt_for_tests(nullptr);
  EXPECT_FALSE(r);
  EXPECT_EQ(test::read_text(f), "precious");
  // The temporary file sits in the target's own folder, which keeps the rename on one filesystem.
  EXPECT_EQ(seen_tmp.parent_path(), f.parent_path());
}

TEST(AtomicWrite, MissingFolderIsAnErrorNotACrash) {
  TempDir dir;
  auto r = write_file_atomic(dir / "no" / "such" / "file.txt", "x");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("os error"), std::string::npos);
}

TEST(Utf8Lossy, ReplacesInvalidSequences) {
  EXPECT_EQ(utf8_lossy("plain"), "plain");
  EXPECT_EQ(utf8_lossy("Привет"), "Привет");
  EXPECT_EQ(utf8_lossy("a\xFF"
                       "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(utf8_lossy("\xC3"), "\xEF\xBF\xBD");          // truncated sequence
  EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD");  // encoded surrogate
}

TEST(OwnDataDir, AppDataThenHomeThenError) {
  auto with = [](Json env) {
    test::SimRig rig(Json{{"env", env}});
    return own_data_dir(rig.ctx, "backups");
  };
  EXPECT_EQ(*with({{"APPDATA", "/a"}, {"HOME", "/h"}}), fs::path("/a/Korvane/backups"));
  EXPECT_EQ(*with({{"APPDATA", nullptr}, {"HOME", "/h"}}), fs::path("/h/Korvane/backups"));
  EXPECT_EQ(with({{"APPDATA", nullptr}, {"HOME", nullptr}}).error(), "environment variable not found");
}

}  // namespace
}  // namespace halvex
