#pragma once
// Which installed Chromium-based browser shows the interface as an application window, and how it
// is started. Pure logic over injected look-ups, so the order is testable anywhere.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::window {

struct BrowserLookups {
  // The default value of App Paths\<exe> under HKEY_CURRENT_USER (false) or HKEY_LOCAL_MACHINE (true).
  std::function<std::optional<std::string>(bool machine, std::string_view exe)> app_path;
  std::function<std::optional<std::string>(std::string_view name)> env;
  std::function<bool(const std::string& path)> is_file;
};

struct Browser {
  std::string name;  // "Microsoft Edge", "Google Chrome", "Brave", "Chromium"
  std::string path;
};

// Edge, Chrome, Brave, Chromium in that order; for each, its App Paths entry (the user's, then the
// machine's), then its standard install folders. Nothing when none is installed.
std::optional<Browser> find_browser(const BrowserLookups& look);

// The arguments after the program: an application window on `url` with a private profile.
std::vector<std::string> browser_arguments(std::string_view url, std::string_view profile_dir);

}  // namespace halvex::window
