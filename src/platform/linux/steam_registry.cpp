// The registry on Linux is a read-only view of what Steam would have written on Windows:
// HKLM\SOFTWARE\Valve\Steam InstallPath is the Steam root found in the home folder, and the keys
// and values of Steam's own registry.vdf appear under their hives.
#include <map>

#include "lib/text.h"
#include "lib/vdf.h"
#include "lib/files.h"
#include "platform/linux/linux_services.h"

namespace halvex::platform::linux_impl {

namespace {

// name keeps the spelling of the path part that first created the key. values keeps insertion
// order, and that is the order values() returns.
struct ViewKey {
  std::string name;
  std::vector<std::pair<std::string, RegValue>> values;
};
using View = std::map<std::string, ViewKey>;  // lower-cased "hive\path" → key

// Code and text match the Windows file-not-found error, so callers treat a missing key as they
// would on Windows.
OsError not_found() { return {kErrorFileNotFound, "The system cannot find the file specified. (os error 2)"}; }

// Creates the key and every ancestor, so intermediate keys exist and appear in subkey listings.
// For {HKEY_CURRENT_USER, Software, Valve} it makes "hkey_current_user",
// "hkey_current_user\software" and "hkey_current_user\software\valve". A key that already exists
// keeps its first name.
void ensure(View& view, const std::vector<std::string>& parts) {
  for (size_t n = 1; n <= parts.size(); ++n) {
    std::string k;
    for (size_t i = 0; i < n; ++i) k += (i ? "\\" : "") + text::lower_ascii(parts[i]);
    auto [it, inserted] = view.try_emplace(k);
    if (inserted) it->second.name = parts[n - 1];
  }
}

// A value whose name matches case-insensitively is replaced in place and keeps its first spelling.
// Otherwise the value is appended.
void put(View& view, const std::vector<std::string>& parts, const std::string& name, RegValue v) {
  ensure(view, parts);
  std::string k;
  for (size_t i = 0; i < parts.size(); ++i) k += (i ? "\\" : "") + text::lower_ascii(parts[i]);
  auto& values = view[k].values;
  for (auto& [n, old] : values)
    if (text::iequals(n, name)) {
      old = std::move(v);
      return;
    }
  values.emplace_back(name, std::move(v));
}

// Steam writes DWORD values into registry.vdf as decimal text.
RegValue vdf_value(const std::string& text) {
  // At most ten digits keeps stoull from overflowing. "4294967296" has ten digits but exceeds
  // 0xFFFFFFFF, so it falls through to REG_SZ, while "00042" becomes DWORD 42.
  bool digits = !text.empty() && text.size() <= 10;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  if (digits) {
    uint64_t x = std::stoull(text);
    if (x <= 0xFFFFFFFFull)
      return RegValue{kRegDword, {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)}};
  }
  // Anything else, including empty text and signs, is stored as REG_SZ.
  return RegValue{kRegSz, utf16le_bytes(text, true)};
}

// A missing or unreadable file adds nothing to the view.
void load_registry_vdf(View& view, const fs::path& file) {
  auto text = read_file(file);
  if (!text) return;
  vdf::walk(*text, [&](const std::vector<std::string>& path, const std::string& key, const std::string& value) {
    // Only entries below a top-level "Registry" node count. The node after it names the hive, so a
    // key needs at least two path parts.
    if (path.size() < 2 || !text::iequals(path[0], "Registry")) return;
    std::vector<std::string> parts(path.begin() + 1, path.end());
    auto hive = text::lower_ascii(parts[0]);
    if (hive == "hkcu") parts[0] = "HKEY_CURRENT_USER";
    else if (hive == "hklm") parts[0] = "HKEY_LOCAL_MACHINE";
    else return;
    put(view, parts, key, vdf_value(value));
  });
}

std::optional<fs::path> find_steam_install(const fs::path& home) {
  const char* candidates[] = {".steam/root", ".steam/steam", ".local/share/Steam",
                              ".var/app/com.valvesoftware.Steam/.local/share/Steam",
                              ".var/app/com.valvesoftware.Steam/data/Steam"};
  // The first existing folder wins, so native locations are tried before the Flatpak ones.
  for (const char* c : candidates) {
    std::error_code ec;
    fs::path p = home / c;
    if (fs::is_directory(p, ec)) {
      auto canon = fs::weakly_canonical(p, ec);
      // Canonicalising resolves symlinks such as .steam/root. If that fails, the unresolved path
      // is used.
      return ec ? p : canon;
    }
  }
  return std::nullopt;
}

// The view is rebuilt from disk on every open, so each open sees Steam's current files. Without a
// home folder it stays empty, and every open fails with not found.
View build_view(const std::optional<std::string>& home) {
  View view;
  if (!home || home->empty()) return view;
  fs::path h = path_from_utf8(*home);
  if (auto root = find_steam_install(h))
    put(view, {"HKEY_LOCAL_MACHINE", "SOFTWARE", "Valve", "Steam"}, "InstallPath",
        RegValue{kRegSz, utf16le_bytes(path_text(*root), true)});
  // Only the first registry.vdf that exists is loaded: the native one, else the Flatpak one.
  for (const char* f : {".steam/registry.vdf", ".var/app/com.valvesoftware.Steam/.steam/registry.vdf"}) {
    std::error_code ec;
    if (fs::exists(h / f, ec)) {
      load_registry_vdf(view, h / f);
      break;
    }
  }
  return view;
}

class ViewRegKey final : public RegKey {
 public:
  explicit ViewRegKey(ViewKey key, std::vector<std::string> subkeys)
      : key_(std::move(key)), subkeys_(std::move(subkeys)) {}
  std::expected<RegValue, OsError> read(std::string_view name) override {
    for (auto& [n, v] : key_.values)
      if (text::iequals(n, name)) return v;
    return std::unexpected(not_found());
  }
  std::expected<void, OsError> set_dword(std::string_view, uint32_t) override {
    return std::unexpected(registry_unavailable());
  }
  std::expected<void, OsError> set_sz(std::string_view, std::string_view) override {
    return std::unexpected(registry_unavailable());
  }
  std::expected<void, OsError> delete_value(std::string_view) override {
    return std::unexpected(registry_unavailable());
  }
  // Subkeys are a snapshot taken when the key was opened.
  std::expected<std::vector<std::string>, OsError> subkeys() override { return subkeys_; }
  std::expected<std::vector<std::pair<std::string, RegValue>>, OsError> values() override { return key_.values; }

