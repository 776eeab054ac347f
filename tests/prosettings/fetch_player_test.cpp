/*
 * Tests the fetch_prosettings_player command at three levels: the is_player_url check alone, the
 * command on a simulated platform, and the built binary in batch mode. The simulated platform is
 * described by JSON whose "http" object maps each URL either to a status and body or to an error
 * text. SimRig runs the command against that description in process. The batch test writes the
 * same kind of description to a file and passes it to the binary as "--platform sim:<path>".
 */
#include <gtest/gtest.h>

#include "commands/prosettings/pro_player.h"
#include "common/test_support.h"

namespace halvex::prosettings {
namespace {

const std::string kHost(kProSettingsHost);
// The exact text the command returns for any URL that fails the site check.
const std::string kSiteError = "URL must be from " + kHost + "/players/";

// Builds the smallest page the parser needs: a title of the form "<name> CS2 Settings" and one dpi
// row, so player_name and dpi can be checked.
std::string player_page(const std::string& name, const std::string& dpi) {
  return "<html><head><title>" + name +
         " CS2 Settings</title></head><body><table>"
         "<tr data-field=\"dpi\"><th>DPI</th><td><span>" +
         dpi + "</span></td></tr></table></body></html>";
}

TEST(FetchProsettingsPlayer, SiteCheck) {
  struct Case {
    std::string url;
    bool allowed;
  } cases[] = {
      {"https://" + kHost + "/players/s1mple/", true},
      {"http://www." + kHost + "/players/zywoo/", true},
      {"HTTPS://" + kHost + ":443/players/zywoo/?tab=gear", true},
      {"https://elsewhere.example/?q=" + kHost + "/players/", false},  // the old substring test let this through
      {"https://" + kHost + ".elsewhere.example/players/x/", false},
      {"https://evil" + kHost + "/players/x/", false},
      {"https://" + kHost + "@elsewhere.example/players/x/", false},
      {"https://user@" + kHost + "/players/x/", false},
      {"ftp://" + kHost + "/players/x/", false},
      {"file://" + kHost + "/players/x/", false},
      {kHost + "/players/x/", false},
      {"https://" + kHost + "/teams/players/x/", false},
      {"https://" + kHost + "/players/../admin/", false},
      {"https://" + kHost + "/players/%2E%2E/admin/", false},
      {"https://" + kHost + "?/players/x/", false},
      {"https://" + kHost + ":x/players/x/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_player_url(c.url), c.allowed) << c.url;
}

TEST(FetchProsettingsPlayer, FromTheSimulatedSite) {
  const std::string good = "https://" + kHost + "/players/donk/";
  const std::string gone = "https://" + kHost + "/players/ghost/";
  const std::string other = "https://elsewhere.example/?q=" + kHost + "/players/";
  // Each entry tests one outcome: a normal page, a 404 page, a URL on another host that the
  // machine would still answer, and a URL whose request fails with an error text.
  Json machine = {{"http",
                   {{good, {{"status", 200}, {"body", player_page("donk", "800")}}},
                    {gone, {{"status", 404}, {"body", player_page("ghost", "400")}}},
                    {other, {{"status", 200}, {"body", player_page("bait", "1")}}},
                    {"https://" + kHost + "/players/down/", {{"error", "connection refused"}}}}}};
  test::SimRig rig(machine);

  auto r = rig.call("fetch_prosettings_player", {{"url", good}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["player_name"], "donk");
  EXPECT_EQ((*r)["dpi"], 800);
  EXPECT_EQ((*r)["source_url"], good);
  // raw_fields keeps each data-field cell as text, with the span tag stripped.
  EXPECT_EQ((*r)["raw_fields"], Json({{"dpi", "800"}}));

  auto missing = rig.call("fetch_prosettings_player", {{"url", gone}});
  ASSERT_TRUE(missing) << missing.error();  // the status is not examined
  EXPECT_EQ((*missing)["player_name"], "ghost");

  // Another site is refused before any request, though the machine would answer it.
  EXPECT_EQ(rig.call("fetch_prosettings_player", {{"url", other}}).error(), kSiteError);
  // An "error" entry in the machine comes back as "Network error: " followed by its text.
  EXPECT_EQ(rig.call("fetch_prosettings_player", {{"url", "https://" + kHost + "/players/down/"}}).error(),
            "Network error: connection refused");
  // A URL absent from the machine fails with a generic sending error that names the URL.
  EXPECT_EQ(rig.call("fetch_prosettings_player", {{"url", "https://" + kHost + "/players/unlisted/"}}).error(),
            "Network error: error sending request for url (https://" + kHost + "/players/unlisted/)");
  // A wrongly typed argument is rejected while arguments are read, with a message naming both the
  // argument and the command.
  EXPECT_EQ(rig.call("fetch_prosettings_player", {{"url", 5}}).error(),
            "invalid args `url` for command `fetch_prosettings_player`: invalid type: integer `5`, expected a string");
}

// Each input line is a JSON object holding command and args, and each output line holds either
// "ok" or "error". The run still exits with 0 when one command fails, as the second command here
// does.
TEST(FetchProsettingsPlayer, BatchThroughTheBinary) {
  test::TempDir dir;
  const std::string url = "https://www." + kHost + "/players/m0nesy/";
  Json machine = {{"http", {{url, {{"status", 200}, {"body", player_page("m0NESY", "400")}}}}}};
  test::write_text(dir / "m.json", machine.dump());
  std::string input =
      Json({{"command", "fetch_prosettings_player"}, {"args", {{"url", url}}}}).dump() + "\n" +
      Json({{"command", "fetch_prosettings_player"}, {"args", {{"url", "https://example.org/players/x/"}}}}).dump() +
      "\n";
  auto run = test::run_halvex({"--platform", "sim:" + (dir / "m.json").string(), "batch"}, input);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  auto lines = test::json_lines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["ok"]["player_name"], "m0NESY");
  EXPECT_EQ(lines[0]["ok"]["dpi"], 400);
  EXPECT_EQ(lines[1]["error"], kSiteError);
}

}  // namespace
}  // namespace halvex::prosettings
