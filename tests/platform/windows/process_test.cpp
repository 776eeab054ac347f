/*
 * The test binary plays both sides. A static initializer checks the command line for
 * "--halvex-child" and, if present, acts out one mode: interleaved output, echoing arguments,
 * sleeping, leaving a grandchild behind, or counting stdin. It then exits before any test runs.
 * The tests start their own executable through WindowsPlatform::run or windows_impl::run_process
 * and compare the captured exit code, stdout and stderr with what the child mode must have
 * produced. program_candidates is tested on its own, with an injected system folder and a map
 * standing in for the environment.
 */
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <map>

#include "common/test_support.h"
#include "lib/files.h"
#include "platform/windows/windows_platform.h"
#include "platform/windows/windows_services.h"
#include "wine_support.h"

namespace halvex::platform {
namespace {

// Drops each written prefix and retries with the remainder, so a partial write is not lost. Any
// failing WriteFile, such as a closed reader, ends the loop with the rest left unwritten.
void write_all(HANDLE h, std::string_view bytes) {
  DWORD n = 0;
  while (!bytes.empty() && WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr))
    bytes.remove_prefix(n);
}

// The first call, with a length of -1, returns the size including the terminating NUL, so the
// string is sized len - 1. The second call writes that NUL into the slot std::string keeps after
// its last character. A failed conversion gives len 0 and an empty result.
std::string utf8_of(const wchar_t* w) {
  int len = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(len > 0 ? len - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), len, nullptr, nullptr);
  return s;
}

std::string line(const char* stream, int i) {
  return std::string(stream) + " line " + std::to_string(i) + std::string(40, '.') + "\n";
}

// This test binary doubles as the child the runner starts: with "--halvex-child" it plays its
// part and exits before any test runs.
[[maybe_unused]] const bool is_child = [] {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  // Without the flag and a mode name the lambda returns false and the normal test run goes ahead.
  if (!argv || argc < 3 || std::wstring(argv[1]) != L"--halvex-child") return false;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring mode = argv[2];
  UINT code = 0;
  if (mode == L"streams" && argc == 5) {
    // Both streams far beyond any pipe buffer, interleaved, so a runner that reads one stream to
    // the end before the other deadlocks.
    int lines = _wtoi(argv[3]);
    for (int i = 0; i < lines; ++i) {
      write_all(out, line("out", i));
      write_all(err, line("err", i));
    }
    // Base 0 lets wcstoul accept a "0x" prefix, so the tests can pass exception status values in
    // hex.
    code = static_cast<UINT>(wcstoul(argv[4], nullptr, 0));
  } else if (mode == L"args") {
    // Each argument is followed by a NUL so the parent can split them. An empty argument therefore
    // arrives as a lone NUL.
    for (int i = 3; i < argc; ++i) write_all(out, utf8_of(argv[i]) + '\0');
  } else if (mode == L"sleep" && argc == 4) {
    Sleep(static_cast<DWORD>(_wtoi(argv[3])));
  } else if (mode == L"leave-sleeper") {
    // Starts a copy of itself that keeps our output pipe open long after we are gone.
    wchar_t exe[MAX_PATH * 4];
    GetModuleFileNameW(nullptr, exe, MAX_PATH * 4);
    std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --halvex-child sleep 60000";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // Together with bInheritHandles TRUE below, this gives the grandchild the same output and
    // error pipe handles the child writes to.
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) code = 9;
    // Written only after the grandchild has started, so the pipe is already shared when the child
    // exits.
    write_all(out, "left one behind");
  } else if (mode == L"stdin") {
    char buf[256];
    DWORD n = 0, total = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buf, sizeof buf, &n, nullptr) && n > 0) total += n;
    write_all(out, "stdin bytes: " + std::to_string(total));
  }
  // Unknown modes and modes with the wrong argument count fall through to this point and exit with
  // code 0.
  ExitProcess(code);
}();

const std::string self = test::own_exe_path();

