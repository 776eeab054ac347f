/*
 * Walks a fixed, ordered table of Chromium-based browsers and returns the first whose executable
 * is confirmed on disk, using only the look-up functions passed in. It also builds the command
 * line that opens a URL as an application window. For each candidate, its App Paths entries are
 * tried, the user's before the machine's, and then its environment-relative install folders. A
 * path is accepted only when is_file agrees.
 */
#include "app/win/browser_choice.h"

namespace halvex::window {

namespace {

struct Candidate {
  const char* name;
  const char* exe;         // its App Paths entry; null when it registers none of its own
  // Each entry splits at its first backslash: the part before it names the environment variable
  // and the rest is appended. For example, "LOCALAPPDATA\\Chromium\\Application\\chrome.exe" reads
  // env("LOCALAPPDATA").
  const char* folders[3];  // "ENV\rest" relative to an environment folder
};

// Chromium installs as chrome.exe and shares Chrome's App Paths name, so only its folders count.
constexpr Candidate kCandidates[] = {
    {"Microsoft Edge",
     "msedge.exe",
     {"ProgramFiles(x86)\\Microsoft\\Edge\\Application\\msedge.exe",
      "ProgramFiles\\Microsoft\\Edge\\Application\\msedge.exe",
      "LOCALAPPDATA\\Microsoft\\Edge\\Application\\msedge.exe"}},
    {"Google Chrome",
     "chrome.exe",
     {"ProgramFiles\\Google\\Chrome\\Application\\chrome.exe",
      "ProgramFiles(x86)\\Google\\Chrome\\Application\\chrome.exe",
      "LOCALAPPDATA\\Google\\Chrome\\Application\\chrome.exe"}},
    {"Brave",
     "brave.exe",
     {"ProgramFiles\\BraveSoftware\\Brave-Browser\\Application\\brave.exe",
      "ProgramFiles(x86)\\BraveSoftware\\Brave-Browser\\Application\\brave.exe",
      "LOCALAPPDATA\\BraveSoftware\\Brave-Browser\\Application\\brave.exe"}},
    {"Chromium",
     nullptr,
     {"LOCALAPPDATA\\Chromium\\Application\\chrome.exe", "ProgramFiles\\Chromium\\Application\\chrome.exe",
      "ProgramFiles(x86)\\Chromium\\Application\\chrome.exe"}},
};

// App Paths values are sometimes written with quotes around the path.
std::string unquote(std::string s) {
  // Quotes are removed only when the value both starts and ends with one, so a value that is a
  // single quote character is kept as it is.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

}  // namespace

std::optional<Browser> find_browser(const BrowserLookups& look) {
  for (const auto& c : kCandidates) {
    if (c.exe) {
      for (bool machine : {false, true}) {
        auto registered = look.app_path(machine, c.exe);
        // A missing or empty value moves on to the machine entry and then to the folders. A
        // registered path that is not a file also moves on.
        if (!registered || registered->empty()) continue;
        std::string path = unquote(*registered);
        if (look.is_file(path)) return Browser{c.name, path};
      }
    }
    for (const char* folder : c.folders) {
      std::string_view f(folder);
      auto slash = f.find('\\');
      auto base = look.env(f.substr(0, slash));
      // A variable that is unset or empty skips this folder; it is not resolved against anything.
      if (!base || base->empty()) continue;
      std::string path = *base;
      // A separator is added only when the variable's value lacks a trailing one. The value is
      // known to be non-empty here, so back() has a character to read.
      if (path.back() != '\\' && path.back() != '/') path += '\\';
      path += f.substr(slash + 1);
      if (look.is_file(path)) return Browser{c.name, path};
    }
  }
  return std::nullopt;
}

std::vector<std::string> browser_arguments(std::string_view url, std::string_view profile_dir) {
  return {
      "--app=" + std::string(url),  "--user-data-dir=" + std::string(profile_dir),
      "--window-size=1200,800",     "--no-first-run",
      "--no-default-browser-check",
  };
}

}  // namespace halvex::window
