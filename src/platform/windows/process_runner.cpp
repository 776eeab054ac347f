// Child processes: started without a console window, both output pipes drained at once (a pipe
// fills after a few kilobytes and would stall a child that writes to the other one).
#include <mutex>
#include <thread>

#include "platform/host.h"
#include "platform/windows/windows_services.h"

namespace halvex::platform {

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

// Inheritable handles exist only inside this lock, so a child started at the same moment by
// another thread cannot inherit (and hold open) this child's pipe ends.
std::mutex spawn_mutex;

}  // namespace

Result<ProcessOutput> host_run(std::string_view program, const std::vector<std::string>& args) {
  std::wstring cmdline = quote_argument(widen(program));
  for (const auto& a : args) cmdline += L" " + quote_argument(widen(a));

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
    DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | (have_list ? EXTENDED_STARTUPINFO_PRESENT : 0);
    // No application name: the system searches for the bare program name (adding ".exe") itself.
    BOOL ok =
        CreateProcessW(nullptr, cmdline.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &si.StartupInfo, &pi);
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

  ProcessOutput result;
  std::thread err_reader([&] { drain(err_read.h, result.err); });
  drain(out_read.h, result.out);
  err_reader.join();

  WaitForSingleObject(process.h, INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(process.h, &code)) result.exit_code = static_cast<int32_t>(code);
  return result;
}

}  // namespace halvex::platform
