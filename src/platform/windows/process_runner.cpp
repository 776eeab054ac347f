// Child processes: started by full path without a console window, both output pipes drained at
// once (a pipe fills after a few kilobytes and would stall a child that writes to the other one),
// inside a job so that neither a hung tool nor something it left running keeps a command waiting.
#include <cwctype>
#include <mutex>
#include <thread>

#include "platform/host.h"
#include "platform/windows/windows_services.h"

namespace halvex::platform {

using windows_impl::narrow;
using windows_impl::quote_argument;
using windows_impl::widen;
using windows_impl::win_message;

namespace {

struct Handle {
  HANDLE h = nullptr;
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  void reset() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
};

void drain(HANDLE pipe, std::string& sink) {
  char buf[65536];
  DWORD n = 0;
  while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0) sink.append(buf, n);
}

// A hung driver can stall nvidia-smi, and a stuck service manager sc or powercfg; PowerShell's
// own start can take seconds on a slow disk.
constexpr std::chrono::seconds kToolDeadline{60};

std::wstring joined(std::wstring_view dir, std::wstring_view rest) {
  std::wstring out(dir);
  if (!out.empty() && out.back() != L'\\' && out.back() != L'/') out += L'\\';
  return out + std::wstring(rest);
}

bool is_file(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Inheritable handles exist only inside this lock, so a child started at the same moment by
// another thread cannot inherit (and hold open) this child's pipe ends.
std::mutex spawn_mutex;

}  // namespace

namespace windows_impl {

bool is_absolute(std::wstring_view p) {
  return (p.size() >= 3 && std::iswalpha(p[0]) && p[1] == L':' && (p[2] == L'\\' || p[2] == L'/')) ||
         p.starts_with(L"\\\\");
}

std::optional<std::wstring> host_env(const wchar_t* name) {
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), n));
  return value;
}

