// Replacing files on a Windows disk: other programs holding the target for a moment, read-only
// targets; and whether the process holds Administrator rights.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/test_support.h"
#include "lib/files.h"
#include "platform/windows/wine_support.h"

namespace halvex::platform {
namespace {

using namespace std::chrono_literals;

bool only_target_left(const fs::path& dir) {
  int n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
  return n == 1;
}

TEST(AtomicReplace, WaitsForAProgramHoldingTheTargetBriefly) {
  test::TempDir dir;
  const fs::path target = dir / "autoexec.cfg";
  test::write_text(target, "old");

  // As an indexer or antivirus does: open without sharing delete, hold it 300 ms, let go.
  std::atomic<bool> held{false};
  std::thread holder([&] {
    HANDLE h = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    held = true;
    if (h == INVALID_HANDLE_VALUE) return;
    std::this_thread::sleep_for(300ms);
    CloseHandle(h);
  });
  while (!held) std::this_thread::yield();

  // The hold really blocks a replace while it lasts.
  const fs::path probe = dir / "probe.tmp";
  test::write_text(probe, "probe");
  bool blocked = !MoveFileExW(probe.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
  DWORD why = GetLastError();
  if (blocked) {
    EXPECT_TRUE(why == ERROR_ACCESS_DENIED || why == ERROR_SHARING_VIOLATION) << why;
    fs::remove(probe);
  } else if (!test::wine_gap("a target open without FILE_SHARE_DELETE was replaced at once")) {
    ADD_FAILURE() << "the held target did not block a replace";
  }

  auto w = write_file_atomic(target, "new");
  holder.join();
  ASSERT_TRUE(w) << w.error();
  EXPECT_EQ(test::read_text(target), "new");
  EXPECT_TRUE(only_target_left(dir.path()));
}

TEST(AtomicReplace, ReadOnlyTargetIsRefusedAndKept) {
  test::TempDir dir;
  const fs::path target = dir / "cs2_video.txt";
  const std::string refusal = path_text(target) + ": the file is read-only";
  test::write_text(target, "keep me");
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  auto w = write_file_atomic(target, "new");
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error(), refusal);
  EXPECT_EQ(test::read_text(target), "keep me");
  EXPECT_TRUE(only_target_left(dir.path()));

  // Made read-only after the first look, while the new content is being written: refused at the
  // replace, at once rather than after the retries, with the same text.
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL));
  set_atomic_write_interrupt_for_tests([&](const fs::path&) {
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
    return true;
  });
  auto late = write_file_atomic(target, "new");
  set_atomic_write_interrupt_for_tests(nullptr);
  if (late) {
    // Wine lets a rename replace a read-only file; Windows refuses it.
    if (!test::wine_gap("MoveFileExW replaced a read-only target")) ADD_FAILURE() << "a read-only target was replaced";
  } else {
    EXPECT_EQ(late.error(), refusal);
    EXPECT_EQ(test::read_text(target), "keep me");
  }
  EXPECT_TRUE(only_target_left(dir.path()));
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Elevation, AgreesWithTheAdministratorsGroupOfTheToken) {
  // A filtered (not elevated) token holds the Administrators group for deny only, so membership
  // as CheckTokenMembership sees it is the same question asked another way.
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                       &admins));
  BOOL member = FALSE;
  ASSERT_TRUE(CheckTokenMembership(nullptr, admins, &member));
  FreeSid(admins);
  WindowsPlatform p;
  EXPECT_EQ(p.elevated(), member != FALSE);
}

}  // namespace
}  // namespace halvex::platform
