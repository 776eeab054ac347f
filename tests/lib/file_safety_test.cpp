// The readers and writers against hostile or unusual files: special files, huge files, links,
// modes, read-only files, leftovers of killed writes, concurrent and foreign edits. These are
// POSIX file types and modes, so the suite runs where they exist.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "common/test_support.h"
#include "lib/files.h"

namespace halvex::test {
namespace {

using namespace std::chrono_literals;

// A guard only: a reader that blocks on a pipe fails the test instead of hanging the suite.
template <class Fn>
auto within_guard(Fn&& fn) {
  // launch::async runs fn on its own thread. If the call is still stuck after 30 seconds, the
  // process exits at once, because the future's destructor would otherwise wait for the blocked
  // thread.
  auto f = std::async(std::launch::async, std::forward<Fn>(fn));
  if (f.wait_for(30s) != std::future_status::ready) {
    ADD_FAILURE() << "the call did not return";
    std::_Exit(1);
  }
  return f.get();
}

uint32_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  // Only the permission bits are kept, so the file-type bits do not take part in comparisons with
  // values like 0600.
  return st.st_mode & 0777;
}

size_t temp_files_in(const fs::path& dir) {
  size_t n = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (is_own_temp_name(e.path().filename().string())) ++n;
  return n;
}

// A machine whose folders the game commands are pointed at.
struct Game {
  TempDir d;
  // d is declared first because these paths are built from it in member order.
  fs::path cfg = d / "cfg", user = d / "user", appdata = d / "appdata", steam = d / "steam";
  fs::path vdf = steam / "userdata" / "1" / "config" / "localconfig.vdf";
  // sim is declared after appdata because its environment reads appdata's value.
  SimRig sim{{{"env", {{"APPDATA", appdata.string()}}}, {"clock", {{"start_ms", 1700000000000ull}}}}};
  // Only folders are made, so each test decides which target files exist.
  Game() {
    fs::create_directories(cfg);
    fs::create_directories(user);
    fs::create_directories(vdf.parent_path());
  }
  // Each helper calls one command with fixed arguments aimed at this machine's folders and returns
  // the command's result unchanged.
  Result<Json> write_autoexec() { return sim.call("write_autoexec", {{"cfgPath", cfg.string()}, {"lines", {"new"}}}); }
  Result<Json> restore(const fs::path& from) {
    return sim.call("restore_backup", {{"backupPath", from.string()}, {"cfgPath", cfg.string()}});
  }
  // The default config changes only vsync, which is enough to make the command read the old file
  // and write a new one.
  Result<Json> write_video(Json config = {{"vsync", 1}}) {
    return sim.call("write_video_config", {{"userdataCfgPath", user.string()}, {"config", config}});
  }
  Result<Json> set_launch() {
    return sim.call("set_cs2_launch_options", {{"steamPath", steam.string()}, {"steamId", "1"}, {"options", "-novid"}});
  }
  Result<Json> get_launch() {
    return sim.call("get_cs2_launch_options", {{"steamPath", steam.string()}, {"steamId", "1"}});
  }
};

enum class Special { Fifo, DevZero, Directory, OverCap };

// Puts a special file at `p`: a pipe nobody writes, a link to /dev/zero, a folder, or a sparse
// file one byte over `cap`.
void make_special(const fs::path& p, Special kind, uint64_t cap) {
  // Anything already at p is removed first, so a special file of any kind can replace it.
  fs::remove_all(p);
  switch (kind) {
    case Special::Fifo: ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); break;
    case Special::DevZero: fs::create_symlink("/dev/zero", p); break;
    case Special::Directory: fs::create_directories(p); break;
    case Special::OverCap:
      // Resizing an empty file makes a sparse file of cap + 1 bytes, which trips the size check
      // without writing that much data.
      write_text(p, "");
      fs::resize_file(p, cap + 1);
      break;
  }
}

