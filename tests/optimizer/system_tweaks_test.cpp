// Power, service, process and cache tweaks, and the run of them all, on the simulated machine.
#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "commands/optimizer/backup.h"
#include "optimizer/optimizer_fixture.h"

namespace halvex::test {
namespace {

// kHigh and kUltimate are the two schemes the plan tweak tries to activate, in that order;
// kBalanced is the scheme the fake powercfg reports as active, which the backup must record.
constexpr const char* kHigh = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
constexpr const char* kUltimate = "e9a42b02-d5df-448d-aa00-03f14749eb61";
constexpr const char* kBalanced = "381b4222-f694-41f0-9685-ff5bb260df2e";

// Reports the Balanced scheme as active, so a tweak that reads the current scheme before changing
// it records kBalanced.
Json active_scheme_answer() {
  return program_answer({"/getactivescheme"}, std::string("Power Scheme GUID: ") + kBalanced + "  (Balanced)\r\n");
}

// Fails the test unless exactly one backup file was written; with none it returns an empty backup,
// otherwise it parses the first file's JSON into a backup.
optimizer::OptimizerBackup only_record(const TempDir& appdata) {
  auto files = backup_files(appdata);
  EXPECT_EQ(files.size(), 1u);
  if (files.empty()) return {};
  return optimizer::OptimizerBackup::from_json(Json::parse(read_text(files[0])));
}

// Every case returns a value from the command, and failure shows only in the result: when both
// plans are refused or powercfg is missing, the name stays High Performance and the message
// carries the first refusal's error text, not the second's.
TEST(OptimizerPowerPlan, FallsBackToUltimateAndReportsTheFirstRefusal) {
  struct Case {
    const char* what;
    Json answers;
    Json result;
  } cases[] = {
      {"high accepted",
       {program_answer({"/setactive", kHigh}, "")},
       {{"name", "High Performance Power Plan"}, {"success", true}, {"message", "Power plan set to High Performance"}}},
      {"high refused, ultimate accepted",
       {program_answer({"/setactive", kHigh}, "", 1, "Invalid Parameters"),
        program_answer({"/setactive", kUltimate}, "")},
       {{"name", "Ultimate Performance Power Plan"},
        {"success", true},
        {"message", "Power plan set to Ultimate Performance"}}},
      {"both refused",
       {program_answer({"/setactive", kHigh}, "", 1, "Invalid Parameters"),
        program_answer({"/setactive", kUltimate}, "", 1, "other")},
       {{"name", "High Performance Power Plan"}, {"success", false}, {"message", "Failed: Invalid Parameters"}}},
      {"powercfg missing",
       Json::array(),
       {{"name", "High Performance Power Plan"},
        {"success", false},
        {"message", "Failed to run powercfg: program not found (os error 2)"}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir appdata;
    Json answers = c.answers;
    // The active-scheme answer is added only when powercfg exists at all, so in the missing case
    // the program is absent and its spawn error reaches the message.
    if (!answers.empty()) answers.push_back(active_scheme_answer());
    SimRig rig(
        optimizer_machine(appdata, Json::object(), answers.empty() ? Json::object() : Json{{"powercfg", answers}}));
    auto r = rig.call("set_high_performance_power_plan");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, c.result);
    // A backup record is written on every path, failures included; its scheme GUID is null when
    // powercfg could not be run, because no active scheme was read.
    auto rec = only_record(appdata);
    EXPECT_EQ(rec.label, "High Performance Power Plan");
    EXPECT_EQ(std::get<optimizer::PowerSchemeEntry>(rec.entries.at(0)).guid,
              answers.empty() ? std::nullopt : std::optional<std::string>(kBalanced));
  }
}

// The tweak reads both core parking indexes before writing 100 to each: the CPMINCORES AC index
// 0x0000000a is recorded as 10, while the CPMAXCORES query has no index line and records null. The
// record keeps the active scheme first, then the minimum, then the maximum.
TEST(OptimizerCpuParking, RecordsBothIndexesThenSetsThem) {
  const std::string min_query =
      "    GUID Alias: CPMINCORES\r\n      Minimum Possible Setting: 0x00000000\r\n"
      "      Maximum Possible Setting: 0x00000064\r\n    Current AC Power Setting Index: 0x0000000a\r\n"
      "    Current DC Power Setting Index: 0x00000005\r\n";
  // A refused maximum write turns the result into the partial-failure message, but the record
  // taken before the writes is the same either way.
  for (bool max_write_ok : {true, false}) {
    SCOPED_TRACE(max_write_ok);
    TempDir appdata;
    Json powercfg = {
        active_scheme_answer(),
        program_answer({"-query", "SCHEME_CURRENT", "SUB_PROCESSOR", "CPMINCORES"}, min_query),
        program_answer({"-query", "SCHEME_CURRENT", "SUB_PROCESSOR", "CPMAXCORES"},
                       "Access denied, no index here.\r\n"),
        program_answer({"-setacvalueindex", "SCHEME_CURRENT", "SUB_PROCESSOR", "CPMINCORES", "100"}, ""),
        program_answer({"-setacvalueindex", "SCHEME_CURRENT", "SUB_PROCESSOR", "CPMAXCORES", "100"}, "",
                       max_write_ok ? 0 : 1),
    };
    SimRig rig(optimizer_machine(appdata, Json::object(), {{"powercfg", powercfg}}));
    auto r = rig.call("disable_cpu_parking");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["name"], "Disable CPU Core Parking");
    EXPECT_EQ((*r)["success"], max_write_ok);
    EXPECT_EQ((*r)["message"], max_write_ok ? "All CPU cores kept active. Eliminates core wake-up latency spikes."
                                            : "Partial failure — try running as Administrator");
    auto rec = only_record(appdata);
    ASSERT_EQ(rec.entries.size(), 3u);
    EXPECT_EQ(std::get<optimizer::PowerSchemeEntry>(rec.entries[0]).guid, kBalanced);
    auto& min = std::get<optimizer::PowerAcValueEntry>(rec.entries[1]);
    EXPECT_EQ(min.setting, "CPMINCORES");
    EXPECT_EQ(min.value, 10u);
    auto& max = std::get<optimizer::PowerAcValueEntry>(rec.entries[2]);
    EXPECT_EQ(max.setting, "CPMAXCORES");
    EXPECT_EQ(max.value, std::nullopt);
  }
}

TEST(OptimizerSuperfetch, RecordsTheServiceStateAndReportsEachOutcome) {
  const std::string qc =
      "[SC] QueryServiceConfig SUCCESS\r\n\r\nSERVICE_NAME: SysMain\r\n        START_TYPE         : 4   DISABLED\r\n";
  const std::string query = "SERVICE_NAME: SysMain\r\n        STATE              : 4  RUNNING\r\n";
  // stop_exit and config_exit are the exit codes of sc stop and sc config; a failed stop alone
  // still succeeds with the next-boot message, while a failed config fails the tweak even after a
  // successful stop.
  struct Case {
    int stop_exit, config_exit;
    bool success;
    const char* message;
  } cases[] = {
      {0, 0, true, "SysMain stopped and disabled. No more background prefetching disk I/O."},
      {1, 0, true, "SysMain disabled (will not start on next boot). Run as Admin to stop immediately."},
      {0, 5, false, "Failed — run as Administrator"},
  };
  for (const auto& c : cases) {
    TempDir appdata;
    Json sc = {program_answer({"qc", "SysMain"}, qc), program_answer({"query", "SysMain"}, query),
               program_answer({"stop", "SysMain"}, "", c.stop_exit),
               program_answer({"config", "SysMain", "start=", "disabled"}, "", c.config_exit)};
    SimRig rig(optimizer_machine(appdata, Json::object(), {{"sc", sc}}));
    auto r = rig.call("disable_superfetch");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (Json{{"name", "Disable SysMain (Superfetch)"}, {"success", c.success}, {"message", c.message}}));
    auto rec = only_record(appdata);
    // The record comes from sc qc and sc query before any change: START_TYPE 4 DISABLED becomes
    // "disabled" and STATE RUNNING sets was_running, in all three cases.
    auto& svc = std::get<optimizer::ServiceEntry>(rec.entries.at(0));
    EXPECT_EQ(svc.name, "SysMain");
    EXPECT_EQ(svc.start_type, "disabled");
    EXPECT_TRUE(svc.was_running);
  }
  // Without sc nothing is known: null start type, not running, and the config step fails.
  TempDir appdata;
  SimRig rig(optimizer_machine(appdata));
  EXPECT_EQ((*rig.call("disable_superfetch"))["message"], "Failed — run as Administrator");
  EXPECT_EQ(std::get<optimizer::ServiceEntry>(only_record(appdata).entries.at(0)).start_type, std::nullopt);
}

// The output is read after trimming, so a blank line before OK still counts as success; the
// CS2_NOT_RUNNING marker gives the launch-first message, and a missing powershell yields the spawn
// error.
TEST(OptimizerPriority, AnswersFromThePowerShellOutput) {
  struct Case {
    Json programs;
    bool success;
    const char* message;
  } cases[] = {
      {{{"powershell", {program_answer(nullptr, "CS2_NOT_RUNNING\r\n")}}},
       false,
       "CS2 is not running. Launch CS2 first, then apply."},
      {{{"powershell", {program_answer(nullptr, "\r\nOK\r\n")}}}, true, "CS2 process priority set to High"},
      {Json::object(), false, "Failed: program not found (os error 2)"},
  };
  for (const auto& c : cases) {
    TempDir appdata;
    SimRig rig(optimizer_machine(appdata, Json::object(), c.programs));
    auto r = rig.call("set_cs2_high_priority");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (Json{{"name", "CS2 High Priority"}, {"success", c.success}, {"message", c.message}}));
    EXPECT_TRUE(backup_files(appdata).empty());  // no undo record for a process priority
  }
}

