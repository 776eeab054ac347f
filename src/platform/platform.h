#pragma once
// The operating-system services the commands rely on. Command code reaches the machine only
// through these operations; each platform (windows, linux, sim) supplies them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/result.h"

namespace halvex::platform {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- WMI

struct WmiValue;
using WmiArray = std::vector<WmiValue>;

// One property of a WMI row, with the width and signedness WMI reported.
struct WmiValue {
  using Storage = std::variant<std::monostate, bool, int8_t, int16_t, int32_t, int64_t, uint8_t, uint16_t, uint32_t,
                               uint64_t, float, double, std::string, WmiArray>;
  Storage v;

  WmiValue() = default;
  template <class T>
  requires std::is_constructible_v<Storage, T&&> WmiValue(T&& x) : v(std::forward<T>(x)) {}

  bool absent() const { return std::holds_alternative<std::monostate>(v); }
  // Exact-kind accessors: any other kind reads as absent, as callers treat it.
  template <class T>
  std::optional<T> as() const {
    if (auto p = std::get_if<T>(&v)) return *p;
    return std::nullopt;
  }
  const std::string* text() const { return std::get_if<std::string>(&v); }
  const WmiArray* array() const { return std::get_if<WmiArray>(&v); }
  bool operator==(const WmiValue&) const = default;
};

// Property name (as spelled in the query) → value. A missing name reads as absent.
struct WmiRow {
  std::map<std::string, WmiValue> props;
  const WmiValue& get(std::string_view name) const;
};

class WmiConnection {
 public:
  virtual ~WmiConnection() = default;
  virtual Result<std::vector<WmiRow>> query(std::string_view wql) = 0;
};

// ---------------------------------------------------------------- registry

enum class Hive { CurrentUser, LocalMachine };
enum class RegAccess { Read, Write, ReadWrite };

// Registry value types, with Windows' numbers.
enum RegType : uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
  kRegDwordBigEndian = 5,
  kRegMultiSz = 7,
  kRegQword = 11,
};

// Windows error codes the callers distinguish.
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidDrive = 15;
inline constexpr uint32_t kErrorBadNetpath = 53;
inline constexpr uint32_t kErrorBadNetName = 67;
// The codes that mean "no such key or value".
bool is_not_found_code(uint32_t code);

struct OsError {
  uint32_t code = 0;
  std::string message;
};

// A value as stored: its type and raw bytes (strings are UTF-16LE with their NUL, as on Windows).
struct RegValue {
  uint32_t type = kRegNone;
  std::vector<uint8_t> data;
};

class RegKey {
 public:
  virtual ~RegKey() = default;
  virtual std::expected<RegValue, OsError> read(std::string_view name) = 0;
  virtual std::expected<void, OsError> set_dword(std::string_view name, uint32_t value) = 0;
  virtual std::expected<void, OsError> set_sz(std::string_view name, std::string_view utf8) = 0;
  virtual std::expected<void, OsError> delete_value(std::string_view name) = 0;
  virtual std::expected<std::vector<std::string>, OsError> subkeys() = 0;
  virtual std::expected<std::vector<std::pair<std::string, RegValue>>, OsError> values() = 0;
};

// Decoding of stored values, shared by every platform and caller.
// Text: REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ; UTF-16 with invalid units replaced, trailing NULs
// dropped, inner NULs of a multi-string as line feeds; no environment expansion.
std::optional<std::string> reg_text(const RegValue& v);
// REG_DWORD (little-endian) and REG_DWORD_BIG_ENDIAN.
std::optional<uint32_t> reg_dword(const RegValue& v);
std::vector<uint8_t> utf16le_bytes(std::string_view utf8, bool with_nul);
std::string utf16le_to_utf8(const uint8_t* data, size_t bytes);

// ---------------------------------------------------------------- processes

struct ProcessOutput {
  std::optional<int32_t> exit_code;  // none: ended without one (a failure)
  std::string out;                   // standard output bytes
  std::string err;                   // standard error bytes
  bool success() const { return exit_code && *exit_code == 0; }
};