// For every reader and every special kind, the command must fail with its own prefix or a read
// error. It must leave the target's type unchanged and create no autoexec, backup folder or video
// backup.
TEST(SpecialFiles, EveryReaderAnswersAClearErrorAndWritesNothing) {
  struct Reader {
    const char* what;
    std::function<fs::path(Game&)> file;  // where the special file goes
    uint64_t cap;
    std::function<Result<Json>(Game&, const fs::path&)> call;
    // The cap is the size limit the reader applies, used for the over-cap file.
    const char* prefix;  // of the error; none: the command never fails
  };
  const std::vector<Reader> readers = {
      {"restore_backup's backup", [](Game& g) { return g.d / "backup.cfg"; }, kMaxConfigFileBytes,
       [](Game& g, const fs::path& f) { return g.restore(f); }, "Restore failed: "},
      {"write_autoexec's old file", [](Game& g) { return g.cfg / "autoexec.cfg"; }, kMaxConfigFileBytes,
       [](Game& g, const fs::path&) { return g.write_autoexec(); }, "Write failed: "},
      {"write_video_config's old file", [](Game& g) { return g.user / "cs2_video.txt"; }, kMaxConfigFileBytes,
       [](Game& g, const fs::path&) { return g.write_video(); }, "Write failed: "},
      {"get_cs2_launch_options", [](Game& g) { return g.vdf; }, kMaxLocalConfigBytes,
       [](Game& g, const fs::path&) { return g.get_launch(); }, "Cannot read localconfig.vdf: "},
      {"set_cs2_launch_options", [](Game& g) { return g.vdf; }, kMaxLocalConfigBytes,
       [](Game& g, const fs::path&) { return g.set_launch(); }, "Write error: "},
      {"read_current_config", [](Game& g) { return g.cfg / "config.cfg"; }, kMaxConfigFileBytes,
       [](Game& g, const fs::path&) {
         // read_current_config has no prefix and is expected to succeed despite the special file.
         return g.sim.call("read_current_config", {{"cfgPath", g.cfg.string()}, {"userdataCfgPath", nullptr}});
       },
       nullptr},
  };
  for (const auto& r : readers) {
    for (Special kind : {Special::Fifo, Special::DevZero, Special::Directory, Special::OverCap}) {
      // Kinds are shown as numbers: 0 pipe, 1 link to /dev/zero, 2 folder, 3 over cap.
      SCOPED_TRACE(std::string(r.what) + ", kind " + std::to_string(static_cast<int>(kind)));
      // A new Game for each case, so nothing left by an earlier kind affects the next.
      Game g;
      fs::path f = r.file(g);
      make_special(f, kind, r.cap);
      // symlink_status looks at the link itself, so the /dev/zero case stays a symlink rather than
      // the device it points to.
      auto before = fs::symlink_status(f).type();
      // Opening a pipe nobody writes blocks, so each call runs under the guard.
      auto res = within_guard([&] { return r.call(g, f); });
      if (!r.prefix) {
        EXPECT_TRUE(res);
        continue;
      }
      ASSERT_FALSE(res);
      // A refusal of the target is a write error; a failed read of it, for Steam's file, a read error.
      EXPECT_TRUE(res.error().starts_with(r.prefix) || res.error().starts_with("Read error: ")) << res.error();
      EXPECT_EQ(fs::symlink_status(f).type(), before);  // not replaced
      // autoexec.cfg may exist only when it is the special file itself.
      EXPECT_FALSE(fs::exists(g.cfg / "autoexec.cfg") && f != g.cfg / "autoexec.cfg");
      EXPECT_FALSE(fs::exists(g.appdata / "Korvane" / "backups"));
      EXPECT_FALSE(fs::exists(g.user / "cs2_video.txt.bak"));
    }
  }
}

// The pipe and /dev/zero are refused by type, the big file by size. A cap of 1 << 20, which is
// 1048576 bytes, is reported as 1 MiB. A 3-byte file with a cap of 3 is read, so a size equal to
// the cap passes.
TEST(SpecialFiles, ReadFileSaysWhy) {
  TempDir d;
  make_special(d / "pipe", Special::Fifo, 0);
  make_special(d / "big", Special::OverCap, 1 << 20);
  auto pipe = within_guard([&] { return read_file(d / "pipe"); });
  EXPECT_EQ(pipe.error(), path_text(d / "pipe") + " is not a regular file");
  EXPECT_EQ(read_file(d / "big", 1 << 20).error(), path_text(d / "big") + " is larger than 1 MiB");
  EXPECT_EQ(read_file("/dev/zero").error(), "/dev/zero is not a regular file");
  write_text(d / "small", "abc");
  EXPECT_EQ(*read_file(d / "small", 3), "abc");
}

TEST(EmptyOrRelativeFolder, RefusedByEveryWriterWithOneText) {
  // An empty, a bare, a dot-relative and a parent-relative folder must all get the same refusal
  // text from all four writers. Nothing may appear in the working directory.
  for (std::string folder : {"", "cfg", "./cfg", "../x"}) {
    Game g;
    auto cwd_before = fs::current_path();
    const std::string refusal = folder_argument_error(folder);
    // The backup exists, so only the folder can cause restore_backup's refusal.
    write_text(g.d / "b.cfg", "x");
    EXPECT_EQ(g.sim.call("write_autoexec", {{"cfgPath", folder}, {"lines", {"a"}}}).error(), refusal);
    EXPECT_EQ(g.sim.call("restore_backup", {{"backupPath", (g.d / "b.cfg").string()}, {"cfgPath", folder}}).error(),
              refusal);
    EXPECT_EQ(g.sim.call("write_video_config", {{"userdataCfgPath", folder}, {"config", Json::object()}}).error(),
              refusal);
    EXPECT_EQ(g.sim.call("set_cs2_launch_options", {{"steamPath", folder}, {"steamId", "1"}, {"options", ""}}).error(),
              refusal);
    EXPECT_FALSE(fs::exists(cwd_before / "autoexec.cfg"));
    EXPECT_FALSE(fs::exists(cwd_before / "cs2_video.txt"));
  }
}