// The message reported when nothing was removed, with a count of 0; the later tests compare
// against it for runs that must delete nothing.
constexpr const char* kNothingCleared =
    "Удалено 0 объектов из кэша шейдеров. Запустите CS2 — шейдеры перекомпилируются автоматически.";

// The count covers entries directly inside each cache folder, each removed with its contents:
// a.bin and b.bin, the sub folder (with deep and c.bin inside), d.bin and fozpipelinesv6 make 2 +
// 1 + 1 + 1 = 5. The folders themselves remain, only app 730 of the Steam shader cache is cleared,
// Temp outside its cache folder is untouched, and no backup is written.
TEST(OptimizerShaderCache, EmptiesTheFiveFoldersAndKeepsThem) {
  TempDir appdata, local, pf;
  write_text(local / "NVIDIA" / "DXCache" / "a.bin", "x");
  write_text(local / "NVIDIA" / "DXCache" / "b.bin", "x");
  write_text(local / "Temp" / "DirectX Shader Cache" / "sub" / "deep" / "c.bin", "x");
  write_text(local / "AMD" / "DxCache" / "d.bin", "x");
  write_text(local / "Temp" / "other.tmp", "not a cache");
  write_text(pf / "Steam" / "steamapps" / "shadercache" / "730" / "fozpipelinesv6" / "e.foz", "x");
  write_text(pf / "Steam" / "steamapps" / "shadercache" / "440" / "keep.foz", "x");
  // LOCALAPPDATA and ProgramFiles(x86) point the cache folders into the temporary trees.
  SimRig rig(optimizer_machine(appdata, Json::object(), Json::object(),
                               {{"LOCALAPPDATA", local.str()}, {"ProgramFiles(x86)", pf.str()}}));
  auto r = rig.call("clear_shader_cache");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"name", "Clear Shader Cache"},
                      {"success", true},
                      {"message",
                       "Удалено 5 объектов из кэша шейдеров. Запустите CS2 — шейдеры перекомпилируются "
                       "автоматически."}}));
  EXPECT_TRUE(fs::is_empty(local / "NVIDIA" / "DXCache"));
  EXPECT_TRUE(fs::is_empty(local / "Temp" / "DirectX Shader Cache"));
  EXPECT_TRUE(fs::is_empty(pf / "Steam" / "steamapps" / "shadercache" / "730"));
  EXPECT_TRUE(fs::exists(local / "Temp" / "other.tmp"));
  EXPECT_TRUE(fs::exists(pf / "Steam" / "steamapps" / "shadercache" / "440" / "keep.foz"));
  EXPECT_TRUE(backup_files(appdata).empty());

  // Nothing left: the second run deletes nothing.
  EXPECT_EQ((*rig.call("clear_shader_cache"))["message"], kNothingCleared);
}

