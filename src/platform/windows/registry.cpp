// The registry through the Reg*W functions: names and text values are UTF-16, values come back
// as their type and raw bytes for the shared decoders.
#include <algorithm>

#include "platform/windows/windows_services.h"

namespace halvex::platform::windows_impl {

namespace {

// Keeps the numeric status as the code and pairs it with the system's text for it, so callers can
// test the number and still show a message.
OsError os_error(LSTATUS code) { return {static_cast<uint32_t>(code), win_message(static_cast<DWORD>(code))}; }

// Any hive other than CurrentUser maps to HKEY_LOCAL_MACHINE.
HKEY root_of(Hive hive) { return hive == Hive::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// Owns one open key handle, taken from registry_open or registry_create and closed in the
// destructor; copying is deleted so the handle is closed only once.
class WinRegKey final : public RegKey {
 public:
  explicit WinRegKey(HKEY h) : h_(h) {}
  ~WinRegKey() override { RegCloseKey(h_); }
  WinRegKey(const WinRegKey&) = delete;
  WinRegKey& operator=(const WinRegKey&) = delete;

  // The first query passes no buffer and only learns the type and size; a missing value fails here
  // with the system's status and never enters the loop.
  std::expected<RegValue, OsError> read(std::string_view name) override {
    auto wname = widen(name);
    DWORD type = 0, size = 0;
    LSTATUS rc = RegQueryValueExW(h_, wname.c_str(), nullptr, &type, nullptr, &size);
    RegValue v;
    // The value may grow between the two calls: ask again with the size it reports.
    for (int attempt = 0; rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA; ++attempt) {
      v.data.resize(size);
      rc = RegQueryValueExW(h_, wname.c_str(), nullptr, &type, v.data.empty() ? nullptr : v.data.data(), &size);
      if (rc == ERROR_SUCCESS) {
        v.data.resize(size);
        v.type = type;
        return v;
      }
      // Gives up after the tenth sized read still reports ERROR_MORE_DATA, returning that status.
      if (attempt > 8) break;
    }
    return std::unexpected(os_error(rc));
  }

  std::expected<void, OsError> set_dword(std::string_view name, uint32_t x) override {
    // Stored little-endian: 0x12345678 becomes the bytes 78 56 34 12.
    const BYTE bytes[4] = {BYTE(x), BYTE(x >> 8), BYTE(x >> 16), BYTE(x >> 24)};
    return set(name, REG_DWORD, bytes, 4);
  }

  std::expected<void, OsError> set_sz(std::string_view name, std::string_view utf8) override {
    auto bytes = utf16le_bytes(utf8, true);
    return set(name, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
  }

  std::expected<void, OsError> delete_value(std::string_view name) override {
    LSTATUS rc = RegDeleteValueW(h_, widen(name).c_str());
    if (rc != ERROR_SUCCESS) return std::unexpected(os_error(rc));
    return {};
  }

  std::expected<std::vector<std::string>, OsError> subkeys() override {
    std::vector<std::string> out;
    // RegEnumKeyExW takes the buffer length in characters including the terminating NUL and
    // returns the name's length without it.
    std::wstring name(256, L'\0');  // key names are at most 255 characters
    for (DWORD i = 0;; ++i) {
      DWORD len = static_cast<DWORD>(name.size());
      LSTATUS rc = RegEnumKeyExW(h_, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      // Undoing the loop's increment retries the same index with a buffer twice as large.
      if (rc == ERROR_MORE_DATA) {
        name.resize(name.size() * 2);
        --i;
        continue;
      }
      // Any other failure ends the listing and discards the names gathered so far.
      if (rc != ERROR_SUCCESS) return std::unexpected(os_error(rc));
      out.push_back(narrow(std::wstring_view(name.data(), len)));
    }
    return out;
  }

  std::expected<std::vector<std::pair<std::string, RegValue>>, OsError> values() override {
    DWORD max_name = 0, max_data = 0;
    // The longest value name comes back without its terminating NUL, hence the one extra character
    // below.
    LSTATUS rc = RegQueryInfoKeyW(h_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &max_name,
                                  &max_data, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return std::unexpected(os_error(rc));
    std::wstring name(max_name + 1, L'\0');
    std::vector<BYTE> data(max_data);
    std::vector<std::pair<std::string, RegValue>> out;
    for (DWORD i = 0;;) {
      DWORD name_len = static_cast<DWORD>(name.size()), type = 0, size = static_cast<DWORD>(data.size());
      rc = RegEnumValueW(h_, i, name.data(), &name_len, nullptr, &type, data.empty() ? nullptr : data.data(), &size);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      if (rc == ERROR_MORE_DATA) {
        // A value grew while listing: make room and read the same index again.
        name.resize(std::max<size_t>(name.size() * 2, 16384));
        // The data buffer grows to at least the size the failed call reported.
        data.resize(std::max<size_t>(data.size() * 2, size));
        continue;
      }
      if (rc != ERROR_SUCCESS) return std::unexpected(os_error(rc));
      // Only the first size bytes belong to this value; the buffer may be larger from a longer
      // earlier value.
      RegValue v{type, std::vector<uint8_t>(data.begin(), data.begin() + size)};
      out.emplace_back(narrow(std::wstring_view(name.data(), name_len)), std::move(v));
      // The index advances only after a successful read, so a resized retry reads the same value.
      ++i;
    }
    return out;
  }

 private:
  std::expected<void, OsError> set(std::string_view name, DWORD type, const BYTE* data, DWORD size) {
    LSTATUS rc = RegSetValueExW(h_, widen(name).c_str(), 0, type, data, size);
    if (rc != ERROR_SUCCESS) return std::unexpected(os_error(rc));
    return {};
  }

  HKEY h_;
};

}  // namespace

std::expected<std::unique_ptr<RegKey>, OsError> registry_open(Hive hive, std::string_view path, RegAccess access) {
  // Read maps to KEY_READ, Write to KEY_WRITE, and any other access asks for both.
  REGSAM sam = access == RegAccess::Read ? KEY_READ : access == RegAccess::Write ? KEY_WRITE : KEY_READ | KEY_WRITE;
  HKEY h = nullptr;
  LSTATUS rc = RegOpenKeyExW(root_of(hive), widen(path).c_str(), 0, sam, &h);
  if (rc != ERROR_SUCCESS) return std::unexpected(os_error(rc));
  return std::unique_ptr<RegKey>(new WinRegKey(h));
}

std::expected<std::unique_ptr<RegKey>, OsError> registry_create(Hive hive, std::string_view path) {
  HKEY h = nullptr;
  // Opens the key if it exists and creates it, along with any missing parents, if not; the key
  // persists across restarts.
  LSTATUS rc = RegCreateKeyExW(root_of(hive), widen(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_READ | KEY_WRITE, nullptr, &h, nullptr);
  if (rc != ERROR_SUCCESS) return std::unexpected(os_error(rc));
  return std::unique_ptr<RegKey>(new WinRegKey(h));
}

}  // namespace halvex::platform::windows_impl
