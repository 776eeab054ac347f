// Launch options in localconfig.vdf and the Steam Cloud switch.
#include "commands/cs2/launch_options.h"
#include "common/test_support.h"
#include "cs2/config_support.h"

namespace halvex::test {
namespace {

// Steam's layout: the application block five tabs deep, plus a "730" block outside "apps" that
// must be left alone.
std::string localconfig(std::string_view app_body, std::string_view eol = "\n") {
  // The "730" block directly under Software is the decoy. The real one is under
  // Software/Valve/Steam/apps, next to a "570" block. app_body lands inside it after LastPlayed,
  // so body lines need six tabs to match.
  std::string s =
      "\"UserLocalConfigStore\"\n{\n"
      "\t\"Software\"\n\t{\n"
      "\t\t\"730\"\n\t\t{\n\t\t\t\"LaunchOptions\"\t\t\"-outside\"\n\t\t}\n"
      "\t\t\"Valve\"\n\t\t{\n"
      "\t\t\t\"Steam\"\n\t\t\t{\n"
      "\t\t\t\t\"apps\"\n\t\t\t\t{\n"
      "\t\t\t\t\t\"570\"\n\t\t\t\t\t{\n\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-dota\"\n\t\t\t\t\t}\n"
      "\t\t\t\t\t\"730\"\n\t\t\t\t\t{\n\t\t\t\t\t\t\"LastPlayed\"\t\t\"1700000000\"\n";
  s += app_body;
  s += "\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";
  // Only when another ending is asked for is every LF rewritten, so "\r\n" makes the whole file
  // CRLF.
  if (eol != "\n") {
    std::string out;
    for (char c : s) c == '\n' ? out += eol : out += c;
    return out;
  }
  return s;
}

// Fixture: a temporary Steam root and profile 12345. The backup is localconfig.vdf.bak next to the
// file. file and bak depend on steam and id, which are declared before them.
struct Rig {
  TempDir steam;
  std::string id = "12345";
  fs::path file = steam / "userdata" / id / "config" / "localconfig.vdf";
  fs::path bak = steam / "userdata" / id / "config" / "localconfig.vdf.bak";
  SimRig sim{Json::object()};
  Result<Json> get() { return sim.call("get_cs2_launch_options", {{"steamPath", steam.str()}, {"steamId", id}}); }
  Result<Json> set(const std::string& options) {
    return sim.call("set_cs2_launch_options", {{"steamPath", steam.str()}, {"steamId", id}, {"options", options}});
  }
};

TEST(GetLaunchOptions, ReadsOnlyTheAppBlockUnderApps) {
  struct Case {
    const char* name;
    std::string body;
    Json expected;
  } cases[] = {
      {"plain", "\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-novid +exec autoexec\"\n", "-novid +exec autoexec"},
      {"key in any case", "\t\t\t\t\t\t\"launchoptions\"\t\"-high\"\n", "-high"},
      {"empty value is one token", "\t\t\t\t\t\t\"LaunchOptions\"\t\t\"\"\n", nullptr},
      {"no line", "", nullptr},
      {"deeper block still counts only the two innermost names",
       "\t\t\t\t\t\t\"sub\"\n\t\t\t\t\t\t{\n\t\t\t\t\t\t}\n\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-after\"\n", "-after"},
  };
  for (const auto& c : cases) {
    Rig r;
    // Each body is written with CRLF endings to show that reading accepts them.
    write_text(r.file, localconfig(c.body, "\r\n"));
    auto res = r.get();
    ASSERT_TRUE(res) << c.name << ": " << res.error();
    EXPECT_EQ(*res, c.expected) << c.name;
  }
  Rig missing;
  // A missing file reads as null, not as an error.
  EXPECT_EQ(missing.get().value_or("error"), nullptr);
  // A stray byte is read past (reading only), not a reason to hide the options.
  Rig stray;
  // The Name value holds byte FF, which is not valid UTF-8, yet -novid is still found.
  write_text(stray.file, localconfig("\t\t\t\t\t\t\"Name\"\t\"\xFF\"\n\t\t\t\t\t\t\"LaunchOptions\"\t\"-novid\"\n"));
  EXPECT_EQ(stray.get().value_or("error"), "-novid");
}

TEST(SetLaunchOptions, ReplacesTheLineKeepingItsIndentation) {
  Rig r;
  // The existing line has a lowercase key and one tab. The set rewrites it as "LaunchOptions" with
  // two tabs and keeps the six-tab indent.
  write_text(r.file, localconfig("\t\t\t\t\t\t\"launchoptions\"\t\"-novid\"\n", "\r\n"));
  auto res = r.set("-novid -high");
  ASSERT_TRUE(res) << res.error();
  EXPECT_TRUE(res->is_null());
  std::string expected = localconfig("\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-novid -high\"\n");
  // The written file has LF endings and no final line feed.
  expected.pop_back();  // no final line feed
  EXPECT_EQ(read_text(r.file), expected);
  // The backup holds the previous bytes exactly, CRLF endings included.
  EXPECT_EQ(read_text(r.bak), localconfig("\t\t\t\t\t\t\"launchoptions\"\t\"-novid\"\n", "\r\n"));
  EXPECT_EQ(r.get().value_or(nullptr), "-novid -high");
}

TEST(SetLaunchOptions, InsertsBeforeTheClosingBraceWithOneMoreTab) {
  // An existing line with an empty value is not replaced. It stays, and the new line is added
  // after it, right before the block's closing brace.
  for (std::string body : {std::string(""), std::string("\t\t\t\t\t\t\"LaunchOptions\"\t\t\"\"\n")}) {
    Rig r;
    write_text(r.file, localconfig(body));
    ASSERT_TRUE(r.set("-novid"));
    // The inserted line has six tabs, one more than the five-tab closing brace of the 730 block.
    std::string expected = localconfig(body + "\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-novid\"\n");
    expected.pop_back();
    EXPECT_EQ(read_text(r.file), expected);
  }
}

TEST(SetLaunchOptions, Failures) {
  {
    Rig r;
    // The error names the full path where the file was expected.
    EXPECT_EQ(error_of(r.set("-novid")), "localconfig.vdf not found at " + r.file.string());
  }
  {
    SCOPED_TRACE("no application block: file kept, backup refreshed");
    Rig r;
    // There is no Valve/Steam/apps path here, so the only "730" block does not count.
    const std::string text = "\"UserLocalConfigStore\"\n{\n\t\"Software\"\n\t{\n\t\t\"730\"\n\t\t{\n\t\t}\n\t}\n}\n";
    write_text(r.file, text);
    write_text(r.bak, "stale");
    EXPECT_EQ(error_of(r.set("-novid")), "CS2 (app 730) section not found in localconfig.vdf");
    EXPECT_EQ(read_text(r.file), text);
    // The backup is rewritten with the current contents even though the edit then fails.
    EXPECT_EQ(read_text(r.bak), text);
  }
  {
    SCOPED_TRACE("UTF-16 cannot be edited in place");
    Rig r;
    // The FF FE mark followed by a zero-padded "{" makes a UTF-16 file; setting fails with the
    // Read error prefix and leaves it as it was.
    const std::string utf16("\xFF\xFE{\0", 4);
    write_text(r.file, utf16);
    EXPECT_TRUE(error_of(r.set("-novid")).starts_with("Read error: ")) << error_of(r.set("-novid"));
    EXPECT_EQ(read_text(r.file), utf16);
  }
  // Options with a line feed or a carriage return are refused before anything is written, so the
  // file and the old backup both stay.
  for (std::string bad : {"-novid\n\"x\" \"y\"", "-high\r"}) {
    SCOPED_TRACE("options that would break the file are refused: " + bad);
    Rig r;
    const std::string text = localconfig("");
    write_text(r.file, text);
    write_text(r.bak, "previous backup");
    EXPECT_EQ(error_of(r.set(bad)), "Launch options cannot contain a carriage return or a line feed");
    EXPECT_EQ(read_text(r.file), text);
    EXPECT_EQ(read_text(r.bak), "previous backup");
  }
}

TEST(SetLaunchOptions, LineEndingsBecomeBareLineFeeds) {
  const std::string block =
      "\"UserLocalConfigStore\"\n{\n\"Software\"\n{\n\"Valve\"\n{\n\"Steam\"\n{\n\"apps\"\n{\n\"730\"\n{\n";
  const std::string closes = "}\n}\n}\n}\n}";                  // 730, apps, Steam, Valve, Software
  const std::string line = "\t\"LaunchOptions\"\t\t\"-x\"\n";  // one tab more than the brace
  struct Case {
    std::string before, after, expected_after;
  } cases[] = {
      {"", "\n}\n", "\n}"},
      {"", "\r\n}\r\n", "\n}"},
      {"", "\n}\n\n", "\n}\n"},                // an empty last line stays a line
      {"", "\n}\r", "\n}"},                    // a last line's carriage return goes too
      {"", "\n}\r\r\n", "\n}\r"},              // only the one before the line feed
      {"\"a\r b\"\t\"1\"\r\n", "\n}", "\n}"},  // a lone carriage return is text
  };
  for (const auto& c : cases) {
    // with_launch_options works on text alone: it returns the edited text, or nothing when there
    // is no place for the line.
    auto out = cs2::with_launch_options(c.before + block + closes + c.after, "-x");
    ASSERT_TRUE(out);
    std::string before = c.before;
    // The CRLF in the before line becomes LF, while its lone carriage return inside the quotes is
    // kept.
    if (auto p = before.find("\r\n"); p != std::string::npos) before.erase(p, 1);
    EXPECT_EQ(*out, before + block + line + closes + c.expected_after) << testing::PrintToString(c.after);
  }
}

TEST(SetLaunchOptions, BackupKeepsThePreviousContentOnly) {
  Rig r;
  const std::string first = localconfig("");
  write_text(r.file, first);
  ASSERT_TRUE(r.set("-a"));
  // The first backup is the original file.
  EXPECT_EQ(read_text(r.bak), first);
  const std::string second = read_text(r.file);
  ASSERT_TRUE(r.set("-b"));
  // The second backup is the result of the first set, not the original.
  EXPECT_EQ(read_text(r.bak), second);
  // Steam rewriting its file in place afterwards leaves the backup alone.
  write_text(r.file, "rewritten by Steam");
  EXPECT_EQ(read_text(r.bak), second);
}

TEST(SetLaunchOptions, LastTargetLineIsReplaced) {
  const std::string open = "\"UserLocalConfigStore\"\n{\n\"Software\"\n{\n\"Valve\"\n{\n\"Steam\"\n{\n";
  const std::string close = "\n}\n}\n}\n}";
  // Two 730 blocks sit under apps, the second with a two-space indent.
  const std::string text =
      open + "\"apps\"\n{\n\"730\"\n{\n\"LaunchOptions\" \"-a\"\n}\n\"730\"\n{\n  \"LaunchOptions\" \"-b\"\n}\n}" +
      close;
  auto out = cs2::with_launch_options(text, "-c");
  ASSERT_TRUE(out);
  // The set edits the later block, keeps its two-space indent, and rewrites the separator as two
  // tabs.
  EXPECT_EQ(*out, open +
                      "\"apps\"\n{\n\"730\"\n{\n\"LaunchOptions\" \"-a\"\n}\n\"730\"\n{\n  "
                      "\"LaunchOptions\"\t\t\"-c\"\n}\n}" +
                      close);
  // Reading stops at the first block's value, so get and set pick different blocks here.
  EXPECT_EQ(cs2::launch_options_in(text), "-a");
}

// The walk finds blocks by their brace lines without reading every line; these are the inputs
// where that could go wrong. Each is checked through the text functions and through the command
// on a file (plain and with a byte-order mark), where unchanged parts are written from the bytes
// read.
TEST(SetLaunchOptions, TrickyInputs) {
  const std::string open = "\"UserLocalConfigStore\"\n{\n\"Software\"\n{\n\"Valve\"\n{\n\"Steam\"\n{\n\"apps\"\n{\n";
  const std::string close = "}\n}\n}\n}\n}";  // apps, Steam, Valve, Software, the root
  const std::string line = "\"LaunchOptions\"\t\t\"-n\"";
  // In the cases, a 730 nested in 570 is ignored. Braces inside quotes or comments do not count,
  // and neither does a commented-out key. A key/value line between a name and its brace still
  // leaves the block named. When 730 is only a value, no block is found.
  struct Case {
    const char* name;
    std::string body;                  // inside "apps", followed by the closing braces and a line feed
    Json get;                          // what get_cs2_launch_options answers
    std::optional<std::string> after;  // the body after setting -n; none: no place for the line
    bool closed = true;
  } cases[] = {
      {"730 at another depth is not the game's block",
       "\"570\"\n{\n\"730\"\n{\n\"LaunchOptions\" \"-deep\"\n}\n}\n\"730\"\n{\n}\n", nullptr,
       "\"570\"\n{\n\"730\"\n{\n\"LaunchOptions\" \"-deep\"\n}\n}\n\"730\"\n{\n\t" + line + "\n}\n"},
      {"braces in quoted values, quoted alone and in comments",
       "\"570\"\n{\n\"name\" \"{\"\n\"x\" \"}\"\n// {\n\"{\"\n}\n\"730\"\n{\n  \"LaunchOptions\" \"-a\"\n}\n", "-a",
       "\"570\"\n{\n\"name\" \"{\"\n\"x\" \"}\"\n// {\n\"{\"\n}\n\"730\"\n{\n  " + line + "\n}\n"},
      {"the key in a comment", "\"730\"\n{\n// \"LaunchOptions\" \"-c\"\n}\n", nullptr,
       "\"730\"\n{\n// \"LaunchOptions\" \"-c\"\n\t" + line + "\n}\n"},
      {"escaped quotes and backslashes",
       "\"5\\\"70\"\n{\n\"k\" \"v \\\" {\"\n}\n\"730\"\n{\n\"LaunchOptions\" \"-a \\\"x\\\" \\\\\"\n}\n", "-a \"x\" \\",
       "\"5\\\"70\"\n{\n\"k\" \"v \\\" {\"\n}\n\"730\"\n{\n" + line + "\n}\n"},
      // A "{" with no name pushes nothing, but its "}" still pops: "570" ends early.
      {"an unnamed block pops its parent", "\"570\"\n{\n{\n}\n\"730\"\n{\n\"LaunchOptions\" \"-x\"\n}\n}\n", "-x",
       "\"570\"\n{\n{\n}\n\"730\"\n{\n" + line + "\n}\n}\n"},
      {"a key/value line between a name and its brace",
       "\"730\"\n\"LastPlayed\" \"1\"\n{\n\"LaunchOptions\" \"-p\"\n}\n", "-p",
       "\"730\"\n\"LastPlayed\" \"1\"\n{\n" + line + "\n}\n"},
      {"730 only as a value", "\"570\"\n\"note\" \"730\"\n{\n\"LaunchOptions\" \"-z\"\n}\n", nullptr, std::nullopt},
      {"a file that ends on the target line", "\"730\"\n{\n\"LaunchOptions\" \"-a\"", "-a", "\"730\"\n{\n" + line,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An open case ends on the target line, with no closing braces and no line feed.
    const std::string text = open + c.body + (c.closed ? close + "\n" : "");
    const std::optional<std::string> expected =
        c.after ? std::optional(open + *c.after + (c.closed ? close : "")) : std::nullopt;
    // The text function and the command on a file must agree on every case.
    EXPECT_EQ(cs2::with_launch_options(text, "-n"), expected);
    for (std::string bom : {"", "\xEF\xBB\xBF"}) {
      Rig r;
      write_text(r.file, bom + text);
      // get answers null when the game's block has no live LaunchOptions line; escaped quotes and
      // backslashes come back unescaped.
      EXPECT_EQ(r.get().value_or("error"), c.get);
      auto res = r.set("-n");
      if (expected) {
        EXPECT_TRUE(res) << res.error();
        EXPECT_EQ(read_text(r.file), bom + *expected);
      } else {
        // When there is no place for the line, the command fails and the file keeps its bytes,
        // byte-order mark included.
        EXPECT_EQ(error_of(res), "CS2 (app 730) section not found in localconfig.vdf");
        EXPECT_EQ(read_text(r.file), bom + text);
      }
      // Whether the set succeeded or not, the backup holds the bytes read, byte-order mark
      // included.
      EXPECT_EQ(read_text(r.bak), bom + text);
    }
  }
}

TEST(CheckSteamCloudSync, OnlyDwordOneCounts) {
  struct Case {
    Json value;
    bool expected;
  } cases[] = {
      {{{"REG_DWORD", 1}}, true},
      {{{"REG_DWORD_BIG_ENDIAN", 1}}, true},
      {{{"REG_DWORD", 0}}, false},
      {{{"REG_DWORD", 2}}, false},
      {{{"REG_SZ", "1"}}, false},
      {{{"REG_BINARY", "01000000"}}, false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    Json machine = {{"registry", Json::object()}};
    Json key = Json::object();
    // A null value leaves Cloud out of the key entirely.
    if (!c.value.is_null()) key["Cloud"] = c.value;
    machine["registry"]["HKEY_CURRENT_USER\\Software\\Valve\\Steam\\Apps\\730"] = key;
    SimRig rig(machine);
    // Only a DWORD of 1, plain or big-endian, counts. A 0, a 2, the string "1", binary data and a
    // missing value all answer false.
    EXPECT_EQ(rig.call("check_steam_cloud_sync").value_or("error"), c.expected) << c.value;
  }
  SimRig empty(Json::object());
  // With no key at all, the answer is false rather than an error.
  EXPECT_EQ(empty.call("check_steam_cloud_sync").value_or("error"), false);
}

}  // namespace
}  // namespace halvex::test