// GLCache holds dir-link, file-link and the real folder with a nested link inside, which gives the
// count of 3; AMD/DxCache is itself a link to outside and adds nothing, and every file reached
// through a link survives.
TEST(OptimizerShaderCache, RemovesLinksWithoutFollowingThem) {
  TempDir appdata, local, outside;
  write_text(outside / "precious" / "save.dat", "keep");
  write_text(outside / "file.txt", "keep");
  auto cache = local / "NVIDIA" / "GLCache";
  fs::create_directories(cache);
  std::error_code link_ec;
  // A throwaway link probes whether this system allows symbolic links; it is removed at once so it
  // does not join the entries being counted.
  fs::create_directory_symlink(outside / "precious", cache / "probe-link", link_ec);
  if (link_ec) GTEST_SKIP() << "this system cannot make symbolic links: " << link_ec.message();
  fs::remove(cache / "probe-link");
  fs::create_directory_symlink(outside / "precious", cache / "dir-link");
  fs::create_symlink(outside / "file.txt", cache / "file-link");
  fs::create_directories(cache / "real");
  fs::create_directory_symlink(outside.path(), cache / "real" / "nested-link");
  fs::create_directories(local / "AMD");
  fs::create_directory_symlink(outside.path(), local / "AMD" / "DxCache");
  SimRig rig(optimizer_machine(appdata, Json::object(), Json::object(), {{"LOCALAPPDATA", local.str()}}));
  auto r = rig.call("clear_shader_cache");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["message"],
            "Удалено 3 объектов из кэша шейдеров. Запустите CS2 — шейдеры перекомпилируются автоматически.");
  EXPECT_TRUE(fs::is_empty(cache));
  EXPECT_EQ(read_text(outside / "precious" / "save.dat"), "keep");
  EXPECT_EQ(read_text(outside / "file.txt"), "keep");
}

