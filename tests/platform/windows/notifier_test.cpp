#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "common/test_support.h"
#include "lib/files.h"
#include "platform/windows/windows_platform.h"

namespace halvex::platform {
namespace {

using namespace std::chrono_literals;

// Collects the notifier's calls for the test thread to wait on.
struct Events {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<FsEventKind, std::string>> seen;  // kind, file name
  std::vector<std::string> errors;

  FsHandler handler() {
    return [this](const FsEvent& e) {
      std::lock_guard lock(m);
      if (e.error) errors.push_back(*e.error);
      else
        for (const auto& p : e.paths) seen.emplace_back(e.kind, path_text(p.filename()));
      cv.notify_all();
    };
  }
  bool wait_for(FsEventKind kind, const std::string& name, std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, limit, [&] {
      for (auto& [k, n] : seen)
        if (k == kind && n == name) return true;
      return false;
    });
  }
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
  EXPECT_TRUE(ev.wait_for(FsEventKind::Modify, "autoexec.cfg"));
  EXPECT_TRUE(ev.wait_for(FsEventKind::Modify, "Профиль.cfg"));
  fs::remove(renamed);
  EXPECT_TRUE(ev.wait_for(FsEventKind::Remove, "Профиль.cfg"));

  // Inside a subfolder: the file itself is not reported.
  test::write_text(dir / "sub" / "inner.cfg", "x");
  test::write_text(dir / "marker.cfg", "x");
  EXPECT_TRUE(ev.wait_for(FsEventKind::Create, "marker.cfg"));
  EXPECT_FALSE(ev.any_named("inner.cfg"));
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
  auto missing = (*n)->watch(a / "does-not-exist");
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("(os error 2)"), std::string::npos) << missing.error();

  test::write_text(a / "one.cfg", "1");
  test::write_text(b / "two.cfg", "2");
  EXPECT_TRUE(ev.wait_for(FsEventKind::Create, "one.cfg"));
  EXPECT_TRUE(ev.wait_for(FsEventKind::Create, "two.cfg"));
}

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
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(ev.any_named("after.cfg"));

  // A notifier with nothing to watch also stops at once.
  WindowsPlatform p;
  auto idle = p.dir_notifier(ev.handler());
  ASSERT_TRUE(idle.has_value());
  idle->reset();
}

}  // namespace
}  // namespace halvex::platform