// ---------------------------------------------------------------- system figures

struct LogicalCpu {
  std::string brand;
  uint64_t mhz = 0;
};

struct MemoryFigures {
  uint64_t total_bytes = 0;
  uint64_t available_bytes = 0;
  uint64_t swap_total_bytes = 0;
  uint64_t swap_used_bytes = 0;
};

struct ProcessFigures {
  uint32_t pid = 0;
  std::string name;
  float cpu_percent = 0;  // of ONE logical processor, over the window between two refreshes
  uint64_t rss_bytes = 0;
};

// A long-lived sampling object: usage figures are measured between two refreshes.
class SystemMonitor {
 public:
  virtual ~SystemMonitor() = default;
  virtual void refresh_cpu() = 0;
  virtual void refresh_memory() = 0;
  virtual void refresh_processes() = 0;
  virtual std::vector<LogicalCpu> cpus() const = 0;
  virtual float cpu_usage_percent() const = 0;
  virtual MemoryFigures memory() const = 0;
  virtual std::vector<ProcessFigures> processes() const = 0;
  virtual std::optional<uint32_t> physical_cores() const = 0;
};

// ---------------------------------------------------------------- directory notifier

enum class FsEventKind { Create, Modify, Remove, Access, Other };

struct FsEvent {
  std::optional<std::string> error;
  FsEventKind kind = FsEventKind::Other;
  std::vector<fs::path> paths;
};

// Watches directories (not their subdirectories) and calls its handler on its own thread.
// Destroying it stops the thread; no handler call starts after the destructor returns.
class DirNotifier {
 public:
  virtual ~DirNotifier() = default;
  virtual Result<void> watch(const fs::path& dir) = 0;
};
using FsHandler = std::function<void(const FsEvent&)>;

// ---------------------------------------------------------------- HTTP

struct HttpResponse {
  int status = 0;
  std::string body;  // decoded to UTF-8 by the declared character set
  // With max_redirects 0, a redirect is answered as it is: its target, resolved to a full address.
  std::string location;
};

// An answer larger than this, on the wire or decompressed, fails as a read error.
inline constexpr size_t kHttpMaxBodyBytes = 4u << 20;

struct HttpError {
  enum Stage { Client, Network, Read } stage = Network;
  std::string message;
};

// ---------------------------------------------------------------- the platform

class Platform {
 public:
  virtual ~Platform() = default;
  virtual std::string name() const = 0;
  // Whether this is (or simulates) a Windows machine whose settings the tweaks may change. Tools
  // of the same name on another system would act on that system instead.
  virtual bool tunes_windows() const { return true; }

  virtual Result<std::unique_ptr<WmiConnection>> wmi_connect(std::string_view ns) = 0;

  virtual std::expected<std::unique_ptr<RegKey>, OsError> reg_open(Hive hive, std::string_view path,
                                                                   RegAccess access) = 0;
  virtual std::expected<std::unique_ptr<RegKey>, OsError> reg_create(Hive hive, std::string_view path) = 0;

  // Runs a program found by bare name on the search path and waits for it; error = the OS message.
  virtual Result<ProcessOutput> run(std::string_view program, const std::vector<std::string>& args) = 0;

  virtual std::unique_ptr<SystemMonitor> system_monitor() = 0;

  // None when the variable is not set or its value is not valid text.
  virtual std::optional<std::string> env(std::string_view name) = 0;

  virtual uint64_t now_ms() = 0;
  uint64_t now_secs() { return now_ms() / 1000; }
  virtual void sleep_ms(uint64_t ms) = 0;

  virtual Result<std::unique_ptr<DirNotifier>> dir_notifier(FsHandler handler) = 0;

  virtual std::expected<HttpResponse, HttpError> http_get(std::string_view url, std::string_view user_agent,
                                                          int max_redirects) = 0;
};

// "windows", "linux" or "sim:FILE"; empty = the host's own.
Result<std::unique_ptr<Platform>> make_platform(std::string_view choice);

}  // namespace halvex::platform