// These two need POSIX file flags and a system on which "C:\\…" is not an absolute path.
#ifndef _WIN32
// An entry the system refuses to remove: a read-only folder, or an immutable file for the superuser.
bool lock_entry(const fs::path& dir, bool on) {
  // Without root, the folder loses write permission so the file inside cannot be unlinked; root
  // ignores that, so the file itself is marked immutable instead. Turning the lock off restores
  // full owner permissions or clears the flag.
  if (::geteuid() != 0) {
    fs::permissions(dir, on ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all);
    return true;
  }
  int fd = ::open((dir / "in-use.bin").c_str(), O_RDONLY);
  // Returns false when the file cannot be opened or the flag ioctls are rejected, and the caller
  // then skips the test.
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

// free.bin is removed and the locked folder is not, so the message counts 1 removed and 1 refused,
// and success stays true.
TEST(OptimizerShaderCache, ReportsEntriesItCouldNotRemove) {
  TempDir appdata, local;
  auto cache = local / "AMD" / "DxCache";
  write_text(cache / "locked" / "in-use.bin", "x");
  write_text(cache / "free.bin", "x");
  if (!lock_entry(cache / "locked", true)) GTEST_SKIP() << "this file system cannot refuse a removal";
  SimRig rig(optimizer_machine(appdata, Json::object(), Json::object(), {{"LOCALAPPDATA", local.str()}}));
  auto r = rig.call("clear_shader_cache");
  // The lock is lifted before any assertion can end the test, so the temporary folder can still be
  // deleted.
  lock_entry(cache / "locked", false);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"name", "Clear Shader Cache"},
                      {"success", true},
                      {"message", "Удалено 1 объектов. Не удалось удалить 1 (файлы заняты)."}}));
}