// 5000 lines of about 53 bytes each put roughly 265 KB on each stream. Exit code 3 is nonzero, so
// success() must be false.
TEST(Process, BothStreamsOfLargeOutputsArriveWhole) {
  WindowsPlatform p;
  auto r = p.run(self, {"--halvex-child", "streams", "5000", "3"});
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->exit_code, 3);
  EXPECT_FALSE(r->success());
  std::string want_out, want_err;
  for (int i = 0; i < 5000; ++i) want_out += line("out", i), want_err += line("err", i);
  // The size is compared first, and EXPECT_TRUE is used for the contents, so a failure does not
  // print hundreds of kilobytes of text.
  EXPECT_EQ(r->out.size(), want_out.size());
  EXPECT_TRUE(r->out == want_out);
  EXPECT_TRUE(r->err == want_err);
}

TEST(Process, ExitCodesPassThrough) {
  WindowsPlatform p;
  auto ok = p.run(self, {"--halvex-child", "streams", "0", "0"});
  ASSERT_TRUE(ok.has_value());
  EXPECT_TRUE(ok->success());
  EXPECT_TRUE(ok->out.empty() && ok->err.empty());
  // An exception status ends the process with a code that reads as a negative 32-bit number.
  auto crash = p.run(self, {"--halvex-child", "streams", "1", "0xC0000005"});
  ASSERT_TRUE(crash.has_value());
  // Stored as an unsigned 32-bit value, 0xC0000005 reinterpreted as int32 is negative.
  EXPECT_EQ(crash->exit_code, static_cast<int32_t>(0xC0000005u));
}

