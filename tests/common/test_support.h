/*
 * Helpers for the test suites. TempDir owns a fresh folder and deletes it when it goes out of
 * scope. The file helpers write and read raw bytes. sim() and SimRig build a simulated machine
 * from JSON and call commands through the dispatcher. run_halvex starts the built binary, with
 * stdin, stdout and stderr redirected to files in its own TempDir. json_lines parses the binary's
 * line-by-line JSON output.
 */
#pragma once
// Shared by every test suite: temporary folders, simulated machines, calls through the
// dispatcher and runs of the real binary.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include "lib/context.h"
#include "lib/dispatcher.h"
#include "lib/json.h"
#include "platform/sim/sim_platform.h"

namespace halvex::test {

namespace fs = std::filesystem;

// A fresh folder under the system's temp folder, removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    // Two random_device draws make clashes between tests running in parallel unlikely.
    path_ = fs::temp_directory_path() / ("halvex-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing inside a destructor.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& p) const { return path_ / p; }
  std::string str() const { return path_.string(); }

 private:
  fs::path path_;
};

inline void write_text(const fs::path& p, std::string_view text) {
  // Creates missing parent folders, so tests can write deep paths in one call.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Text as UTF-16 little-endian with its byte-order mark (ASCII input only).
inline std::string utf16le(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  // Each ASCII byte becomes a byte and a zero: "AB" gives FF FE 41 00 42 00.
  for (char c : ascii) out += c, out += '\0';
  return out;
}

// U+FFFD, what an undecodable byte reads as.
inline const std::string kFFFD = "\xEF\xBF\xBD";

inline std::string read_text(const fs::path& p) {
  // Binary mode returns the bytes exactly as stored, with no line-end conversion.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::unique_ptr<platform::SimPlatform> sim(const Json& machine) {
  auto p = platform::SimPlatform::from_json(machine);
  // An invalid machine description becomes an exception, which fails the test that built it.
  if (!p) throw std::runtime_error(p.error());
  return std::move(*p);
}

// A simulated machine plus a context, for calling commands through the dispatcher.
struct SimRig {
  // ctx is declared after platform and emitter, so both exist when ctx binds to them.
  explicit SimRig(const Json& machine) : platform(sim(machine)), ctx(*platform, emitter) {}
  Result<Json> call(std::string_view command, const Json& args = Json::object()) {
    return dispatch(command_registry(), ctx, command, args);
  }
  std::unique_ptr<platform::SimPlatform> platform;
  NullEmitter emitter;
  Context ctx;
};

struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the real binary with a shell-free argument list and the given stdin text.
#ifdef _WIN32
namespace detail {
inline std::wstring wide(std::string_view utf8) {
  // The first call with no buffer returns the needed length; the second call fills the buffer.
  std::wstring w(
      static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0)),
      L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), static_cast<int>(w.size()));
  return w;
}
// Quoted so that the child's C runtime reads each argument back unchanged.
inline std::wstring quoted(std::wstring_view arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) return std::wstring(arg);
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes are doubled only before a quote, plus one more to escape the quote itself: a\"b
    // becomes "a\\\"b".
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out.push_back(c);
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}
}  // namespace detail

inline RunResult run_halvex(const std::vector<std::string>& args, const std::string& input = "",
                            const std::vector<std::pair<std::string, std::string>>& env = {}) {
  TempDir io;
  write_text(io / "in", input);
  std::wstring cmd = detail::quoted(fs::path(HALVEX_BINARY).make_preferred().wstring());
  for (const auto& a : args) cmd += L" " + detail::quoted(detail::wide(a));

  // The parent's environment with the given variables replaced, sorted as Windows expects.
  std::map<std::wstring, std::wstring, bool (*)(const std::wstring&, const std::wstring&)> vars(
      [](const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
      std::wstring entry(p);
      // The search for '=' starts at index 1 because some Windows entries, such as the per-drive
      // ones, begin with '='.
      size_t eq = entry.find(L'=', 1);
      if (eq != std::wstring::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    FreeEnvironmentStringsW(block);
  }
  for (auto& [k, v] : env) vars[detail::wide(k)] = detail::wide(v);
  std::wstring block;
  for (auto& [k, v] : vars) block += k + L"=" + v + L'\0';
  // The environment block ends with an extra null after the last entry's own terminator.
  block += L'\0';

  // The handles must be inheritable, and CreateProcessW is passed TRUE to inherit them, or the
  // child would not get the redirected streams.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  auto open = [&](const fs::path& p, bool write) {
    return CreateFileW(p.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE in = open(io / "in", false), out = open(io / "out", true), err = open(io / "err", true);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  RunResult r;
  // CreateProcessW may modify the command line, so it gets a writable buffer; if the process
  // cannot start, exit_code stays -1.
  if (CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr,
                     &si, &pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) r.exit_code = static_cast<int>(code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  // The handles are closed before the files are read so that all output is on disk.
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  // Text-mode standard streams write CRLF line ends; the tests compare LF text.
  auto lf = [](std::string s) {
    std::string t;
    for (size_t i = 0; i < s.size(); ++i)
      if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) t.push_back(s[i]);
    return t;
  };
  r.out = lf(read_text(io / "out"));
  r.err = lf(read_text(io / "err"));
  return r;
}
#else
inline RunResult run_halvex(const std::vector<std::string>& args, const std::string& input = "",
                            const std::vector<std::pair<std::string, std::string>>& env = {}) {
  TempDir io;
  write_text(io / "in", input);
  std::string cmd;
  // Variables are given as shell prefix assignments, which apply only to this command.
  for (auto& [k, v] : env) cmd += k + "='" + v + "' ";
  cmd += std::string("'") + HALVEX_BINARY + "'";
  for (const auto& a : args) {
    std::string q;
    // Each single quote inside an argument closes the quote, adds an escaped quote and reopens it:
    // it's becomes 'it'\''s'.
    for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    cmd += " '" + q + "'";
  }
  cmd += " <'" + (io / "in").string() + "' >'" + (io / "out").string() + "' 2>'" + (io / "err").string() + "'";
  int status = std::system(cmd.c_str());
  RunResult r;
  // A child killed by a signal reports -1, the same as a failed start on Windows.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_text(io / "out");
  r.err = read_text(io / "err");
  return r;
}

#endif

// Splits batch output into JSON lines.
inline std::vector<Json> json_lines(const std::string& out) {
  std::vector<Json> lines;
  size_t start = 0;
  while (start < out.size()) {
    size_t nl = out.find('\n', start);
    if (nl == std::string::npos) nl = out.size();
    // Empty lines are skipped, and a last line with no newline is still parsed.
    if (nl > start) lines.push_back(Json::parse(out.substr(start, nl - start)));
    start = nl + 1;
  }
  return lines;
}

}  // namespace halvex::test