// Files start at 0600. After a write, the target, the backup under appdata and the .bak beside the
// video file must all still be 0600, both for plain files and for links to files in another
// folder.
TEST(Modes, BackupsAndReplacementsNeverWidenAccess) {
  for (bool through_link : {false, true}) {
    SCOPED_TRACE(through_link ? "through a link" : "plain file");
    Game g;
    fs::path real_cfg = through_link ? g.d / "elsewhere" / "autoexec.cfg" : g.cfg / "autoexec.cfg";
    fs::path real_video = through_link ? g.d / "elsewhere" / "cs2_video.txt" : g.user / "cs2_video.txt";
    write_text(real_cfg, "old");
    write_text(real_video, "\"video.cfg\"\n{\n}");
    fs::permissions(real_cfg, fs::perms(0600));
    fs::permissions(real_video, fs::perms(0600));
    if (through_link) {
      fs::create_symlink(real_cfg, g.cfg / "autoexec.cfg");
      fs::create_symlink(real_video, g.user / "cs2_video.txt");
    }
    ASSERT_TRUE(g.write_autoexec());
    ASSERT_TRUE(g.write_video());
    // The link stays a link; the file it points to got the new content and kept its mode.
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(g.cfg / "autoexec.cfg")), through_link);
    EXPECT_EQ(read_text(real_cfg), "new");
    EXPECT_EQ(mode_of(real_cfg), 0600u);
    EXPECT_EQ(mode_of(real_video), 0600u);
    // The backup's name carries the rig clock's start in seconds.
    EXPECT_EQ(mode_of(g.appdata / "Korvane" / "backups" / "autoexec_1700000000.cfg"), 0600u);
    EXPECT_EQ(mode_of(g.user / "cs2_video.txt.bak"), 0600u);
  }
}

// A link to a folder fails and names the reason. A dangling link fails too, and its missing target
// is not created.
TEST(Links, ALinkToSomethingOtherThanAFileIsRefused) {
  Game g;
  fs::create_directories(g.d / "folder");
  fs::create_symlink(g.d / "folder", g.cfg / "autoexec.cfg");
  auto res = g.write_autoexec();
  ASSERT_FALSE(res);
  EXPECT_NE(res.error().find("is a link to something that is not a regular file"), std::string::npos) << res.error();
  fs::remove(g.cfg / "autoexec.cfg");
  fs::create_symlink(g.d / "missing", g.cfg / "autoexec.cfg");
  EXPECT_FALSE(g.write_autoexec());
  EXPECT_FALSE(fs::exists(g.d / "missing"));
}

// The refusal carries the command's prefix, the path and the read-only reason. The file keeps its
// text, and no backup folder appears, so the refusal comes before any backup is written.
TEST(ReadOnly, AReadOnlyFileIsRefusedAndKept) {
  Game g;
  write_text(g.cfg / "autoexec.cfg", "keep me");
  write_text(g.user / "cs2_video.txt", "\"video.cfg\"\n{\n}");
  write_text(g.d / "b.cfg", "backup");
  fs::permissions(g.cfg / "autoexec.cfg", fs::perms(0444));
  fs::permissions(g.user / "cs2_video.txt", fs::perms(0444));
  const std::string suffix = ": the file is read-only";
  EXPECT_EQ(g.write_autoexec().error(), "Write failed: " + path_text(g.cfg / "autoexec.cfg") + suffix);
  EXPECT_EQ(g.restore(g.d / "b.cfg").error(), "Restore failed: " + path_text(g.cfg / "autoexec.cfg") + suffix);
  EXPECT_EQ(g.write_video().error(), "Write failed: " + path_text(g.user / "cs2_video.txt") + suffix);
  EXPECT_EQ(read_text(g.cfg / "autoexec.cfg"), "keep me");
  EXPECT_FALSE(fs::exists(g.appdata / "Korvane" / "backups"));
}

