/*
 * Tests CS2 detection against simulated registries and temporary Steam trees: which registry value
 * gives the Steam root, how library folders are read and searched, how profiles under userdata are
 * ordered, and how a folder the user picks is resolved. Most cases go through the detect_cs2
 * command on a SimRig built from a registry JSON, while library_paths, list_steam_profiles and
 * find_steam_root are also called directly. The helpers build what the command reads: the machine
 * InstallPath key, one userdata/<id>/730/local/cfg folder per profile, and files with fixed
 * modification times. The last test runs the halvex binary itself in batch mode, on the Linux
 * platform, and with bad arguments.
 */
#include <chrono>

#include "commands/cs2/detect.h"
#include "common/test_support.h"

namespace halvex::cs2 {
namespace {

using test::TempDir;
using test::write_text;

// The text of a path as the command builds it: with this system's separator.
std::string native(fs::path p) { return p.make_preferred().string(); }

// Writes a one-byte file and sets its modification time to the given Unix second, converting from
// system_clock to file_clock, so profile order can be tested against fixed times.
void touch_at(const fs::path& p, int64_t unix_secs) {
  write_text(p, "x");
  auto sys = std::chrono::system_clock::time_point(std::chrono::seconds(unix_secs));
  fs::last_write_time(p, std::chrono::file_clock::from_sys(sys));
}

// A registry holding only the machine Steam key, with InstallPath set to root as a REG_SZ.
Json machine_with_steam(const fs::path& root) {
  return {
      {"registry", {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Valve\\Steam", {{"InstallPath", {{"REG_SZ", root.string()}}}}}}}};
}

// Creates a profile's CS2 config folder and returns it. An id without this folder is not listed as
// a profile.
fs::path make_profile(const fs::path& root, const std::string& id) {
  auto cfg = root / "userdata" / id / "730" / "local" / "cfg";
  fs::create_directories(cfg);
  return cfg;
}

TEST(Detect, NoSteamKeyAnswersNothingFound) {
  test::SimRig rig(Json::object());
  auto r = rig.call("detect_cs2");
  ASSERT_TRUE(r);
  // With no Steam key, every field is null or false and the profile list is empty. Comparing the
  // dump also fixes the key order.
  EXPECT_EQ(
      r->dump(),
      R"({"found":false,"install_path":null,"cfg_path":null,"userdata_cfg_path":null,"steam_id":null,"steam_profiles":[]})");
}

TEST(Detect, SteamRootFromTheUsersSteamPathThenTheMachineKeys) {
  TempDir user, machine, wow;
  // Each candidate root gets profile 7, so the expected userdata_cfg_path tells which root was
  // chosen.
  for (const auto* d : {&user, &machine, &wow}) make_profile(d->path(), "7");
  const std::string kUser = "HKEY_CURRENT_USER\\Software\\Valve\\Steam";
  const std::string kMachine = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Valve\\Steam";
  const std::string kWow = "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Valve\\Steam";
  auto sz = [](const fs::path& p) { return Json{{"REG_SZ", p.generic_string()}}; };  // Steam writes "/"
  struct Case {
    const char* what;
    Json registry;
    const TempDir* want;
  } cases[] = {
      {"SteamPath first",
       {{kUser, {{"SteamPath", sz(user.path())}}}, {kMachine, {{"InstallPath", sz(machine.path())}}}},
       &user},
      {"a SteamPath that is gone falls back to the 32-bit view",
       {{kUser, {{"SteamPath", sz(user / "gone")}}}, {kWow, {{"InstallPath", sz(wow.path())}}}},
       &wow},
      {"no SteamPath",
       {{kMachine, {{"InstallPath", sz(machine.path())}}}, {kWow, {{"InstallPath", sz(wow.path())}}}},
       &machine},
  };
  // The three cases fix the order: the user's SteamPath when that folder exists, then the 64-bit
  // machine key before the WOW6432Node one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::SimRig rig(Json{{"registry", c.registry}});
    auto r = rig.call("detect_cs2");
    ASSERT_TRUE(r) << r.error();
    // The answer uses this system's separator even though the registry held forward slashes.
    EXPECT_EQ((*r)["userdata_cfg_path"], native(*c.want / "userdata/7/730/local/cfg"));
  }
}

TEST(Detect, SteamWithoutGameStillListsProfiles) {
  TempDir steam;
  make_profile(steam.path(), "42");
  test::SimRig rig(machine_with_steam(steam.path()));
  auto r = rig.call("detect_cs2");
  ASSERT_TRUE(r);
  // Profiles are listed even without the game: found is false and install_path is null, but the
  // one profile still supplies steam_id and userdata_cfg_path.
  EXPECT_FALSE((*r)["found"]);
  EXPECT_TRUE((*r)["install_path"].is_null());
  EXPECT_EQ((*r)["steam_id"], "42");
  EXPECT_EQ((*r)["userdata_cfg_path"], native(steam / "userdata/42/730/local/cfg"));
}

TEST(Detect, LibraryFoldersRootFirstThenFileOrder) {
  TempDir steam, lib1, lib2;
  fs::create_directories(lib2 / "steamapps/common/Counter-Strike Global Offensive");
  fs::create_directories(lib1 / "steamapps/common");
  // The file lists the root as "0", with a nested apps "path" that must be ignored. It lists lib1
  // under an uppercase PATH key and lib2 under "+2". Only lib2 holds the game folder.
  write_text(steam / "steamapps/libraryfolders.vdf",
             "\"libraryfolders\"\n{\n"
             "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" +
                 steam.str() +
                 "\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"path\"\t\"/decoy\"\n\t\t}\n\t}\n"
                 "\t\"1\"\n\t{\n\t\t\"PATH\"\t\t\"" +
                 lib1.str() +
                 "\"\n\t\t\"label\"\t\"\"\n\t}\n"
                 "\t\"+2\"\n\t{\n\t\t\"path\"\t\t\"" +
                 lib2.str() + "\"\n\t}\n}\n");
  test::SimRig rig(machine_with_steam(steam.path()));
  auto r = rig.call("detect_cs2");
  ASSERT_TRUE(r);
  EXPECT_TRUE((*r)["found"]);
  auto game = lib2 / "steamapps/common/Counter-Strike Global Offensive";
  // lib1 exists but has no game folder, so the search moves on to lib2.
  EXPECT_EQ((*r)["install_path"], native(game));
  // cfg_path is game/csgo/cfg under the install folder.
  EXPECT_EQ((*r)["cfg_path"], native(game / "game/csgo/cfg"));

  // The root's own library wins over every listed one.
  fs::create_directories(steam / "steamapps/common/Counter-Strike Global Offensive");
  EXPECT_EQ((*rig.call("detect_cs2"))["install_path"],
            native(steam / "steamapps/common/Counter-Strike Global Offensive"));
}

TEST(Detect, LibraryPathRules) {
  auto paths = library_paths(
      "\"libraryfolders\"\n{\n"
      "\t\"0\"\t\t\"C:\\\\Old\\\\Flat\"\n"  // older flat form
      "\t\"contentstatsid\"\t\"123\"\n"     // not a library number
      "\t\"-1\"\t\t\"/neg\"\n"
      "\t\"4294967296\"\t\"/too/big\"\n"
      "\t\"4294967295\"\n\t{\n\t\t\"path\"\t\"/max\"\t\"extra\"\n\t\t\"Path\"\t\"/max2\"\n\t}\n"
      "\t\"path\"\t\"/depth1\"\n"
      "}\n");
  // Only two entries survive: the flat "0" value exactly as written, with its doubled backslashes
  // kept, and "/max2" from block 4294967295. The "contentstatsid", "-1" and "4294967296" entries
  // yield nothing, although "4294967296" has the same flat form as "0". The depth-one "path"
  // yields nothing either.
  EXPECT_EQ(paths, (std::vector<std::string>{"C:\\\\Old\\\\Flat", "/max2"}));
}

// libraryfolders.vdf as real installs have it: a byte-order mark, UTF-16, a path that is not UTF-8.
TEST(Detect, LibraryFileEncodings) {
  TempDir steam, lib;
  fs::create_directories(lib / "steamapps/common/Counter-Strike Global Offensive");
  const std::string body =
      "\"libraryfolders\"\r\n{\r\n\t\"1\"\r\n\t{\r\n\t\t\"path\"\t\t\"" + lib.str() + "\"\r\n\t}\r\n}\r\n";
  // The UTF-16 copy is the FF FE mark followed by each byte of body and a zero byte, which is
  // UTF-16LE as long as body is ASCII.
  std::string utf16 = "\xFF\xFE";
  for (char c : body) utf16 += c, utf16 += '\0';
  // Both encodings must lead to the same install path.
  for (const std::string& file : {"\xEF\xBB\xBF" + body, utf16}) {
    write_text(steam / "steamapps/libraryfolders.vdf", file);
    test::SimRig rig(machine_with_steam(steam.path()));
    auto r = rig.call("detect_cs2");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["install_path"], native(lib / "steamapps/common/Counter-Strike Global Offensive"));
  }
}

#ifndef _WIN32
// A library path in a legacy code page cannot be named in the answer's text: the game found there
// is refused with a clear error instead of a look-alike path that later writes would create.
TEST(Detect, LibraryPathThatIsNotTextIsRefused) {
  TempDir steam, parent;
  // The byte E9 after "Bibliot" makes this path invalid as UTF-8.
  const std::string latin1 = parent.str() + "/Bibliot\xE9k";
  write_text(steam / "steamapps/libraryfolders.vdf",
             "\"libraryfolders\"\n{\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + latin1 + "\"\n\t}\n}\n");
  test::SimRig rig(machine_with_steam(steam.path()));
  // Without the game there, the library is simply not it.
  auto none = rig.call("detect_cs2");
  ASSERT_TRUE(none) << none.error();
  EXPECT_FALSE((*none)["found"]);
  // Once the game folder exists under that path, detection fails instead of answering.
  fs::create_directories(fs::path(latin1) / "steamapps/common/Counter-Strike Global Offensive");
  auto r = rig.call("detect_cs2");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Steam library path is not valid text")) << r.error();
}
#endif

TEST(Detect, ProfilesSortedByTimeThenIdBytes) {
  TempDir steam;
  make_profile(steam.path(), "22");
  make_profile(steam.path(), "111");
  auto newer = make_profile(steam.path(), "5");
  auto older = make_profile(steam.path(), "9");
  // Profile 5's newest file is at 1700000500, later than profile 9's 1700000200, so 5 is listed
  // first. Its older 1700000100 file does not lower it.
  touch_at(newer / "cs2_video.txt", 1700000500);
  touch_at(newer / "cs2_user_keys_0_slot0.vcfg", 1700000100);
  touch_at(older / "cs2_user_convars_0_slot0.vcfg", 1700000200);
  fs::create_directories(steam / "userdata" / "77");  // no 730 config folder: skipped
  auto profiles = list_steam_profiles(steam.path());
  std::vector<std::string> ids;
  for (auto& p : profiles) ids.push_back(p.steam_id);
  // The two profiles with no such files come last, ordered by id bytes: "111" before "22" because
  // '1' is below '2', not by numeric value.
  EXPECT_EQ(ids, (std::vector<std::string>{"5", "9", "111", "22"}));
  EXPECT_EQ(profiles[0].last_modified_unix, 1700000500u);
  // A profile with none of the timed files has no time, which tests false.
  EXPECT_FALSE(profiles[2].last_modified_unix);
}

TEST(Detect, UserFolder) {
  TempDir tree;
  test::SimRig rig(Json::object());
  // Without the executable: the error names the folder as given.
  auto missing = rig.call("detect_cs2", {{"overridePath", (tree / "nothing").string()}});
  // The error ends with the folder exactly as passed, not in native form.
  EXPECT_EQ(missing.error(), "cs2.exe не найден в указанной папке: " + (tree / "nothing").string());

  // cs2.exe directly inside, no Steam anywhere above: found, no profiles.
  write_text(tree / "lonely/cs2.exe", "");
  auto lonely = rig.call("detect_cs2", {{"overridePath", (tree / "lonely").string()}});
  ASSERT_TRUE(lonely);
  EXPECT_TRUE((*lonely)["found"]);
  // install_path is the given string unchanged, while cfg_path is built in native form.
  EXPECT_EQ((*lonely)["install_path"], (tree / "lonely").string());
  EXPECT_EQ((*lonely)["cfg_path"], native(tree / "lonely/game/csgo/cfg"));
  EXPECT_TRUE((*lonely)["steam_profiles"].empty());
  EXPECT_TRUE((*lonely)["steam_id"].is_null());

  // The game folder of a Steam library, with the Linux or the Windows executable; the Steam root
  // is found above it and the profiles come with it.
  auto game = tree / "Steam/steamapps/common/Counter-Strike Global Offensive";
  write_text(game / "game/bin/linuxsteamrt64/cs2", "");
  make_profile(tree / "Steam", "1234");
  // The game folder holds only the Linux executable. The Steam root above it is found, and profile
  // 1234 is read from there.
  auto picked = rig.call("detect_cs2", {{"overridePath", game.string()}});
  ASSERT_TRUE(picked);
  EXPECT_EQ((*picked)["install_path"], game.string());
  EXPECT_EQ((*picked)["steam_id"], "1234");

  // Picking the executable's own folder leads back to the game folder.
  write_text(game / "game/bin/win64/cs2.exe", "");
  // Starting from game/bin/win64, install_path climbs back to the game folder.
  auto bin = rig.call("detect_cs2", {{"overridePath", (game / "game/bin/win64").string()}});
  ASSERT_TRUE(bin);
  EXPECT_EQ((*bin)["install_path"], native(game));
  EXPECT_EQ((*bin)["cfg_path"], native(game / "game/csgo/cfg"));
}

TEST(Detect, FindSteamRootLooksForSteamBesideAncestors) {
  TempDir tree;
  fs::create_directories(tree / "Steam/userdata");
  fs::create_directories(tree / "a/b/c");
  // From a/b/c, climbing reaches tree, beside which a Steam folder with userdata is the root.
  EXPECT_EQ(find_steam_root(tree / "a/b/c"), tree / "Steam");
  fs::create_directories(tree / "x/userdata");
  // A folder with its own userdata is the root itself.
  EXPECT_EQ(find_steam_root(tree / "x"), tree / "x");
  fs::create_directories(tree / "d1/d2/d3/d4/d5/d6/d7");
  EXPECT_FALSE(find_steam_root(tree / "d1/d2/d3/d4/d5/d6/d7"));  // Steam is beyond six rounds
}

TEST(DetectCli, BatchWithSimMachineAndLinuxHome) {
  TempDir dir;
  auto steam = dir / "steam";
  make_profile(steam, "111");
  make_profile(steam, "22");
  fs::create_directories(steam / "steamapps/common/Counter-Strike Global Offensive");
  write_text(dir / "machine.json", machine_with_steam(steam).dump());
  // Three input lines: a valid request, an unknown command, and a line that is not JSON. Batch
  // answers each one and still exits 0.
  auto r = test::run_halvex({"--platform", "sim:" + (dir / "machine.json").string(), "batch"},
                            "{\"command\": \"detect_cs2\", \"args\": {}}\n"
                            "{\"command\": \"nope\"}\n"
                            "not json\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto lines = test::json_lines(r.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0]["ok"]["found"]);
  // With no timed files in either profile, they come in id byte order: "111" before "22".
  EXPECT_EQ(lines[0]["ok"]["steam_profiles"][0]["steam_id"], "111");
  EXPECT_EQ(lines[1]["error"], "Command nope not found");
  EXPECT_TRUE(lines[2].contains("error"));

#ifndef _WIN32
  // The linux platform finds a Steam-on-Linux tree in HOME.
  auto home = dir / "home";
  auto linux_steam = home / ".local/share/Steam";
  fs::create_directories(linux_steam / "steamapps/common/Counter-Strike Global Offensive/game/bin/linuxsteamrt64");
  make_profile(linux_steam, "7");
  // The Linux platform takes HOME from the environment given to the binary and finds Steam under
  // .local/share/Steam.
  auto lr = test::run_halvex({"--platform", "linux", "call", "detect_cs2", "{}"}, "", {{"HOME", home.string()}});
  ASSERT_EQ(lr.exit_code, 0) << lr.err;
  auto j = Json::parse(lr.out);
  EXPECT_TRUE(j["found"]);
  EXPECT_EQ(j["steam_id"], "7");
#endif

  // A number where a string is expected gives exit code 1 and a type error on stderr.
  auto bad = test::run_halvex({"call", "detect_cs2", "{\"overridePath\": 1}"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.err,
            "invalid args `overridePath` for command `detect_cs2`: invalid type: integer `1`, expected a string\n");
  // An unknown option exits with 2, and --version prints the program name and build version.
  EXPECT_EQ(test::run_halvex({"--bogus"}).exit_code, 2);
  EXPECT_EQ(test::run_halvex({"--version"}).out, "halvex " HALVEX_VERSION "\n");
}

}  // namespace
}  // namespace halvex::cs2
