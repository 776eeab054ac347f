// The readers and writers against the shapes real players' files have: semicolons, byte-order
// marks, stray Latin-1 bytes, UTF-16, CR LF, Steam's escaped quotes and stray top-level blocks.
#include "commands/cs2/config.h"
#include "commands/cs2/launch_options.h"
#include "commands/cs2/video.h"
#include "common/test_support.h"
#include "cs2/config_support.h"
#include "lib/text.h"

namespace halvex::test {
namespace {

// Each reader over one small file: what it yields, by raw key.
TEST(Readers, RealWorldShapes) {
  // Feeds the readers and writers files shaped like real players' files, and checks both what is
  // read and which bytes survive a write. Reader cases call cs2::read_current_config directly,
  // with one file in a fresh temporary folder each. The video and launch-option writers go through
  // SimRig commands, with VideoRig and SteamRig holding the folder, target path and call
  // arguments. Writer tests compare the whole file afterwards, check the .bak copy, and repeat the
  // write to show the result is stable. Every refusal must leave the file byte for byte as it was.
  // steam_file assembles a localconfig.vdf around a chosen LaunchOptions line, an optional
  // top-level block and a line ending.
  struct Case {
    const char* name;
    const char* file;  // in the cfg folder (.cfg) or the profile folder (.vcfg, .txt)
    std::string bytes;
    std::vector<std::pair<std::string, Json>> expected;  // raw key → value (null: absent)
  } cases[] = {
      {"semicolons end commands",
       "config.cfg",
       "cl_crosshairalpha 255;\nbind \"1\" \"slot1\";\nsensitivity 2; volume 0.5;;\nbind \"x\" \"say a;b\"\n",
       {{"cl_crosshairalpha", "255"},
        {"bind_1", "slot1"},
        {"sensitivity", "2"},
        {"volume", "0.5"},
        {"bind_x", "say a;b"}}},
      {"byte-order mark",
       "autoexec.cfg",
       "\xEF\xBB\xBF"
       "sensitivity 1.5\n",
       {{"sensitivity", "1.5"}}},
      {"one Latin-1 byte",
       "config.cfg",
       "name \"Jos\xE9\"\nsensitivity 2\n",
       {{"sensitivity", "2"}, {"name", "Jos" + kFFFD}}},
      {"UTF-16 command file",
       "config.cfg",
       utf16le("sensitivity 3\r\nbind q lastinv\r\n"),
       {{"sensitivity", "3"}, {"bind_q", "lastinv"}}},
      {"CR LF", "config.cfg", "fps_max 0\r\nvolume 1\r\n", {{"fps_max", "0"}, {"volume", "1"}}},
      {"vcfg with a mark and a Latin-1 byte",
       "cs2_user_convars_0_slot0.vcfg",
       "\xEF\xBB\xBF\"config\"\r\n{\r\n\t\"convars\"\r\n\t{\r\n\t\t\"name\"\t\"\xE9\"\r\n\t\t\"cl_crosshairsize\"\t\"3\"\r\n\t}\r\n}\r\n",
       {{"cl_crosshairsize", "3"}, {"name", kFFFD}}},
      {"UTF-16 vcfg",
       "cs2_user_keys_0_slot0.vcfg",
       utf16le("\"config\"\r\n{\r\n\t\"bindings\"\r\n\t{\r\n\t\t\"MOUSE1\"\t\"+attack\"\r\n\t}\r\n}\r\n"),
       {{"bind_mouse1", "+attack"}}},
      {"video file with a mark",
       "cs2_video.txt",
       "\xEF\xBB\xBF\"video.cfg\"\r\n{\r\n\t\"setting.defaultres\"\t\t\"1280\"\r\n}",
       {{"setting.defaultres", "1280"}}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string file = c.file;
    // ".vcfg" does not end with ".cfg", because the character before "cfg" is 'v'. Only command
    // files go to the cfg folder, and .vcfg and .txt files go to the user folder.
    bool cfg = file.ends_with(".cfg");
    write_text((cfg ? dir / "cfg" : dir / "user") / file, c.bytes);
    // Both folders are passed though only one was created, so a missing folder must simply
    // contribute nothing.
    auto config = cs2::read_current_config((dir / "cfg").string(), (dir / "user").string()).to_json();
    for (const auto& [key, value] : c.expected) {
      // value(key, Json()) yields null for an absent key, matching the null that marks "absent" in
      // expected.
      EXPECT_EQ(config["raw"].value(key, Json()), value) << c.name << ": " << key;
    }
  }
}

// The video file sits directly in the folder passed as userdataCfgPath.
struct VideoRig {
  TempDir dir;
  fs::path file = dir / "cs2_video.txt";
  SimRig sim{Json::object()};
  Result<Json> write(const Json& config) {
    return sim.call("write_video_config", {{"userdataCfgPath", dir.str()}, {"config", config}});
  }
};

// Every byte the writer does not change stays, line endings and final newline included.
TEST(VideoWriter, KeepsWhatItDoesNotChange) {
  // refresh_rate 144 is written as two entries, numerator 144 and denominator 1, in the expected
  // output.
  const Json change = {{"resolution_width", 1280}, {"refresh_rate", 144}};
  struct Case {
    const char* name;
    std::string before;
    Json config;
    std::string after;
  } cases[] = {
      {"CR LF, a comment, a nested block and a final newline",
       "\"video.cfg\"\r\n{\r\n\t\"Version\"\t\t\"16\"\r\n\t// mine\r\n\t\"setting.DefaultRes\"  \"1920\"\r\n"
       "\t\"nested\"\r\n\t{\r\n\t\t\"x\"\t\"1\"\r\n\t}\r\n\t\"three\" \"tokens\" \"here\"\r\n}\r\n",
       change,
       "\"video.cfg\"\r\n{\r\n\t\"Version\"\t\t\"16\"\r\n\t// mine\r\n\t\"setting.DefaultRes\"  \"1280\"\r\n"
       "\t\"nested\"\r\n\t{\r\n\t\t\"x\"\t\"1\"\r\n\t}\r\n\t\"three\" \"tokens\" \"here\"\r\n"
       "\t\"setting.refreshrate_numerator\"\t\t\"144\"\r\n\t\"setting.refreshrate_denominator\"\t\t\"1\"\r\n}\r\n"},
      {"a Latin-1 byte and a byte-order mark",
       "\xEF\xBB\xBF\"video.cfg\"\n{\n\t\"name\"\t\t\"Jos\xE9\"\n\t\"setting.defaultres\"\t\t\"1920\"\n}",
       {{"resolution_width", 1280}},
       "\xEF\xBB\xBF\"video.cfg\"\n{\n\t\"name\"\t\t\"Jos\xE9\"\n\t\"setting.defaultres\"\t\t\"1280\"\n}"},
      {"an empty config changes nothing", "\"x\"\n{\n\"a\" \"1\"\n}\n", Json::object(), "\"x\"\n{\n\"a\" \"1\"\n}\n"},
      {"an empty file gets a block", "", {{"vsync", 1}}, "\"video.cfg\"\n{\n\t\"setting.mat_vsync\"\t\t\"1\"\n}"},
  };
  // In the first case, the existing DefaultRes line keeps its spelling and its double-space
  // separator, and only its value changes. The new entries go before the closing brace with the
  // file's CR LF, while the nested block and the three-token line stay untouched. An existing
  // empty file gets only the changed setting, with no Version or AutoConfig lines.
  for (const auto& c : cases) {
    VideoRig r;
    write_text(r.file, c.before);
    auto res = r.write(c.config);
    ASSERT_TRUE(res) << c.name << ": " << res.error();
    EXPECT_EQ(read_text(r.file), c.after) << c.name;
    // The .bak holds exactly the bytes the file had before this write.
    EXPECT_EQ(read_text(r.dir / "cs2_video.txt.bak"), c.before) << c.name;
    // A second write leaves nothing of the original behind that the first had kept.
    ASSERT_TRUE(r.write(c.config)) << c.name;
    // The second write starts from the first write's output and must produce the same bytes again.
    EXPECT_EQ(read_text(r.file), c.after) << c.name;
  }
}

// A UTF-16 file, and a file that is not a quoted block, are refused.
TEST(VideoWriter, RefusesWhatItCannotKeep) {
  const std::string utf16 = utf16le("\"video.cfg\"\r\n{\r\n}\r\n");
  for (const std::string& before : {utf16, std::string("setting.defaultres 1920\n")}) {
    VideoRig r;
    write_text(r.file, before);
    auto res = r.write({{"resolution_width", 1280}});
    EXPECT_FALSE(res);
    // The error must say the file was left unchanged, and the next check confirms the bytes really
    // are.
    EXPECT_TRUE(error_of(res).find("left unchanged") != std::string::npos) << error_of(res);
    EXPECT_EQ(read_text(r.file), before);
  }
}

// The table drives all three: the JSON read from the interface, the JSON sent back, the file keys.
TEST(VideoTable, InputRoundTripAndFileSettings) {
  // One table drives from_json, to_json and the file keys, so these checks cover all three at
  // once.
  const Json in = {{"resolution_width", 1920}, {"display_mode", 2}, {"cmaa_enable", true},
                   {"shadow_quality", 3},      {"fsr_detail", -1},  {"high_dpi", false}};
  auto c = cs2::VideoConfigInput::from_json(in);
  Json out = c.to_json();
  // The output always has 20 keys: the six given keep their values, and the others come back null.
  EXPECT_EQ(out.size(), 20u);
  for (const auto& [k, v] : in.items()) EXPECT_EQ(out[k], v) << k;
  EXPECT_EQ(out["vsync"], nullptr);
  // no_window_border never appears in the JSON; it exists only as a file setting.
  EXPECT_FALSE(out.contains("no_window_border"));
  using S = std::vector<std::pair<std::string, std::string>>;
  // display_mode 2 turns on both fullscreen and nowindowborder, and shadow_quality 3 sets two file
  // keys. Booleans are written as "1" and "0". The order follows the table, not the input.
  EXPECT_EQ(cs2::video_file_settings(c), (S{{"setting.defaultres", "1920"},
                                            {"setting.fullscreen", "1"},
                                            {"setting.nowindowborder", "1"},
                                            {"setting.r_csgo_cmaa_enable", "1"},
                                            {"setting.videocfg_shadow_quality", "3"},
                                            {"setting.videocfg_dynamic_shadows", "3"},
                                            {"setting.videocfg_fsr_detail", "-1"},
                                            {"setting.high_dpi", "0"}}));
}

// Steam's localconfig.vdf: a stray top-level Apps/730 block, escapes, marks and stray bytes.
std::string steam_file(std::string_view launch_line, std::string_view eol = "\n", std::string_view top = "") {
  // The nested Apps/730 block sits under Software/valve/Steam, and top is inserted before
  // Software. launch_line must end with its own "\n".
  std::string s = std::string("\"UserLocalConfigStore\"\n{\n") + std::string(top) +
                  "\t\"Software\"\n\t{\n\t\t\"valve\"\n\t\t{\n\t\t\t\"Steam\"\n\t\t\t{\n\t\t\t\t\"Apps\"\n\t\t\t\t{\n"
                  "\t\t\t\t\t\"730\"\n\t\t\t\t\t{\n" +
                  std::string(launch_line) + "\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}";
  // Every "\n", including those inside launch_line, becomes eol, so one call can build a CR LF
  // file.
  if (eol == "\n") return s;
  std::string out;
  for (char c : s) c == '\n' ? out += eol : out += c;
  return out;
}
// A decoy Apps/730 block directly under the root, with its own LaunchOptions value.
const std::string kTopApps = "\t\"Apps\"\n\t{\n\t\t\"730\"\n\t\t{\n\t\t\t\"LaunchOptions\"\t\t\"-stray\"\n\t\t}\n\t}\n";

struct SteamRig {
  TempDir steam;
  // The file lives at userdata/<steamId>/config/localconfig.vdf, and steamId "1" gives folder "1".
  fs::path file = steam / "userdata" / "1" / "config" / "localconfig.vdf";
  SimRig sim{Json::object()};
  Result<Json> get() { return sim.call("get_cs2_launch_options", {{"steamPath", steam.str()}, {"steamId", "1"}}); }
  Result<Json> set(const std::string& o) {
    return sim.call("set_cs2_launch_options", {{"steamPath", steam.str()}, {"steamId", "1"}, {"options", o}});
  }
};

TEST(LaunchOptions, ReadAndWrittenInSteamsRealBlockOnly) {
  // In the file, quotes are stored as \" and backslashes as \\.
  const std::string line = "\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-novid +exec \\\"my autoexec.cfg\\\" -x C:\\\\cfg\"\n";
  struct Case {
    const char* name;
    std::string before;
    Json read;
    std::string options;
    std::string after;  // empty: the set fails and leaves the file
  } cases[] = {
      {"escapes read and written", steam_file(line), "-novid +exec \"my autoexec.cfg\" -x C:\\cfg",
       "-novid +exec \"other.cfg\" -y \\d",
       steam_file("\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-novid +exec \\\"other.cfg\\\" -y \\\\d\"\n")},
      {"a top-level Apps/730 block is neither read nor written", steam_file(line, "\n", kTopApps),
       "-novid +exec \"my autoexec.cfg\" -x C:\\cfg", "-high",
       steam_file("\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-high\"\n", "\n", kTopApps)},
      {"only the top-level block: no target", "\"UserLocalConfigStore\"\n{\n" + kTopApps + "}", nullptr, "-high", ""},
      {"a byte-order mark, CR LF and a Latin-1 byte elsewhere",
       "\xEF\xBB\xBF" +
           steam_file("\t\t\t\t\t\t\"Name\"\t\t\"Jos\xE9\"\n\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-novid\"\n", "\r\n"),
       "-novid", "-novid -high",
       "\xEF\xBB\xBF" +
           steam_file("\t\t\t\t\t\t\"Name\"\t\t\"Jos\xE9\"\n\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-novid -high\"\n")},
  };
  // Cases trace these rules. Reading unescapes, and setting escapes backslashes and quotes again.
  // Only the nested block is read or written, and the decoy stays as it was. With only the decoy,
  // get returns null and set fails. The rewritten last case keeps its mark and Latin-1 byte, but
  // comes back with LF line endings.
  for (const auto& c : cases) {
    SteamRig r;
    write_text(r.file, c.before);
    auto got = r.get();
    ASSERT_TRUE(got) << c.name << ": " << got.error();
    EXPECT_EQ(*got, c.read) << c.name;
    auto set = r.set(c.options);
    if (c.after.empty()) {
      // The message must match exactly, and the file must stay byte for byte the same.
      EXPECT_EQ(error_of(set), "CS2 (app 730) section not found in localconfig.vdf") << c.name;
      EXPECT_EQ(read_text(r.file), c.before) << c.name;
      continue;
    }
    ASSERT_TRUE(set) << c.name << ": " << set.error();
    EXPECT_EQ(read_text(r.file), c.after) << c.name;
    // value_or makes a failed get compare unequal instead of throwing, and a successful one must
    // return exactly the options just set.
    EXPECT_EQ(r.get().value_or("error"), Json(c.options)) << c.name;
  }
}

TEST(LaunchOptions, LineBreaksStayRefused) {
  SteamRig r;
  const std::string before = steam_file("\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-novid\"\n");
  write_text(r.file, before);
  // Options containing LF or CR are refused, and the file keeps its original bytes.
  for (std::string bad : {"-a\n-b", "-a\r"}) EXPECT_FALSE(r.set(bad));
  EXPECT_EQ(read_text(r.file), before);
}

}  // namespace
}  // namespace halvex::test
