// Merging video settings into cs2_video.txt.
#include "commands/cs2/video.h"
#include "common/test_support.h"
#include "cs2/config_support.h"

namespace halvex::test {
namespace {

// Exercises write_video_config on cs2_video.txt inside a userdata cfg path several folders deep,
// through a SimRig whose write call passes that path and the config object. The tests cover
// creating the file from nothing, merging into an existing file, the display-mode mapping, an
// empty config, argument validation and a folder that cannot be created. They also cover
// set_video_entry, which updates one entry of a parsed entry list. Each test builds its own Rig,
// so each starts from an empty temporary folder.
struct Rig {
  TempDir dir;
  fs::path user = dir / "userdata" / "123" / "730" / "local" / "cfg";
  fs::path file = user / "cs2_video.txt";
  SimRig sim{Json::object()};
  Result<Json> write(const Json& config) {
    return sim.call("write_video_config", {{"userdataCfgPath", user.string()}, {"config", config}});
  }
};

TEST(WriteVideoConfig, NewFileStartsWithDefaultsInExactForm) {
  Rig r;
  // The missing folders are created, and the command returns the written file's path.
  auto res = r.write({{"resolution_width", 1280}, {"resolution_height", 960}});
  ASSERT_TRUE(res) << res.error();
  EXPECT_EQ(*res, r.file.string());
  // A new file starts with Version 16 and AutoConfig 2 ahead of the requested settings, and has no
  // final newline.
  EXPECT_EQ(read_text(r.file),
            "\"video.cfg\"\n{\n"
            "\t\"Version\"\t\t\"16\"\n"
            "\t\"AutoConfig\"\t\t\"2\"\n"
            "\t\"setting.defaultres\"\t\t\"1280\"\n"
            "\t\"setting.defaultresheight\"\t\t\"960\"\n"
            "}");
  // No backup is made when there was no file to copy.
  EXPECT_FALSE(fs::exists(r.user / "cs2_video.txt.bak"));
}

TEST(WriteVideoConfig, MergesIntoExistingFileKeepingEveryOtherByte) {
  Rig r;
  const std::string old =
      "\"VideoConfig\"\r\n{\r\n"
      "\t\"Setting.DefaultRes\"\t\t\"1920\"\r\n"
      "\t// a comment\r\n"
      "\t\"nested\"\r\n\t{\r\n\t\t\"inner\"\t\"1\"\r\n\t}\r\n"
      "\t\"three\" \"tokens\" \"here\"\r\n"
      "\t\"setting.fullscreen\"\t\t\"0\"\r\n"
      "}\r\n";
  write_text(r.file, old);
  // vsync null and unknown_key change nothing. The mixed-case DefaultRes entry is matched and
  // replaced in place, and fullscreen 0 becomes 1 where it stands. New keys are appended before
  // the brace with the file's CR LF.
  ASSERT_TRUE(r.write({{"resolution_width", 1280},
                       {"refresh_rate", 144},
                       {"display_mode", 2},
                       {"cmaa_enable", true},
                       {"shadow_quality", 3},
                       {"fsr_detail", -1},
                       {"high_dpi", false},
                       {"vsync", nullptr},
                       {"unknown_key", 5}}));
  EXPECT_EQ(read_text(r.file),
            "\"VideoConfig\"\r\n{\r\n"
            "\t\"Setting.DefaultRes\"\t\t\"1280\"\r\n"
            "\t// a comment\r\n"
            "\t\"nested\"\r\n\t{\r\n\t\t\"inner\"\t\"1\"\r\n\t}\r\n"
            "\t\"three\" \"tokens\" \"here\"\r\n"
            "\t\"setting.fullscreen\"\t\t\"1\"\r\n"
            "\t\"setting.refreshrate_numerator\"\t\t\"144\"\r\n"
            "\t\"setting.refreshrate_denominator\"\t\t\"1\"\r\n"
            "\t\"setting.nowindowborder\"\t\t\"1\"\r\n"
            "\t\"setting.r_csgo_cmaa_enable\"\t\t\"1\"\r\n"
            "\t\"setting.videocfg_shadow_quality\"\t\t\"3\"\r\n"
            "\t\"setting.videocfg_dynamic_shadows\"\t\t\"3\"\r\n"
            "\t\"setting.videocfg_fsr_detail\"\t\t\"-1\"\r\n"
            "\t\"setting.high_dpi\"\t\t\"0\"\r\n"
            "}\r\n");
  EXPECT_EQ(read_text(r.user / "cs2_video.txt.bak"), old);
}

TEST(WriteVideoConfig, DisplayModeTable) {
  // Mode 0 writes "0" and "0", 1 writes "1" and "0", and 2 writes "1" and "1". An unknown mode
  // such as 7 is written like mode 0.
  for (auto [mode, fullscreen, borderless] :
       {std::tuple{0u, "0", "0"}, {1u, "1", "0"}, {2u, "1", "1"}, {7u, "0", "0"}}) {
    Rig r;
    ASSERT_TRUE(r.write({{"display_mode", mode}}));
    auto entries = cs2::video_entries(read_text(r.file));
    EXPECT_EQ(entries, (cs2::VideoEntries{{"Version", "16"},
                                          {"AutoConfig", "2"},
                                          {"setting.fullscreen", fullscreen},
                                          {"setting.nowindowborder", borderless}}))
        << "mode " << mode;
  }
}

// Even with no changes, the .bak is rewritten from the current file, replacing the stale contents.
TEST(WriteVideoConfig, EmptyConfigChangesNothingAndRefreshesBackup) {
  Rig r;
  write_text(r.file, "\"x\"\n{\n\"a\" \"1\"\n}\n");
  write_text(r.user / "cs2_video.txt.bak", "stale");
  ASSERT_TRUE(r.write(Json::object()));
  EXPECT_EQ(read_text(r.file), "\"x\"\n{\n\"a\" \"1\"\n}\n");
  EXPECT_EQ(read_text(r.user / "cs2_video.txt.bak"), "\"x\"\n{\n\"a\" \"1\"\n}\n");
}

TEST(WriteVideoConfig, BadArgumentsFailBeforeAnythingIsTouched) {
  // Each value breaks one rule: a fraction, a negative count, 2^32 for an unsigned field, a string
  // for a number, 2^31 for a signed field, an integer for a boolean, and an array in place of an
  // object.
  const Json bad[] = {
      {{"resolution_width", 143.98}},
      {{"refresh_rate", -1}},
      {{"vsync", 4294967296ll}},
      {{"msaa_samples", "4"}},
      {{"fsr_detail", 2147483648ll}},
      {{"cmaa_enable", 1}},
      Json::array(),
  };
  for (const auto& config : bad) {
    Rig r;
    write_text(r.file, "\"video.cfg\"\n{\n}");
    auto res = r.write(config);
    ASSERT_FALSE(res) << config;
    EXPECT_TRUE(res.error().starts_with("invalid args `config` for command `write_video_config`: ")) << res.error();
    // Validation happens before any write, so the file is untouched and no .bak appears.
    EXPECT_EQ(read_text(r.file), "\"video.cfg\"\n{\n}");
    EXPECT_FALSE(fs::exists(r.user / "cs2_video.txt.bak"));
  }
}

TEST(WriteVideoConfig, FolderCannotBeCreated) {
  Rig r;
  // A plain file where the userdata folder should be makes creating the folder chain fail, even
  // with an empty config.
  write_text(r.dir / "userdata", "file");
  EXPECT_TRUE(error_of(r.write(Json::object())).starts_with("Cannot create dir: "));
}

TEST(SetVideoEntry, FirstCaseInsensitiveMatchOrAppend) {
  cs2::VideoEntries e{{"A", "1"}, {"b", "2"}, {"a", "3"}};
  cs2::set_video_entry(e, "a", "9");
  cs2::set_video_entry(e, "C", "4");
  // Only the first case-insensitive match, "A", is updated, and it keeps its own spelling. The
  // later "a" stays, and a missing key is appended as given.
  EXPECT_EQ(e, (cs2::VideoEntries{{"A", "9"}, {"b", "2"}, {"a", "3"}, {"C", "4"}}));
}

}  // namespace
}  // namespace halvex::test
