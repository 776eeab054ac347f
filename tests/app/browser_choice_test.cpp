// The application window on Windows: which installed browser is chosen, and how it is started.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/win/browser_choice.h"

namespace halvex::test {
namespace {

using window::BrowserLookups;

// Machine is a fake Windows machine with per-user and machine-wide App Paths registrations, a set
// of files that exist, and environment variables. lookups() turns it into the three callbacks that
// find_browser consults.
struct Machine {
  std::map<std::string, std::string> user_app_paths, machine_app_paths;
  std::set<std::string> files;
  // These variables are the roots the search builds folder candidates from. Erasing one removes
  // every candidate under it.
  std::map<std::string, std::string> env = {{"ProgramFiles", "C:\\Program Files"},
                                            {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
                                            {"LOCALAPPDATA", "C:\\Users\\me\\AppData\\Local"}};
  // The lambdas capture this, so the returned lookups must not outlive the Machine. The loop below
  // uses them at once.
  BrowserLookups lookups() const {
    return {
        [this](bool machine, std::string_view exe) -> std::optional<std::string> {
          const auto& m = machine ? machine_app_paths : user_app_paths;
          auto it = m.find(std::string(exe));
          if (it == m.end()) return std::nullopt;
          return it->second;
        },
        [this](std::string_view name) -> std::optional<std::string> {
          auto it = env.find(std::string(name));
          if (it == env.end()) return std::nullopt;
          return it->second;
        },
        [this](const std::string& path) { return files.count(path) > 0; },
    };
  }
};

const std::string kEdgeX86 = "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
const std::string kChrome = "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
const std::string kBrave = "C:\\Users\\me\\AppData\\Local\\BraveSoftware\\Brave-Browser\\Application\\brave.exe";
const std::string kChromium = "C:\\Users\\me\\AppData\\Local\\Chromium\\Application\\chrome.exe";

// Browsers are tried in the order Edge, Chrome, Brave, Chromium. Within one browser, the per-user
// registration comes first, then the machine-wide one, then the known folders.
TEST(BrowserChoice, FollowsTheOrderOfBrowsersThenRegistrationsThenFolders) {
  struct Case {
    const char* what;
    Machine machine;
    std::optional<std::string> name, path;
  };
  Machine user_edge;  // a per-user registration wins over the machine's and over the folders
  user_edge.user_app_paths["msedge.exe"] = "D:\\Edge\\msedge.exe";
  user_edge.machine_app_paths["msedge.exe"] = kEdgeX86;
  user_edge.files = {"D:\\Edge\\msedge.exe", kEdgeX86, kChrome};

  Machine stale_user;  // a registration whose file is gone falls through to the next source
  stale_user.user_app_paths["msedge.exe"] = "D:\\gone\\msedge.exe";
  // The machine registration is stored in quotes, yet the expected path is bare, so the quotes
  // must be stripped before the existence check.
  stale_user.machine_app_paths["msedge.exe"] = "\"" + kEdgeX86 + "\"";
  stale_user.files = {kEdgeX86};

  Machine edge_folder_only;  // Edge found only in its folder still beats a registered Chrome
  edge_folder_only.machine_app_paths["chrome.exe"] = kChrome;
  edge_folder_only.files = {kEdgeX86, kChrome};

  Machine chrome_then_brave;
  chrome_then_brave.files = {kChrome, kBrave};

  Machine brave_only;
  brave_only.files = {kBrave, kChromium};

  Machine chromium_only;  // Chromium has no App Paths name of its own: chrome.exe is Chrome's
  chromium_only.files = {kChromium};

  // The empty registration is unusable. Without LOCALAPPDATA the Brave folder path cannot be
  // formed, so the existing kBrave file is never found.
  Machine none;
  none.user_app_paths["msedge.exe"] = "";
  none.env.erase("LOCALAPPDATA");
  none.files = {kBrave};

  const std::vector<Case> cases = {
      {"user registration", user_edge, "Microsoft Edge", "D:\\Edge\\msedge.exe"},
      {"stale user registration, quoted machine one", stale_user, "Microsoft Edge", kEdgeX86},
      {"Edge folder before Chrome registration", edge_folder_only, "Microsoft Edge", kEdgeX86},
      {"Chrome before Brave", chrome_then_brave, "Google Chrome", kChrome},
      {"Brave before Chromium", brave_only, "Brave", kBrave},
      {"Chromium", chromium_only, "Chromium", kChromium},
      {"nothing usable", none, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto found = window::find_browser(c.machine.lookups());
    // ASSERT ends the test on a mismatch, so *c.name below is only read when a name is expected.
    ASSERT_EQ(found.has_value(), c.name.has_value()) << c.what;
    if (!found) continue;
    EXPECT_EQ(found->name, *c.name) << c.what;
    EXPECT_EQ(found->path, *c.path) << c.what;
  }
}

// The URL, including its token fragment, and the profile folder with its non-ASCII characters pass
// through unchanged. They are followed by a fixed window size and two flags that suppress
// first-run prompts.
TEST(BrowserChoice, StartsAnApplicationWindowWithAPrivateProfile) {
  EXPECT_EQ(window::browser_arguments("http://127.0.0.1:50123/#token=abc&shell=window",
                                      "C:\\Users\\Игорь\\AppData\\Roaming\\Korvane\\window"),
            (std::vector<std::string>{
                "--app=http://127.0.0.1:50123/#token=abc&shell=window",
                "--user-data-dir=C:\\Users\\Игорь\\AppData\\Roaming\\Korvane\\window",
                "--window-size=1200,800",
                "--no-first-run",
                "--no-default-browser-check",
            }));
}

}  // namespace
}  // namespace halvex::test