// Bases that are unset, empty or relative would put the cache folders under the working
// directory; nothing there may be deleted.
TEST(OptimizerShaderCache, SkipsFoldersWhoseBaseIsNotAnAbsolutePath) {
  // The same keep files are laid out under each base as a path relative to cwd; on POSIX,
  // "C:\\Program Files (x86)" is a single relative folder name.
  TempDir appdata, cwd;
  for (const char* base : {"", "rel", "C:\\Program Files (x86)"}) {
    fs::path b = base;
    write_text(cwd / b / "NVIDIA" / "DXCache" / "keep.bin", "x");
    write_text(cwd / b / "Steam" / "steamapps" / "shadercache" / "730" / "keep.foz", "x");
  }
  auto old = fs::current_path();
  // Changing the working directory makes every relative base resolve inside cwd, where a cache
  // folder resolved from such a base would have its files deleted; the old directory is restored
  // before the files are checked.
  fs::current_path(cwd.path());
  struct Case {
    Json local;
    Json program_files;
  } cases[] = {
      {nullptr, nullptr},  // LOCALAPPDATA unset, the Program Files default "C:\Program Files (x86)"
      {"", ""},
      {"rel", "rel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.local.dump());
    SimRig rig(optimizer_machine(appdata, Json::object(), Json::object(),
                                 {{"LOCALAPPDATA", c.local}, {"ProgramFiles", c.program_files}}));
    auto r = rig.call("clear_shader_cache");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["message"], kNothingCleared);
    EXPECT_EQ((*r)["success"], true);
  }
  fs::current_path(old);
  for (const char* base : {"", "rel", "C:\\Program Files (x86)"}) {
    fs::path b = base;
    EXPECT_TRUE(fs::exists(cwd / b / "NVIDIA" / "DXCache" / "keep.bin")) << base;
    EXPECT_TRUE(fs::exists(cwd / b / "Steam" / "steamapps" / "shadercache" / "730" / "keep.foz")) << base;
  }
}
#endif

// The ten tweaks run in order on a machine with no programs: a program failure such as a missing
// powercfg only marks that tweak's result, so all ten results still come back. Game mode creates
// AutoGameModeEnabled even though the GameBar key is absent, and each tweak writes its own backup
// record.
TEST(OptimizerApplyAll, RunsTheTenTweaksInOrderAndStopsAtACommandFailure) {
  TempDir appdata;
  Json registry = {
      {"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{a}", Json::object()},
      {"HKEY_CURRENT_USER\\Control Panel\\Mouse", Json::object()},
  };
  SimRig rig(optimizer_machine(appdata, registry));
  auto r = rig.call("apply_all_optimizations");
  ASSERT_TRUE(r) << r.error();
  std::vector<std::string> names;
  for (auto& t : *r) names.push_back(t["name"]);
  EXPECT_EQ(names,
            (std::vector<std::string>{
                "High Performance Power Plan", "Disable Xbox Game Bar", "Enable Game Mode", "Disable Nagle Algorithm",
                "Disable SysMain (Superfetch)", "Disable CPU Core Parking", "NVIDIA Maximum Performance Mode",
                "Disable Fullscreen Optimizations (CS2)", "Timer Resolution", "Disable Mouse Acceleration"}));
  EXPECT_EQ(sim_dword(rig, HKCU, "Software\\Microsoft\\GameBar", "AutoGameModeEnabled"), 1u);
  EXPECT_EQ(backup_files(appdata).size(), 10u);  // one record per tweak, all in the same second

  // Without the Mouse key the last tweak fails as a command, and so does the run.
  TempDir other;
  SimRig broken(optimizer_machine(other));
  auto f = broken.call("apply_all_optimizations");
  ASSERT_FALSE(f);
  // The system's file-not-found text and its os error code come through as the command's error.
  EXPECT_EQ(f.error(), "The system cannot find the file specified. (os error 2)");
  EXPECT_EQ(sim_dword(broken, HKLM, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\kernel",
                      "GlobalTimerResolutionRequests"),
            1u);  // the tweaks before it stay applied
}

}  // namespace
}  // namespace halvex::test
