// The configuration watcher over real folders with the host's notifier.
#include <chrono>
#include <condition_variable>

#include "commands/watcher/watcher.h"
#include "common/test_support.h"

namespace halvex::test {
namespace {

using namespace std::chrono_literals;

// Gives an empty string on success, so a test can compare the message directly.
std::string error_of(const Result<Json>& r) { return r ? std::string() : r.error(); }

// Records each event as {event, payload} under a mutex, because the watcher can emit from another
// thread; notify_all wakes any wait_for blocked on the condition variable.
class CollectingEmitter final : public Emitter {
 public:
  void emit(std::string_view name, const Json& payload) override {
    std::lock_guard lock(m_);
    events_.push_back({{"event", name}, {"payload", payload}});
    cv_.notify_all();
  }
  // Waits (bounded) for an event naming `file`.
  bool wait_for(const std::string& file, std::chrono::milliseconds limit = 3s) {
    // The predicate is rechecked on every wakeup, and the call returns false if the limit passes
    // with no matching event.
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, limit, [&] { return count_locked(file) > 0; });
  }
  size_t count(const std::string& file) {
    std::lock_guard lock(m_);
    return count_locked(file);
  }
  std::vector<Json> events() {
    std::lock_guard lock(m_);
    return events_;
  }

 private:
  // The caller must already hold m_. Events are matched on the payload's file name only.
  size_t count_locked(const std::string& file) const {
    return std::count_if(events_.begin(), events_.end(), [&](const Json& e) { return e["payload"]["file"] == file; });
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Json> events_;
};

// Both folders are created before any start, since only existing folders get watched. ctx refers
// to platform and events, so both are declared before it.
struct Rig {
  TempDir dir;
  fs::path cfg = dir / "game" / "cfg";
  fs::path user = dir / "userdata" / "cfg";
  std::unique_ptr<platform::SimPlatform> platform = sim(Json::object());
  CollectingEmitter events;
  Context ctx{*platform, events};
  Rig() {
    fs::create_directories(cfg);
    fs::create_directories(user);
  }
  Result<Json> call(std::string_view command, const Json& args = Json::object()) {
    return dispatch(command_registry(), ctx, command, args);
  }
  Result<Json> start(const fs::path& a, const fs::path& b) {
    return call("start_cs2_watcher", {{"cfgPath", a.string()}, {"userdataCfgPath", b.string()}});
  }
  // A change that yields exactly one notification: events before it have been delivered once it shows.
  void mark(const fs::path& folder, const std::string& name) {
    fs::create_directory(folder / name);
    ASSERT_TRUE(events.wait_for(name)) << "no event for " << name;
  }
};

// Keeps only folders that exist, in canonical form and without duplicates: "a/b/.." and a link to
// a both collapse to a, while plain files and missing paths are dropped. The test is skipped where
// symbolic links cannot be made.
TEST(WatchCandidates, ExistingFoldersCanonicalAndOnce) {
  TempDir d;
  fs::create_directories(d / "a" / "b");
  write_text(d / "file", "");
  std::error_code link_ec;
  fs::create_directory_symlink(d / "a", d / "link", link_ec);
  if (link_ec) GTEST_SKIP() << "this system cannot make symbolic links: " << link_ec.message();
  auto a = fs::canonical(d / "a");
  EXPECT_EQ(watcher::watch_candidates({(d / "a").string(), (d / "a" / "b" / "..").string()}), std::vector<fs::path>{a});
  EXPECT_EQ(watcher::watch_candidates({(d / "missing").string(), (d / "link").string()}), std::vector<fs::path>{a});
  EXPECT_TRUE(watcher::watch_candidates({(d / "file").string(), (d / "missing").string()}).empty());
}

TEST(Watcher, ReportsCreatedAndModifiedEntriesByName) {
  Rig r;
  auto res = r.start(r.cfg, r.user);
  ASSERT_TRUE(res) << res.error();
  EXPECT_TRUE(res->is_null());
  write_text(r.user / "cs2_video.txt", "x");
  ASSERT_TRUE(r.events.wait_for("cs2_video.txt"));
  auto first = r.events.events().front();
  EXPECT_EQ(first,
            (Json{{"event", "cs2://config-changed"}, {"payload", {{"file", "cs2_video.txt"}, {"kind", "modify"}}}}));
  // The program's own atomic replacement shows under the file's own name.
  ASSERT_TRUE(r.call("write_autoexec", {{"cfgPath", r.cfg.string()}, {"lines", {"x"}}}));
  EXPECT_TRUE(r.events.wait_for("autoexec.cfg"));
}

// Two spellings of one folder, and a second start, still leave a single notifier, so the marker is
// seen exactly once.
TEST(Watcher, SameFolderTwiceAndTwoStartsGiveOneNotifier) {
  Rig r;
  ASSERT_TRUE(r.start(r.cfg, r.cfg / "." / ".." / "cfg"));
  ASSERT_TRUE(r.start(r.cfg, r.cfg));
  r.mark(r.cfg, "marker");
  std::this_thread::sleep_for(200ms);  // room for a duplicate to show up
  EXPECT_EQ(r.events.count("marker"), 1u);
}

// Removing a file emits nothing, while writing it again is reported. The marker proves that any
// event from the delete would already have arrived.
TEST(Watcher, DeleteIsSilentRecreateIsReported) {
  Rig r;
  write_text(r.cfg / "autoexec.cfg", "old");
  ASSERT_TRUE(r.start(r.cfg, r.user));
  fs::remove(r.cfg / "autoexec.cfg");
  r.mark(r.cfg, "after-delete");
  EXPECT_EQ(r.events.count("autoexec.cfg"), 0u);
  write_text(r.cfg / "autoexec.cfg", "new");
  EXPECT_TRUE(r.events.wait_for("autoexec.cfg"));
}

// Only direct entries of a watched folder are reported; a file created inside a subfolder produces
// no event under its own name.
TEST(Watcher, SubfolderChangesAreNotReportedByName) {
  Rig r;
  fs::create_directories(r.cfg / "sub");
  ASSERT_TRUE(r.start(r.cfg, r.user));
  write_text(r.cfg / "sub" / "inner.cfg", "x");
  r.mark(r.cfg, "after-inner");
  EXPECT_EQ(r.events.count("inner.cfg"), 0u);
}

// A missing folder is skipped while the other is still watched. After stop_cs2_watcher, no further
// events arrive.
TEST(Watcher, OnlyExistingFoldersAreWatchedAndStopEndsEvents) {
  Rig r;
  ASSERT_TRUE(r.start(r.dir / "missing", r.user));
  r.mark(r.user, "profile-only");
  ASSERT_TRUE(r.call("stop_cs2_watcher"));
  fs::create_directory(r.user / "after-stop");
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(r.events.count("after-stop"), 0u);
  EXPECT_TRUE(r.call("stop_cs2_watcher"));  // stopping an empty slot is fine

  // Neither folder exists: null and nothing watched.
  auto res = r.start(r.dir / "missing", r.dir / "missing2");
  ASSERT_TRUE(res);
  EXPECT_TRUE(res->is_null());
  // With nothing to watch, the watcher slot keeps no notifier.
  EXPECT_EQ(r.ctx.slot<watcher::WatcherSlot>().notifier, nullptr);
}

// Both paths are required keys; leaving one out fails with a message naming the missing key.
TEST(Watcher, MissingArgumentFails) {
  Rig r;
  EXPECT_EQ(error_of(r.call("start_cs2_watcher", {{"cfgPath", r.cfg.string()}})),
            "command start_cs2_watcher missing required key userdataCfgPath");
}

}  // namespace
}  // namespace halvex::test