TEST(Process, EachArgumentArrivesUnchanged) {
  // Each entry exercises a quoting rule of the Windows command line: an empty argument, an
  // embedded quote, trailing backslashes, backslashes before a quote, a tab, non-ASCII text, and
  // %...% and shell symbols that must pass through literally.
  const std::vector<std::string> args = {
      "plain",
      "two words",
      "",
      "quote\"inside",
      "trailing\\",
      "trailing space\\ ",
      "back\\\\\"slash",
      "tab\there",
      "C:\\Program Files (x86)\\Steam\\",
      "-format=csv,noheader",
      "юникод ✓",
      "%PATH%",
      "a&b|c>d",
  };
  std::vector<std::string> argv = {"--halvex-child", "args"};
  argv.insert(argv.end(), args.begin(), args.end());
  WindowsPlatform p;
  auto r = p.run(self, argv);
  ASSERT_TRUE(r.has_value()) << r.error();
  std::vector<std::string> got;
  // Every argument ends in a NUL, so each find returns the end of one piece and start moves past
  // it.
  for (size_t start = 0; start < r->out.size();) {
    size_t end = r->out.find('\0', start);
    got.push_back(r->out.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(got, args);
}

TEST(Process, StandardInputIsEmptyAndClosed) {
  WindowsPlatform p;
  auto r = p.run(self, {"--halvex-child", "stdin"});
  ASSERT_TRUE(r.has_value()) << r.error();
  // The child sees zero bytes and end of file, so run must hand it an empty, already closed
  // standard input.
  EXPECT_EQ(r->out, "stdin bytes: 0");
}

TEST(Process, BareNamesAreFoundOnTheSearchPath) {
  test::TempDir dir;
  fs::copy_file(path_from_utf8(self), dir / "halvex-probe-child.exe");
  // 32767 characters is the largest size an environment variable can hold. The string is then
  // shrunk to the length actually returned.
  std::wstring old_path(32767, L'\0');
  old_path.resize(GetEnvironmentVariableW(L"PATH", old_path.data(), 32767));
  SetEnvironmentVariableW(L"PATH", (dir.path().wstring() + L";" + old_path).c_str());

  WindowsPlatform p;
  auto found = p.run("halvex-probe-child", {"--halvex-child", "args", "hi"});
  // PATH is restored before any assertion can end the test, so later tests see the original search
  // path.
  SetEnvironmentVariableW(L"PATH", old_path.c_str());
  ASSERT_TRUE(found.has_value()) << found.error();
  EXPECT_EQ(found->out, std::string("hi") + '\0');

  auto missing = p.run("halvex-no-such-program", {});
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("(os error 2)"), std::string::npos) << missing.error();
  if (missing.error().find("The system cannot find the file specified.") == std::string::npos &&
      !test::wine_gap("missing program text: " + missing.error()))
    ADD_FAILURE() << missing.error();
}

// program_candidates is pure: the system folder and an environment lookup are passed in, so the
// expected lists are fixed.
TEST(Process, ToolsAreLookedForInSystemFoldersNeverBesideUsOrInTheCurrentFolder) {
  const std::wstring sys = L"C:\\Windows\\system32";
  std::map<std::wstring, std::wstring> env = {
      {L"ProgramW6432", L"C:\\Program Files"},
      {L"ProgramFiles", L"C:\\Program Files (x86)"},
      {L"PATH", L".;C:\\Tools;relative\\bin;\"D:\\Quoted Dir\";;C:\\Windows\\system32"},
  };
  auto lookup = [&](const wchar_t* name) -> std::optional<std::wstring> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  struct Case {
    std::wstring program;
    std::vector<std::wstring> want;
  };
  // The first case is tried in the system folder, then under ProgramW6432, then under
  // ProgramFiles. For other bare names PATH adds only absolute entries: quotes are stripped, and
  // ".", relative and empty entries are skipped. No duplicates are removed, so the system folder
  // appears twice for "probe". Absolute and UNC paths come back unchanged, while relative paths
  // and an empty name give no candidates.
  const std::vector<Case> cases = {
      {L"nvidia-smi",
       {sys + L"\\nvidia-smi.exe", L"C:\\Program Files\\NVIDIA Corporation\\NVSMI\\nvidia-smi.exe",
        L"C:\\Program Files (x86)\\NVIDIA Corporation\\NVSMI\\nvidia-smi.exe"}},
      {L"powershell", {sys + L"\\WindowsPowerShell\\v1.0\\powershell.exe"}},
      {L"powercfg", {sys + L"\\powercfg.exe"}},
      {L"SC", {sys + L"\\SC.exe"}},
      {L"where", {sys + L"\\where.exe"}},
      // Other names: the system folder, then PATH's absolute folders only.
      {L"probe", {sys + L"\\probe.exe", L"C:\\Tools\\probe.exe", L"D:\\Quoted Dir\\probe.exe", sys + L"\\probe.exe"}},
      {L"C:\\x\\tool.exe", {L"C:\\x\\tool.exe"}},
      {L"\\\\server\\share\\tool.exe", {L"\\\\server\\share\\tool.exe"}},
      {L".\\tool.exe", {}},
      {L"sub\\tool.exe", {}},
      {L"", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(windows_impl::program_candidates(c.program, sys, lookup), c.want) << windows_impl::narrow(c.program);

  // With ProgramW6432 unset and an empty system folder, both of those candidates disappear,
  // leaving only the ProgramFiles one.
  env.erase(L"ProgramW6432");
  EXPECT_EQ(windows_impl::program_candidates(L"nvidia-smi", L"", lookup),
            std::vector<std::wstring>{L"C:\\Program Files (x86)\\NVIDIA Corporation\\NVSMI\\nvidia-smi.exe"});
}

TEST(Process, AToolPastItsDeadlineIsStoppedAndWhatItLeftRunningGoesWithIt) {
  // The child sleeps 60 s against a 1 s deadline, so it must be stopped and reported as a timeout.
  auto hung = windows_impl::run_process(self, {"--halvex-child", "sleep", "60000"}, std::chrono::seconds(1));
  ASSERT_FALSE(hung.has_value());
  EXPECT_NE(hung.error().find("did not finish within 1 s"), std::string::npos) << hung.error();

  // The child exits at once but leaves a process holding its output pipe: the run still ends,
  // with the child's own output and exit code.
  auto left = windows_impl::run_process(self, {"--halvex-child", "leave-sleeper"}, std::chrono::seconds(30));
  ASSERT_TRUE(left.has_value()) << left.error();
  EXPECT_EQ(left->exit_code, 0);
  EXPECT_EQ(left->out, "left one behind");
}

// Runs started from several threads at once must not keep each other's pipes open.
TEST(Process, ConcurrentRunsEndIndependently) {
  std::vector<std::thread> threads;
  std::atomic<int> whole{0};
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      WindowsPlatform p;
      // Four runs of 500, 1000, 1500 and 2000 lines, so they end at different times.
      int lines = 500 * (i + 1);
      auto r = p.run(self, {"--halvex-child", "streams", std::to_string(lines), "0"});
      size_t want = 0;
      // "out" and "err" have the same length, so one sum gives the expected size of both streams.
      for (int k = 0; k < lines; ++k) want += line("out", k).size();
      if (r && r->success() && r->out.size() == want && r->err.size() == want) ++whole;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(whole.load(), 4);
}

}  // namespace
}  // namespace halvex::platform