// write_file_atomic sweeps its target's folder. A .tmp-p name with a pid that is not running is
// removed, and so is an old-style name whose write time is 10 minutes back. A name with this
// process's pid, a recent old-style name and names of other forms stay.
TEST(TemporaryFiles, OursFromDeadWritersOrOldAreRemovedOthersKept) {
  TempDir d;
  // A pid that cannot be running: beyond the kernel's limit.
  const std::string dead = "autoexec.cfg.tmp-p4294967-1";
  // The live name carries this process's own pid, so it counts as a write still running.
  const std::string live = "autoexec.cfg.tmp-p" + std::to_string(::getpid()) + "-2";
  const std::string old_style_recent = "autoexec.cfg.tmp-123-4";
  const std::string old_style_old = "cs2_video.txt.tmp-123-5";
  for (auto n : {dead, live, old_style_recent, old_style_old, std::string("notes.tmp"), std::string("a.tmp-x-1")})
    write_text(d / n, "x");
  fs::last_write_time(d / old_style_old, fs::file_time_type::clock::now() - std::chrono::minutes(10));
  ASSERT_TRUE(write_file_atomic(d / "autoexec.cfg", "new"));
  EXPECT_FALSE(fs::exists(d / dead));
  EXPECT_FALSE(fs::exists(d / old_style_old));
  EXPECT_TRUE(fs::exists(d / live));              // a write of ours still running
  EXPECT_TRUE(fs::exists(d / old_style_recent));  // may still be written: left until it is old
  EXPECT_TRUE(fs::exists(d / "notes.tmp"));
  EXPECT_TRUE(fs::exists(d / "a.tmp-x-1"));
}

// Sixteen threads each set a different key to 100 plus its index at the same time. Every key is
// expected to survive, so no writer may overwrite another's change with an older copy of the file.
TEST(ConcurrentEdits, ParallelVideoWritersKeepEverySetting) {
  Game g;
  const std::vector<std::string> keys = {"resolution_width",  "resolution_height",
                                         "aspect_ratio_mode", "vsync",
                                         "shader_quality",    "texture_filter_quality",
                                         "msaa_samples",      "texture_detail",
                                         "particle_detail",   "ao_detail",
                                         "low_latency",       "cpu_level",
                                         "gpu_level",         "gpu_mem_level",
                                         "refresh_rate",      "shadow_quality"};
  std::vector<std::thread> writers;
  for (size_t i = 0; i < keys.size(); ++i)
    writers.emplace_back([&, i] { EXPECT_TRUE(g.write_video({{keys[i], 100 + i}})); });
  for (auto& t : writers) t.join();
  // cfgPath is null, so only the video file is read.
  auto config = g.sim.call("read_current_config", {{"cfgPath", nullptr}, {"userdataCfgPath", g.user.string()}});
  ASSERT_TRUE(config);
  const auto& video = (*config)["video"];
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == "shadow_quality") continue;  // not among the fields read back
    // Values read back as text: index 3, vsync, is expected as "103".
    EXPECT_EQ(video[keys[i]], std::to_string(100 + i)) << keys[i];
  }
  // shadow_quality is index 15, so 115 is looked for in the file's own text, quoted and separated
  // from its key by two tabs.
  EXPECT_NE(read_text(g.user / "cs2_video.txt").find("\"setting.videocfg_shadow_quality\"\t\t\"115\""),
            std::string::npos);
}

TEST(ConcurrentEdits, AFileChangedMeanwhileIsReadAgainOnceThenRefused) {
  TempDir d;
  fs::path f = d / "localconfig.vdf";
  write_text(f, "v1");
  // Another program saves the file while the first edit is being made: the edit runs again on
  // what it wrote.
  std::vector<std::string> seen;
  // The callback receives the content edit_file read and returns what to write. If the file
  // changes between that read and the write, edit_file reads again and calls the callback once
  // more.
  auto r = edit_file(f, kMaxConfigFileBytes,
                     "Write error: ", [&](Result<std::optional<FileRead>> cur) -> Result<std::string> {
                       seen.push_back((*cur)->bytes);
                       if (seen.size() == 1) {
                         std::this_thread::sleep_for(20ms);  // a distinct modification time on coarse clocks
                         write_text(f, "v2 by Steam");
                       }
                       return (*cur)->bytes + " + ours";
                     });
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(seen, (std::vector<std::string>{"v1", "v2 by Steam"}));
  EXPECT_EQ(read_text(f), "v2 by Steam + ours");

  // Changed during both tries: nothing of ours is written.
  int tries = 0;
  r = edit_file(f, kMaxConfigFileBytes,
                "Write error: ", [&](Result<std::optional<FileRead>> cur) -> Result<std::string> {
                  ++tries;
                  // Every call overwrites the file, so the first try leaves "other 1!" and the
                  // second "other 2!!". The second is expected to stay, since nothing of ours is
                  // written.
                  write_text(f, "other " + std::to_string(tries) + std::string(tries, '!'));
                  return (*cur)->bytes + " + ours";
                });
  // After a second change, edit_file gives up with kChangedMeanwhile after the given prefix.
  EXPECT_EQ(r.error(), "Write error: " + std::string(kChangedMeanwhile));
  EXPECT_EQ(read_text(f), "other 2!!");
}

}  // namespace
}  // namespace halvex::test

#endif  // _WIN32
