// The configuration commands end to end through `halvex batch` on a simulated machine.
#include "common/test_support.h"

namespace halvex::test {
namespace {

// Writes the machine description to sim_file and sends one JSON request per line to `halvex batch`
// on that simulated platform. It returns the parsed output lines. A nonzero exit is recorded as a
// failure, but the lines are still returned.
std::vector<Json> batch(const fs::path& sim_file, const Json& machine, const std::vector<Json>& calls) {
  write_text(sim_file, machine.dump());
  std::string input;
  for (const auto& c : calls) input += c.dump() + "\n";
  auto r = run_halvex({"--platform", "sim:" + sim_file.string(), "batch"}, input);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return json_lines(r.out);
}

// Builds one batch request; args defaults to an empty object.
Json call(const char* command, const Json& args = Json::object()) { return {{"command", command}, {"args", args}}; }

TEST(ConfigBatch, WriteReadBackupAndVideoThroughTheBinary) {
  TempDir d;
  std::string cfg = (d / "cfg").string(), user = (d / "user").string();
  // The clock starts on a whole second, so the backup name is predictable. The app's Cloud value
  // is a DWORD of 1, which check_steam_cloud_sync reports as true.
  Json machine = {
      {"env", {{"APPDATA", (d / "appdata").string()}, {"HOME", nullptr}}},
      {"clock", {{"start_ms", 1700000000000}}},
      {"registry", {{"HKEY_CURRENT_USER\\Software\\Valve\\Steam\\Apps\\730", {{"Cloud", {{"REG_DWORD", 1}}}}}}}};
  // config.cfg holds a quoted convar and a bind followed by a comment, and it is read once cfgPath
  // is given.
  write_text(d / "cfg" / "config.cfg", "sensitivity \"1.5\"\nbind \"MOUSE1\" \"+attack\" // fire\n");
  auto out = batch(d / "sim.json", machine,
                   {call("read_current_config", {{"cfgPath", nullptr}, {"userdataCfgPath", nullptr}}),
                    call("write_autoexec", {{"cfgPath", cfg}, {"lines", {"sensitivity 2.2", "b", "c"}}}),
                    call("write_autoexec", {{"cfgPath", cfg}, {"lines", {"sensitivity 2.2"}}}), call("list_backups"),
                    call("read_current_config", {{"cfgPath", cfg}}),
                    call("write_video_config", {{"userdataCfgPath", user}, {"config", {{"refresh_rate", 143.98}}}}),
                    call("write_video_config", {{"userdataCfgPath", user}, {"config", {{"resolution_width", 1280}}}}),
                    call("check_steam_cloud_sync")});
  // Batch answers one line per request, in request order, each with either ok or error.
  ASSERT_EQ(out.size(), 8u);
  // With both paths null nothing is read: raw is empty and the video fields are null.
  EXPECT_EQ(out[0]["ok"]["raw"], Json::object());
  EXPECT_TRUE(out[0]["ok"]["video"]["resolution_width"].is_null());
  EXPECT_EQ(out[1]["ok"], (d / "cfg" / "autoexec.cfg").string());
  EXPECT_EQ(out[3]["ok"].size(), 1u);
  // Only the second write replaced a file, so there is exactly one backup, and it holds the first
  // write's three lines.
  EXPECT_EQ(out[3]["ok"][0]["filename"], "autoexec_1700000000.cfg");
  EXPECT_EQ(read_text(d / "appdata" / "Korvane" / "backups" / "autoexec_1700000000.cfg"), "sensitivity 2.2\nb\nc");
  // Read after the writes, sensitivity shows 2.2 from autoexec.cfg over config.cfg's 1.5. The bind
  // comes from config.cfg with its key lowercased and its trailing comment dropped.
  EXPECT_EQ(out[4]["ok"]["raw"]["sensitivity"], "2.2");
  EXPECT_EQ(out[4]["ok"]["binds"], (Json{{"mouse1", "+attack"}}));
  std::string err = out[5].value("error", "");
  // A refresh_rate of 143.98 is rejected as invalid config args. The error is reported on that
  // line, and the batch carries on with the next request.
  EXPECT_TRUE(err.starts_with("invalid args `config` for command `write_video_config`: ")) << out[5];
  // The accepted write produces the whole video file: the header, Version, AutoConfig, and the
  // given width as setting.defaultres, with no trailing line feed.
  EXPECT_EQ(
      read_text(d / "user" / "cs2_video.txt"),
      "\"video.cfg\"\n{\n\t\"Version\"\t\t\"16\"\n\t\"AutoConfig\"\t\t\"2\"\n\t\"setting.defaultres\"\t\t\"1280\"\n}");
  // The simulated registry's DWORD 1 makes the cloud check true.
  EXPECT_EQ(out[7]["ok"], true);
}

TEST(ConfigBatch, NoAppDataDirRefusesOverwrite) {
  TempDir d;
  write_text(d / "cfg" / "autoexec.cfg", "keep");
  Json machine = {{"env", {{"APPDATA", nullptr}, {"HOME", nullptr}}}};
  auto out = batch(
      d / "sim.json", machine,
      {call("write_autoexec", {{"cfgPath", (d / "cfg").string()}, {"lines", {"x"}}}), call("check_steam_cloud_sync")});
  ASSERT_EQ(out.size(), 2u);
  // The failed request answers with only an error key. The following request still runs and, with
  // no registry, answers false.
  EXPECT_EQ(out[0], (Json{{"error", "Cannot find app data dir: environment variable not found"}}));
  EXPECT_EQ(read_text(d / "cfg" / "autoexec.cfg"), "keep");
  EXPECT_EQ(out[1]["ok"], false);
}

TEST(ConfigBatch, LaunchOptionsRoundTrip) {
  TempDir d;
  // steamId 7 selects userdata/7/config/localconfig.vdf under steamPath.
  fs::path vdf = d / "steam" / "userdata" / "7" / "config" / "localconfig.vdf";
  // Steam's path to the game's block, with the names in other cases than Steam writes them.
  const std::string open = "\"userlocalconfigstore\"\n{\n\"SOFTWARE\"\n{\n\"valve\"\n{\n\"STEAM\"\n{\n";
  const std::string close = "\n}\n}\n}\n}";
  // Turns every LF into CRLF, so the file starts with Windows line endings.
  auto crlf = [](std::string s) {
    std::string out;
    for (char c : s) c == '\n' ? out += "\r\n" : out += c;
    return out;
  };
  // The game's block under apps is empty, so there is nothing to read at first.
  write_text(vdf, crlf(open + "\t\"apps\"\n\t{\n\t\t\"730\"\n\t\t{\n\t\t}\n\t}" + close + "\n"));
  Json args = {{"steamPath", (d / "steam").string()}, {"steamId", "7"}};
  Json set_args = args;
  set_args["options"] = "-novid +exec autoexec";
  auto out = batch(d / "sim.json", Json::object(),
                   {call("get_cs2_launch_options", args), call("set_cs2_launch_options", set_args),
                    call("get_cs2_launch_options", args)});
  ASSERT_EQ(out.size(), 3u);
  // No LaunchOptions line reads as null, and a successful set also answers null.
  EXPECT_EQ(out[0], (Json{{"ok", nullptr}}));
  EXPECT_EQ(out[1], (Json{{"ok", nullptr}}));
  EXPECT_EQ(out[2], (Json{{"ok", "-novid +exec autoexec"}}));
  // After the set, the file has LF endings and no final line feed, and the block names keep their
  // case. The new line sits in the 730 block one tab deeper than its brace, with two tabs between
  // key and value.
  EXPECT_EQ(
      read_text(vdf),
      open + "\t\"apps\"\n\t{\n\t\t\"730\"\n\t\t{\n\t\t\t\"LaunchOptions\"\t\t\"-novid +exec autoexec\"\n\t\t}\n\t}" +
          close);
}

}  // namespace
}  // namespace halvex::test