std::wstring system_dir() {
  wchar_t buf[MAX_PATH];
  UINT n = GetSystemDirectoryW(buf, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(buf, n) : std::wstring();
}

std::vector<std::wstring> program_candidates(std::wstring_view program, std::wstring_view system_dir,
                                             const std::function<std::optional<std::wstring>(const wchar_t*)>& env) {
  if (program.empty()) return {};
  if (program.find_first_of(L"\\/:") != std::wstring_view::npos) {
    if (is_absolute(program)) return {std::wstring(program)};
    return {};
  }
  std::wstring file(program);
  if (file.find(L'.') == std::wstring::npos) file += L".exe";
  std::wstring lower;
  for (wchar_t c : file) lower += static_cast<wchar_t>(std::towlower(c));

  std::vector<std::wstring> out;
  auto add_in = [&](const std::optional<std::wstring>& dir, std::wstring_view rest) {
    if (dir && is_absolute(*dir)) out.push_back(joined(*dir, rest));
  };
  std::optional<std::wstring> sys = system_dir.empty() ? std::nullopt : std::optional(std::wstring(system_dir));
  if (lower == L"nvidia-smi.exe") {
    // Drivers since 2019 put it in the system folder; older ones in Program Files\NVIDIA Corporation.
    add_in(sys, file);
    add_in(env(L"ProgramW6432"), L"NVIDIA Corporation\\NVSMI\\" + file);
    add_in(env(L"ProgramFiles"), L"NVIDIA Corporation\\NVSMI\\" + file);
    return out;
  }
  if (lower == L"powershell.exe") {
    add_in(sys, L"WindowsPowerShell\\v1.0\\" + file);
    return out;
  }
  add_in(sys, file);
  static const std::wstring_view kSystemTools[] = {L"powercfg.exe", L"sc.exe", L"where.exe"};
  for (auto tool : kSystemTools)
    if (lower == tool) return out;
  if (auto path = env(L"PATH")) {
    std::wstring_view rest = *path;
    while (!rest.empty()) {
      size_t semi = rest.find(L';');
      std::wstring dir(rest.substr(0, semi));
      rest = semi == std::wstring_view::npos ? std::wstring_view() : rest.substr(semi + 1);
      if (dir.size() >= 2 && dir.front() == L'"' && dir.back() == L'"') dir = dir.substr(1, dir.size() - 2);
      add_in(dir, file);  // relative entries ("." among them) are skipped
    }
  }
  return out;
}

Result<ProcessOutput> run_process(std::string_view program, const std::vector<std::string>& args,
                                  std::chrono::milliseconds deadline) {
  std::wstring exe;
  for (auto& candidate : program_candidates(widen(program), system_dir(), host_env))
    if (is_file(candidate)) {
      exe = candidate;
      break;
    }
  if (exe.empty()) return fail(win_message(ERROR_FILE_NOT_FOUND));
  std::wstring cmdline = quote_argument(exe);
  for (const auto& a : args) cmdline += L" " + quote_argument(widen(a));

  Handle job;
  job.h = CreateJobObjectW(nullptr, nullptr);
  if (job.h) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &limits, sizeof limits)) job.reset();
  }

  Handle out_read, out_write, err_read, err_write, null_in;
  PROCESS_INFORMATION pi{};
  {
    std::lock_guard lock(spawn_mutex);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&out_read.h, &out_write.h, &inherit, 0) || !CreatePipe(&err_read.h, &err_write.h, &inherit, 0))
      return fail(win_message(GetLastError()));
    SetHandleInformation(out_read.h, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read.h, HANDLE_FLAG_INHERIT, 0);
    null_in.h =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    if (null_in.h == INVALID_HANDLE_VALUE) return fail(win_message(GetLastError()));

    // Pass exactly these three handles to the child.
    HANDLE inherited[3] = {null_in.h, out_write.h, err_write.h};
    SIZE_T attr_size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attr_size);
    std::vector<char> attr_buf(attr_size);
    auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attr_buf.data());
    bool have_list = InitializeProcThreadAttributeList(attrs, 1, 0, &attr_size) &&
                     UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited,
                                               nullptr, nullptr);

    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = null_in.h;
    si.StartupInfo.hStdOutput = out_write.h;
    si.StartupInfo.hStdError = err_write.h;
    si.lpAttributeList = have_list ? attrs : nullptr;
    // Suspended until it is in the job, so that nothing it starts can escape the job.
    DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED |
                  (have_list ? EXTENDED_STARTUPINFO_PRESENT : 0);
    BOOL ok = CreateProcessW(exe.c_str(), cmdline.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                             &si.StartupInfo, &pi);
    DWORD err = ok ? 0 : GetLastError();
    if (have_list) DeleteProcThreadAttributeList(attrs);
    // The child holds its own copies; ours must go so that the pipes end when the child does.
    out_write.reset();
    err_write.reset();
    null_in.reset();
    if (!ok) return fail(win_message(err));
  }
  Handle process, thread;
  process.h = pi.hProcess;
  thread.h = pi.hThread;
  if (job.h && !AssignProcessToJobObject(job.h, process.h)) job.reset();
  ResumeThread(thread.h);

  ProcessOutput result;
  std::thread out_reader([&] { drain(out_read.h, result.out); });
  std::thread err_reader([&] { drain(err_read.h, result.err); });
  bool finished = WaitForSingleObject(process.h, static_cast<DWORD>(deadline.count())) == WAIT_OBJECT_0;
  // Past the deadline the tool goes; once it has exited, whatever it started and left holding our
  // pipes goes too, so that the readers see the end of both streams.
  if (job.h) TerminateJobObject(job.h, 1);
  else if (!finished) TerminateProcess(process.h, 1);
  out_reader.join();
  err_reader.join();
  if (!finished) {
    WaitForSingleObject(process.h, 5000);
    return fail(narrow(exe) + " did not finish within " + std::to_string(deadline.count() / 1000) +
                " s and was stopped");
  }
  DWORD code = 0;
  if (GetExitCodeProcess(process.h, &code)) result.exit_code = static_cast<int32_t>(code);
  return result;
}

}  // namespace windows_impl

Result<ProcessOutput> host_run(std::string_view program, const std::vector<std::string>& args) {
  return windows_impl::run_process(program, args, kToolDeadline);
}

}  // namespace halvex::platform
