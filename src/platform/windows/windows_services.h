#pragma once
// The pieces of the Windows platform, each in its own file, and the text helpers they share.
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/optional_services.h"
#include "platform/platform.h"

namespace halvex::platform::windows_impl {

// UTF-8 → UTF-16; invalid sequences become U+FFFD.
std::wstring widen(std::string_view utf8);
// UTF-16 → UTF-8; unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view utf16);
// UTF-16 → UTF-8, or nothing when the text holds an unpaired surrogate.
std::optional<std::string> narrow_strict(std::wstring_view utf16);

// A drive or UNC path (never relative to the current folder or drive).
bool is_absolute(std::wstring_view p);
// An environment variable of this process; none when unset.
std::optional<std::wstring> host_env(const wchar_t* name);
// GetSystemDirectoryW (System32); empty when it cannot be read.
std::wstring system_dir();

// The system's text for a Win32 error code, as "text (os error N)".
std::string win_message(DWORD code);
// The text of an error code from a module's message table (WinHTTP), without the suffix; empty if none.
std::string module_message(const wchar_t* module, DWORD code);

std::expected<std::unique_ptr<RegKey>, OsError> registry_open(Hive hive, std::string_view path, RegAccess access);
std::expected<std::unique_ptr<RegKey>, OsError> registry_create(Hive hive, std::string_view path);

Result<std::unique_ptr<WmiConnection>> wmi_connect(std::string_view ns);

std::unique_ptr<SystemMonitor> make_system_monitor();

// The directory notifier with a read buffer of the given size (the platform's uses 64 KiB).
Result<std::unique_ptr<DirNotifier>> make_dir_notifier(FsHandler handler, DWORD buffer_bytes);
// A name from a change notification with an 8.3 alias replaced by the file's long name.
std::wstring notified_long_name(const fs::path& dir, const std::wstring& name);

// One argument quoted so that CommandLineToArgvW and the C runtime read it back unchanged.
std::wstring quote_argument(std::wstring_view arg);

// The full paths where a program is looked for, in order. A bare name of a Windows tool is
// looked for where Windows installs it (the system folder; nvidia-smi also in the NVIDIA folder
// of Program Files), any other bare name in the system folder and then the absolute folders of
// PATH; never in the current folder or beside our own executable, where anyone who can drop a
// file could plant a program of that name. A relative path finds nothing.
std::vector<std::wstring> program_candidates(std::wstring_view program, std::wstring_view system_dir,
                                             const std::function<std::optional<std::wstring>(const wchar_t*)>& env);

// Runs a program found through program_candidates; it and everything it starts live in a job
// that is ended at the deadline (the run then fails) and when the program itself has exited.
Result<ProcessOutput> run_process(std::string_view program, const std::vector<std::string>& args,
                                  std::chrono::milliseconds deadline);

// The NVIDIA management library of the installed driver, loaded by full path only.
class Nvml {
 public:
  // Null when the path is not absolute, the file is missing, lacks a function we use, or the
  // library does not initialise (no driver loaded).
  static std::unique_ptr<Nvml> load(const std::wstring& path);
  ~Nvml();
  Nvml(const Nvml&) = delete;
  Nvml& operator=(const Nvml&) = delete;
  // Adapter 0's load, temperature and memory; none when any of them cannot be read.
  std::optional<NvidiaGpuFigures> first_gpu() const;

 private:
  struct Api;
  Nvml(HMODULE lib, std::unique_ptr<Api> api);
  HMODULE lib_;
  std::unique_ptr<Api> api_;
};

// Where the driver installs nvml.dll, in order: the system folder (drivers since 2019), then
// NVIDIA Corporation\NVSMI in Program Files. Never a relative folder.
std::vector<std::wstring> nvml_candidates(std::wstring_view system_dir,
                                          const std::function<std::optional<std::wstring>(const wchar_t*)>& env);

// The first candidate that loads; null when none does.
std::unique_ptr<Nvml> load_installed_nvml();

}  // namespace halvex::platform::windows_impl