 private:
  ViewKey key_;
  std::vector<std::string> subkeys_;
};

}  // namespace

// Code 50 is ERROR_NOT_SUPPORTED.
OsError registry_unavailable() {
  // ERROR_NOT_SUPPORTED: not an access or not-found failure, so no caller mistakes it for one.
  return {50, "The Windows registry is not available on this system; only Steam's settings can be read"};
}

std::expected<std::unique_ptr<RegKey>, OsError> registry_open(Hive hive, std::string_view path, RegAccess access,
                                                              const std::optional<std::string>& home) {
  // Any access other than Read is refused before anything is read from disk.
  if (access != RegAccess::Read) return std::unexpected(registry_unavailable());
  View view = build_view(home);
  // Every hive other than CurrentUser maps to HKLM.
  std::string k = hive == Hive::CurrentUser ? "hkey_current_user" : "hkey_local_machine";
  std::string cur;
  // Splits the path on backslashes and skips empty parts, so "Software\\Valve\\" and
  // "\\Software\\Valve" both give "hkey_local_machine\software\valve".
  for (char c : path) {
    if (c == '\\') {
      if (!cur.empty()) k += "\\" + text::lower_ascii(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) k += "\\" + text::lower_ascii(cur);
  auto it = view.find(k);
  if (it == view.end()) return std::unexpected(not_found());
  std::vector<std::string> subs;
  std::string prefix = k + "\\";
  // The map is sorted, so every key under the prefix follows lower_bound in one run. Only direct
  // children, with no further backslash, are listed. Under "hkey_local_machine\software" that
  // lists "Valve" but not "Valve\Steam".
  for (auto s = view.lower_bound(prefix); s != view.end() && s->first.starts_with(prefix); ++s)
    if (s->first.find('\\', prefix.size()) == std::string::npos) subs.push_back(s->second.name);
  return std::unique_ptr<RegKey>(new ViewRegKey(it->second, std::move(subs)));
}

}  // namespace halvex::platform::linux_impl
