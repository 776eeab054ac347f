/*
 * Tests the Windows directory notifier made by WindowsPlatform::dir_notifier and
 * windows_impl::make_dir_notifier. Events serves as the notifier's handler. It records every
 * change and error under a mutex and wakes the test thread, which waits with a deadline for a
 * given event kind and file name. The tests cover changes made directly in a watched folder,
 * watching several folders and a missing one, stopping on destruction, an overflowing buffer after
 * which the watch carries on, and mapping 8.3 short names back to long names.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "common/test_support.h"
#include "lib/files.h"
#include "platform/windows/windows_platform.h"
#include "platform/windows/windows_services.h"
#include "platform/windows/wine_support.h"

namespace halvex::platform {
namespace {

using namespace std::chrono_literals;

// Collects the notifier's calls for the test thread to wait on.
struct Events {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<FsEventKind, std::string>> seen;  // kind, file name
  // Error texts from the notifier; an error event adds nothing to seen.
  std::vector<std::string> errors;

  // The lambda captures this, so the Events object must outlive every notifier that holds the
  // handler. One event may carry several paths, and each is recorded by its file name alone.
  FsHandler handler() {
    return [this](const FsEvent& e) {
      std::lock_guard lock(m);
      if (e.error) errors.push_back(*e.error);
      else
        for (const auto& p : e.paths) seen.emplace_back(e.kind, path_text(p.filename()));
      cv.notify_all();
    };
  }
  // The predicate scans all of seen, so an event that arrived before the wait also counts. Returns
  // false if none matches within limit.
  bool wait_for(FsEventKind kind, const std::string& name, std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, limit, [&] {
      for (auto& [k, n] : seen)
        if (k == kind && n == name) return true;
      return false;
    });
  }
  // Matches a name with any kind and does not wait, so it can show that something was not
  // reported.
  bool any_named(const std::string& name) {
    std::lock_guard lock(m);
    for (auto& s : seen)
      if (s.second == name) return true;
    return false;
  }
};

TEST(DirNotifier, ReportsChangesDirectlyInsideTheFolder) {
  test::TempDir dir;
  fs::create_directories(dir / "sub");
  Events ev;
  WindowsPlatform p;
  auto n = p.dir_notifier(ev.handler());
  ASSERT_TRUE(n.has_value()) << n.error();
  ASSERT_TRUE((*n)->watch(dir.path()));

  test::write_text(dir / "autoexec.cfg", "bind x y");
  EXPECT_TRUE(ev.wait_for(FsEventKind::Create, "autoexec.cfg"));
  { std::ofstream(dir / "autoexec.cfg", std::ios::app) << "\nmore"; }
  EXPECT_TRUE(ev.wait_for(FsEventKind::Modify, "autoexec.cfg"));

  // Both names of a rename count as a modification.
  const fs::path renamed = dir / path_from_utf8("Профиль.cfg");
  fs::rename(dir / "autoexec.cfg", renamed);
  // Each name of the rename is reported as Modify, not as a Remove and a Create.
  EXPECT_TRUE(ev.wait_for(FsEventKind::Modify, "autoexec.cfg"));
  EXPECT_TRUE(ev.wait_for(FsEventKind::Modify, "Профиль.cfg"));
  fs::remove(renamed);
  EXPECT_TRUE(ev.wait_for(FsEventKind::Remove, "Профиль.cfg"));

  // Inside a subfolder: the file itself is not reported.
  test::write_text(dir / "sub" / "inner.cfg", "x");
  // Waiting for marker.cfg's Create, written after the inner file, gives the notifier time to
  // report inner.cfg if it was going to.
  test::write_text(dir / "marker.cfg", "x");
  EXPECT_TRUE(ev.wait_for(FsEventKind::Create, "marker.cfg"));
  EXPECT_FALSE(ev.any_named("inner.cfg"));
  // The lock is held to the end of the test, so errors and seen are read without racing the
  // handler.
  std::lock_guard lock(ev.m);
  EXPECT_TRUE(ev.errors.empty());
  std::string seen;
  for (auto& [k, n] : ev.seen) seen += std::to_string(static_cast<int>(k)) + ":" + n + " ";
  SCOPED_TRACE(seen);
}

TEST(DirNotifier, WatchesSeveralFoldersAndRefusesMissingOnes) {
  test::TempDir a, b;
  Events ev;
  WindowsPlatform p;
  auto n = p.dir_notifier(ev.handler());
  ASSERT_TRUE(n.has_value());
  ASSERT_TRUE((*n)->watch(a.path()));
  ASSERT_TRUE((*n)->watch(b.path()));
  // Watching a missing folder fails with the system error code in the message, and the two watches
  // already added keep working.
  auto missing = (*n)->watch(a / "does-not-exist");
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("(os error 2)"), std::string::npos) << missing.error();

  test::write_text(a / "one.cfg", "1");
  test::write_text(b / "two.cfg", "2");
  EXPECT_TRUE(ev.wait_for(FsEventKind::Create, "one.cfg"));
  EXPECT_TRUE(ev.wait_for(FsEventKind::Create, "two.cfg"));
}

// The handler still points at ev after the notifier is destroyed; the test checks that it is no
// longer called.
TEST(DirNotifier, StopsCleanlyAndCallsNothingAfterwards) {
  test::TempDir dir;
  Events ev;
  {
    WindowsPlatform p;
    auto n = p.dir_notifier(ev.handler());
    ASSERT_TRUE(n.has_value());
    ASSERT_TRUE((*n)->watch(dir.path()));
    test::write_text(dir / "before.cfg", "x");
    EXPECT_TRUE(ev.wait_for(FsEventKind::Create, "before.cfg"));
  }  // destroyed while a read is pending
  test::write_text(dir / "after.cfg", "x");
  // A fixed pause gives any late callback time to arrive.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(ev.any_named("after.cfg"));

  // A notifier with nothing to watch also stops at once.
  WindowsPlatform p;
  // reset destroys a notifier that was never given a folder; the test only needs this to return.
  auto idle = p.dir_notifier(ev.handler());
  ASSERT_TRUE(idle.has_value());
  idle->reset();
}

TEST(DirNotifier, AnOverflowIsReportedAndTheFolderStaysWatched) {
  test::TempDir dir;
  Events ev;
  // Smaller than one entry of these long names, so every batch overflows; "after.cfg" fits.
  auto n = windows_impl::make_dir_notifier(ev.handler(), 64);
  ASSERT_TRUE(n.has_value()) << n.error();
  ASSERT_TRUE((*n)->watch(dir.path()));
  for (int i = 0; i < 20; ++i) test::write_text(dir / ("burst-with-a-long-name-" + std::to_string(i) + ".cfg"), "x");
  bool overflowed = false;
  {
    std::unique_lock lock(ev.m);
    // Waits for the first error, then checks every error received against the overflow message.
    overflowed = ev.cv.wait_for(lock, 5s, [&] { return !ev.errors.empty(); });
    if (overflowed)
      for (const auto& e : ev.errors) EXPECT_EQ(e, "too many changes at once: some were not reported");
  }
  if (!overflowed && !test::wine_gap("a burst of changes into a 64-byte notification buffer did not overflow"))
    ADD_FAILURE() << "no overflow reported";
  // The watch goes on. A change made while the burst still overflows is lost with it, so the
  // file is written again until a read has room for it.
  bool seen_after = false;
  // Up to 15 tries of 1 s each. The first write creates the file and later ones modify it, and
  // any_named accepts an event of any kind for the name.
  for (int i = 0; i < 15 && !seen_after; ++i) {
    test::write_text(dir / "after.cfg", std::to_string(i));
    seen_after =
        ev.wait_for(i == 0 ? FsEventKind::Create : FsEventKind::Modify, "after.cfg", 1s) || ev.any_named("after.cfg");
  }
  EXPECT_TRUE(seen_after);
}

TEST(DirNotifier, ShortNamesAreReportedByTheirLongName) {
  test::TempDir dir;
  // The spaces and the length keep this name from fitting 8.3, so a volume that keeps short names
  // gives the file a different alias.
  const std::wstring long_name = L"config with a long name.cfg";
  test::write_text(dir / long_name, "x");
  wchar_t buf[MAX_PATH];
  DWORD got = GetShortPathNameW((dir / long_name).c_str(), buf, MAX_PATH);
  ASSERT_GT(got, 0u);
  // Only the last component is compared, because GetShortPathNameW may shorten the temp folder's
  // path as well.
  std::wstring short_name = fs::path(std::wstring(buf, got)).filename().wstring();
  if (short_name == long_name) {
    if (!test::wine_gap("this volume has no 8.3 names")) ADD_FAILURE() << "no short name";
    return;
  }
  // The short name is looked up in the folder and the file's long name comes back.
  EXPECT_EQ(windows_impl::notified_long_name(dir.path(), short_name), long_name);
  // A name without "~" is left alone, and so is a short name whose file is gone.
  EXPECT_EQ(windows_impl::notified_long_name(dir.path(), L"plain.cfg"), L"plain.cfg");
  fs::remove(dir / long_name);
  EXPECT_EQ(windows_impl::notified_long_name(dir.path(), short_name), short_name);
}

}  // namespace
}  // namespace halvex::platform
