// Reading the game's current configuration from its command files, .vcfg files and video file.
#include <random>

#include "commands/cs2/config.h"
#include "lib/text.h"
#include "lib/vdf.h"
#include "lib/text.h"
#include "lib/vdf_scan.h"
#include "common/test_support.h"

namespace halvex::test {
namespace {

using cs2::RawMap;

// Checks how the CS2 config reader merges command files, .vcfg files and the video file into one
// flat map of lowercase keys. It also checks how the read_current_config command lifts that map
// into crosshair, video, hud and binds records. as_map and command_file turn RawMap results into
// ordinary maps, so a whole result compares at once. The tokenizer and text tests pin the line
// splitting, trimming and lowercasing the readers depend on. Profile lays out a temporary game cfg
// folder and a userdata cfg folder, and read_config runs the command through a SimRig built on an
// empty machine.
std::map<std::string, std::string> as_map(const RawMap& m) {
  std::map<std::string, std::string> out;
  // Each key and value becomes a std::string, so gtest can compare and print the whole map in one
  // expectation.
  for (const auto& [k, v] : m) out[std::string(k)] = std::string(v);
  return out;
}

// The map starts empty, so the result holds only what read_command_file added for this text.
RawMap command_file(std::string_view text) {
  RawMap m;
  cs2::read_command_file(text, m);
  return m;
}

TEST(CommandFile, LineRules) {
  auto m = command_file(
      "// header comment\n"
      "sensitivity \"1.5\"\r\n"
      "bind \"MOUSE1\" \"+attack\" // fire\n"
      "cl_showfps\n"
      "Cl_CrosshairSize \"2\"\n"
      "echo \"a\" \"b\"\n"  // three tokens, not a bind: ignored
      "bind a b c\n"        // four tokens: ignored
      "   \n"
      "\"\" \n"             // no token
      "url \"http://x\"\n"  // cut at the first // even inside quotes
      "BIND \"KP_END\" \"buy ak47\"\n"
      "\"ÄBC\" \"v\"\n"
      "/\n");
  // Keys are lowercased beyond ASCII ("ÄBC" gives "äbc"), while values such as "+attack" and "buy
  // ak47" keep their case.
  EXPECT_EQ(as_map(m), (std::map<std::string, std::string>{{"sensitivity", "1.5"},
                                                           {"bind_mouse1", "+attack"},
                                                           {"cl_showfps", "1"},
                                                           {"cl_crosshairsize", "2"},
                                                           {"url", "http:"},
                                                           {"bind_kp_end", "buy ak47"},
                                                           {"äbc", "v"},
                                                           {"/", "1"}}));
}

TEST(Vcfg, SectionsBindingsAndDepth) {
  // Only entries directly inside a named block at depth 2 count. "deep" sits one level lower,
  // "after" at depth 1 and "stray" outside every block, so all three are dropped. Binding names
  // gain bind_ and are lowercased. A binding whose value is exactly "<unbound>" is dropped, but
  // "<Unbound>" is kept, so that comparison is case-sensitive.
  auto m = cs2::read_vcfg(
      "\"config\"\n{\n"
      "\t\"convars\"\n\t{\n"
      "\t\t\"Sensitivity\"\t\t\"2.2\"\n"
      "\t\t\"nested\"\n\t\t{\n\t\t\t\"deep\"\t\"x\"\n\t\t}\n"
      "\t}\n"
      "\t\"after\"\t\"ignored\"\n"  // two tokens at depth 1
      "\t\"Bindings\"\n\t{\n"
      "\t\t\"KP_END\"\t\t\"buy m4a1\"\n"
      "\t\t\"F1\"\t\t\"<unbound>\"\n"
      "\t\t\"F2\"\t\t\"<Unbound>\"\n"
      "\t}\n"
      "}\n"
      "\"stray\"\t\"top\"\n");
  EXPECT_EQ(as_map(m), (std::map<std::string, std::string>{
                           {"sensitivity", "2.2"}, {"bind_kp_end", "buy m4a1"}, {"bind_f2", "<Unbound>"}}));
}

TEST(Vcfg, EntryAfterNestedBlockClosesIsOutsideSection) {
  // The nested block's "}" at depth 3 keeps the section; the section's own "}" at depth 2 ends it.
  auto m = cs2::read_vcfg("\"c\"\n{\n\"s\"\n{\n\"n\"\n{\n}\n\"a\" \"1\"\n}\n{\n\"b\" \"2\"\n}\n}\n");
  EXPECT_EQ(as_map(m), (std::map<std::string, std::string>{{"a", "1"}}));
}

// The incremental TokenScan must produce exactly the tokens of tokenize_kv_line. The inputs are
// hand-picked tricky lines plus random ones.
TEST(TokenScan, SameTokensAsTheSharedTokenizer) {
  std::vector<std::string> lines = {"\"key\"\t\t\"value\"",
                                    "\"key\"  \"value\"",
                                    "\"label\" \"\"",
                                    "bind \"MOUSE1\" \"+attack\"",
                                    "\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"",
                                    "\"a b\"  c",
                                    "abc\"def\"",
                                    "\"unterminated",
                                    "/",
                                    "",
                                    "\"\"",
                                    "a\"\"b"};
  // A fixed seed makes every run use the same random lines, so a failure can be reproduced.
  std::mt19937 rng(7);
  const char alphabet[] = {'a', 'B', ' ', '\t', '"', '\\', '/', 'x'};
  for (int i = 0; i < 2000; ++i) {
    std::string s;
    // Each random line has 0 to 11 characters, drawn from quotes, backslashes, slashes, whitespace
    // and letters.
    for (int n = rng() % 12; n > 0; --n) s += alphabet[rng() % sizeof alphabet];
    lines.push_back(s);
  }
  // One scanner is reused for every line, so any state left over from an earlier line would show
  // up as a mismatch.
  vdf::TokenScan scan;
  for (const auto& l : lines) {
    auto expected = vdf::tokenize_kv_line(l);
    // The tokens are copied into a vector before the next scan call, and then compared.
    const auto& got = scan.scan(l);
    ASSERT_EQ(std::vector<std::string>(got.begin(), got.end()), expected) << "line: " << l;
    // Both sides are clamped at 3, so count with a limit of 2 need only tell zero, one, two and
    // more than two tokens apart correctly.
    ASSERT_EQ(std::min<size_t>(vdf::TokenScan::count(l, 2), 3), std::min<size_t>(expected.size(), 3)) << "line: " << l;
  }
}

TEST(TextCase, FullLowerCasing) {
  EXPECT_EQ(text::to_lower("Setting.DefaultRes"), "setting.defaultres");
  // Lowercasing covers Latin and Cyrillic letters, not only ASCII.
  EXPECT_EQ(text::to_lower("ÄÖÜ ПРИВЕТ"), "äöü привет");
  // One character may lower to a longer sequence, so the output can be longer in bytes than the
  // input.
  EXPECT_EQ(text::to_lower("\xC4\xB0"), "i\xCC\x87");      // İ
  EXPECT_EQ(text::to_lower("ΟΔΟΣ ΣΑ"), "οδο\xCF\x82 σα");  // final sigma only at a word's end
  EXPECT_FALSE(text::valid_utf8("ok \xFF"));
  EXPECT_FALSE(text::valid_utf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_TRUE(text::valid_utf8("ок"));
  // trim_line must agree with the general trim on tabs, CR, multi-byte sequences, a lone
  // multi-byte letter and a control byte.
  for (std::string_view line :
       {"\t\t\"a\" \"b\"\r", "   ", "", "\xC2\xA0x\xE3\x80\x80", " \xC2\xA0 x \xE2\x80\x83", "\xD0\xBA ", "x\x1F"})
    EXPECT_EQ(text::trim_line(line), text::trim(line)) << testing::PrintToString(std::string(line));
}

// dir is declared before cfg and user, so it already exists when their initializers build paths
// from it.
struct Profile {
  TempDir dir;
  fs::path cfg = dir / "game" / "cfg";
  fs::path user = dir / "userdata" / "cfg";
  Json args() const { return {{"cfgPath", cfg.string()}, {"userdataCfgPath", user.string()}}; }
};

// A failed call records a non-fatal failure and yields null Json, so the remaining checks still
// run and report.
Json read_config(const Json& args) {
  SimRig rig(Json::object());
  auto r = rig.call("read_current_config", args);
  EXPECT_TRUE(r.has_value());
  return r ? *r : Json();
}

TEST(ReadCurrentConfig, NoPathsGiveEmptySettings) {
  // A missing key and an explicit null both mean "no path".
  for (Json args : {Json::object(), Json{{"cfgPath", nullptr}, {"userdataCfgPath", nullptr}}}) {
    Json j = read_config(args);
    // Even with nothing read, the result has its five keys. Every record keeps its full field set
    // (12, 21 and 6 fields), each null.
    EXPECT_EQ(j.size(), 5u);
    EXPECT_EQ(j["binds"], Json::object());
    EXPECT_EQ(j["raw"], Json::object());
    for (const char* rec : {"crosshair", "video", "hud"})
      for (auto& [k, v] : j[rec].items()) EXPECT_TRUE(v.is_null()) << rec << "." << k;
    EXPECT_EQ(j["crosshair"].size(), 12u);
    EXPECT_EQ(j["video"].size(), 21u);
    EXPECT_EQ(j["hud"].size(), 6u);
  }
}

// Sources are read in order: config.cfg, then autoexec.cfg, then the .vcfg files, then
// cs2_video.txt. A later source overwrites earlier keys, so sensitivity ends as 2.2, and crosshair
// color 4 from autoexec is replaced by 1 from the .vcfg.
TEST(ReadCurrentConfig, LaterSourcesWinAndFieldsAreLifted) {
  Profile p;
  write_text(p.cfg / "config.cfg", "sensitivity \"1.5\"\ncl_crosshairsize \"3\"\nbind \"MOUSE1\" \"+attack\"\n");
  write_text(p.cfg / "autoexec.cfg", "sensitivity \"2.2\"\ncl_crosshaircolor 4\nhud_scaling 0.9\n");
  write_text(p.user / "cs2_user_convars_0_slot0.vcfg",
             "\"config\"\n{\n\t\"convars\"\n\t{\n\t\t\"cl_crosshaircolor\"\t\t\"1\"\n\t}\n}\n");
  write_text(p.user / "cs2_user_keys_0_slot0.vcfg",
             "\"config\"\n{\n\t\"bindings\"\n\t{\n\t\t\"MOUSE1\"\t\t\"+jump\"\n\t\t\"F3\"\t\t\"<unbound>\"\n\t}\n}\n");
  write_text(p.user / "cs2_video.txt",
             "\"video.cfg\"\n{\n\t\"Setting.DefaultRes\"\t\t\"1920\"\n\t\"setting.fullscreen\"\t\t\"1\"\n}");

  Json j = read_config(p.args());
  EXPECT_EQ(j["raw"]["sensitivity"], "2.2");
  EXPECT_EQ(j["crosshair"]["size"], "3");
  EXPECT_EQ(j["crosshair"]["color"], "1");  // the .vcfg is read after autoexec.cfg
  EXPECT_TRUE(j["crosshair"]["share_code"].is_null());
  EXPECT_EQ(j["hud"]["scale"], "0.9");
  // "Setting.DefaultRes" matches after lowercasing and is lifted into resolution_width.
  EXPECT_EQ(j["video"]["resolution_width"], "1920");
  EXPECT_EQ(j["video"]["display_mode"], "1");
  // binds drops the bind_ prefix. The keys .vcfg replaces +attack with +jump, and the <unbound> F3
  // never reaches raw.
  EXPECT_EQ(j["binds"], (Json{{"mouse1", "+jump"}}));
  EXPECT_FALSE(j["raw"].contains("bind_f3"));
  std::vector<std::string> keys;
  for (auto& [k, v] : j.items()) keys.push_back(k);
  // The expected key order is not alphabetical, so this passes only if Json keeps insertion order.
  EXPECT_EQ(keys, (std::vector<std::string>{"crosshair", "binds", "video", "hud", "raw"}));
}

// A config.cfg with a 0xFF byte contributes nothing, not even its valid sensitivity line. A folder
// named autoexec.cfg is skipped, and neither makes the command fail.
TEST(ReadCurrentConfig, UnreadableSourcesAreSkipped) {
  Profile p;
  write_text(p.cfg / "config.cfg", "sensitivity 1\nname \"\xFF\"\n");          // not UTF-8
  fs::create_directories(p.cfg / "autoexec.cfg");                              // a folder
  write_text(p.user / "cs2_video.txt", "\"video.cfg\"\n{\n\t\"a\" \"b\"\n}");  // still read
  Json j = read_config(p.args());
  EXPECT_EQ(j["raw"], (Json{{"a", "b"}}));
}

// binds is derived from raw keys by their bind_ prefix, so a raw key that is only "bind_" yields
// an empty bind name.
TEST(ReadCurrentConfig, BareBindKeyGivesEmptyBindName) {
  Profile p;
  write_text(p.cfg / "config.cfg", "bind_ x\n");
  Json j = read_config(p.args());
  EXPECT_EQ(j["binds"], (Json{{"", "x"}}));
}

}  // namespace
}  // namespace halvex::test
