// The window on Windows: serve mode on a loopback port, shown as an application window of the
// installed Chromium-based browser. Halvex ends when that browser ends, or when the session ends.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/desktop.h"
#include "app/serve.h"
#include "app/win/browser_choice.h"
#include "app/win/native_calls.h"
#include "app/win/session_window.h"
#include "platform/windows/windows_services.h"

namespace halvex {

namespace {

using platform::windows_impl::narrow;
using platform::windows_impl::quote_argument;
using platform::windows_impl::widen;

std::optional<std::string> host_env(std::string_view name) {
  std::wstring w = widen(name);
  DWORD n = GetEnvironmentVariableW(w.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  n = GetEnvironmentVariableW(w.c_str(), value.data(), n);
  value.resize(n);
  return narrow(value);
}

std::optional<std::string> app_path(bool machine, std::string_view exe) {
  std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + widen(exe);
  // Installers register in either view of the machine's hive.
  const DWORD views[2] = {RRF_SUBKEY_WOW6464KEY, RRF_SUBKEY_WOW6432KEY};
  for (int i = 0; i < (machine ? 2 : 1); ++i) {
    // REG_EXPAND_SZ values come back expanded, as REG_SZ.
    DWORD flags = RRF_RT_REG_SZ | (machine ? views[i] : 0);
    HKEY root = machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    DWORD bytes = 0;
    if (RegGetValueW(root, key.c_str(), nullptr, flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS || bytes < 2)
      continue;
    std::wstring value(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(root, key.c_str(), nullptr, flags, nullptr, value.data(), &bytes) != ERROR_SUCCESS) continue;
    value.resize(wcsnlen(value.c_str(), value.size()));
    return narrow(value);
  }
  return std::nullopt;
}

bool is_file(const std::string& path) {
  DWORD a = GetFileAttributesW(widen(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The roaming application-data folder, as the commands find it.
std::filesystem::path data_folder() {
  if (auto appdata = host_env("APPDATA"); appdata && !appdata->empty()) return std::filesystem::path(widen(*appdata));
  PWSTR known = nullptr;
  std::filesystem::path out;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known))) out = known;
  CoTaskMemFree(known);
  return out;
}

// How the window session ends, whoever ends it: the browser closing, Ctrl+C, the console
// closing, the user's session ending. Each path runs end() to completion before the process may
// be torn down (after a console-close or end-of-session handler returns, Windows ends us).
struct Session {
  ServeServer* server = nullptr;
  HANDLE job = nullptr;   // the browser and its helpers
  HANDLE stop = nullptr;  // set once end() has run
  std::once_flag once;

  void end() {
    std::call_once(once, [this] {
      if (job) close_browser(job);
      server->stop();
      SetEvent(stop);
    });
  }

  // Asks the browser to close its windows, so that it shuts its profile down as after a normal
  // close (no "restore pages" prompt next time); whatever is left when the wait is over ends with
  // the job.
  static void close_browser(HANDLE job) {
    struct {
      JOBOBJECT_BASIC_PROCESS_ID_LIST list;
      ULONG_PTR more[63];
    } ids{};
    ids.list.NumberOfAssignedProcesses = 64;
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr)) return;
    if (ids.list.NumberOfProcessIdsInList == 0) return;
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
          auto* l = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(lp);
          DWORD pid = 0;
          GetWindowThreadProcessId(hwnd, &pid);
          for (DWORD i = 0; i < l->NumberOfProcessIdsInList; ++i)
            if (l->ProcessIdList[i] == pid && IsWindowVisible(hwnd)) PostMessageW(hwnd, WM_CLOSE, 0, 0);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&ids.list));
    for (int i = 0; i < 20; ++i) {
      JOBOBJECT_BASIC_ACCOUNTING_INFORMATION acct{};
      if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &acct, sizeof acct, nullptr) ||
          acct.ActiveProcesses == 0)
        return;
      Sleep(100);
    }
    TerminateJobObject(job, 0);
  }
};

Session* g_session = nullptr;

BOOL WINAPI on_console_event(DWORD) {
  if (g_session) g_session->end();
  return TRUE;
}

// Waits for any of the handles, pumping the thread's messages meanwhile; returns its index.
DWORD wait_pumping(const std::vector<HANDLE>& handles) {
  for (;;) {
    DWORD r =
        MsgWaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE, QS_ALLINPUT);
    if (r < WAIT_OBJECT_0 + handles.size()) return r - WAIT_OBJECT_0;
    if (r != WAIT_OBJECT_0 + handles.size()) return r;  // failed
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

void log_line(const std::string& text) { std::cerr << "halvex: " << text << std::endl; }

void message_box(const std::wstring& text, UINT icon) {
  MessageBoxW(nullptr, text.c_str(), L"Halvex", MB_OK | icon | MB_SETFOREGROUND);
}

// The browser ends the window session; with the profile folder already open in a running
// browser, a second start would hand the address to that browser and return at once.
constexpr wchar_t kInstanceName[] = L"Local\\Halvex.window";

}  // namespace

int run_desktop(platform::Platform& p, int, char**) {
  HANDLE instance = CreateMutexW(nullptr, FALSE, kInstanceName);
  if (instance && GetLastError() == ERROR_ALREADY_EXISTS) {
    log_line("another Halvex window is already open");
    message_box(L"Halvex is already open.", MB_ICONINFORMATION);
    CloseHandle(instance);
    return 0;
  }

  ServeServer server(p);
  server.set_native_calls(window::native_calls);
  auto bound = server.bind(0);
  if (!bound) {
    log_line(bound.error());
    message_box(L"Halvex cannot start: " + widen(bound.error()), MB_ICONERROR);
    return 1;
  }
  Session session;
  session.server = &server;
  session.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_session = &session;
  SetConsoleCtrlHandler(on_console_event, TRUE);
  window::SessionWatch session_watch([&session] { session.end(); });
  std::thread runner([&] { server.run(); });

  // The page learns from the address that the browser's own frame has the window buttons.
  std::string url = server.url() + "&shell=window";
  std::string plain_url = "http://127.0.0.1:" + std::to_string(*bound) + "/";

  window::BrowserLookups look{app_path, host_env, is_file};
  auto browser = window::find_browser(look);
  int status = 0;
  if (browser) {
    auto profile = data_folder() / L"Korvane" / L"window";
    std::error_code ec;
    std::filesystem::create_directories(profile, ec);
    std::wstring exe = widen(browser->path);
    std::wstring cmdline = quote_argument(exe);
    for (const auto& a : window::browser_arguments(url, narrow(profile.wstring())))
      cmdline += L" " + quote_argument(widen(a));

    // The browser lives in a job that ends it (and its helpers) when Halvex goes, however it goes.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job) SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(exe.c_str(), cmdline.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si,
                       &pi)) {
      if (job && AssignProcessToJobObject(job, pi.hProcess)) session.job = job;
      ResumeThread(pi.hThread);
      CloseHandle(pi.hThread);
      log_line("showing " + plain_url + " in " + browser->name + " (" + browser->path + ")");
      wait_pumping({pi.hProcess, session.stop});
      CloseHandle(pi.hProcess);
    } else {
      std::string why = platform::windows_impl::win_message(GetLastError());
      log_line("cannot start " + browser->path + ": " + why);
      message_box(L"Halvex cannot start " + widen(browser->path) + L":\n" + widen(why), MB_ICONERROR);
      status = 1;
    }
    session.end();
    runner.join();
    g_session = nullptr;
    if (job) CloseHandle(job);
  } else {
    // No application window to be had: the default browser shows the page, and Halvex serves it
    // until this message is closed (a GUI program has no console to stop it from).
    auto opened = window::open_with_system(url);
    log_line("no Microsoft Edge, Google Chrome, Brave or Chromium found; " +
             std::string(opened ? "opened " + plain_url + " in the default browser"
                                : "could not open the default browser (" + opened.error() + ")") +
             "; serving until the message box is closed");
    std::wstring text = L"Halvex found no Microsoft Edge, Google Chrome, Brave or Chromium to open its window in.\n\n" +
                        std::wstring(opened ? L"The interface opened in your default browser instead."
                                            : L"Open this address in a browser:\n" + widen(url)) +
                        L"\n\nHalvex keeps running until you close this message.";
    // Owns copies: after a session end the box outlives this function until the process goes.
    std::thread box([text, stop = session.stop] {
      message_box(text, MB_ICONINFORMATION);
      SetEvent(stop);
    });
    wait_pumping({session.stop});
    session.end();
    runner.join();
    g_session = nullptr;
    // A session end leaves the box open; the process ends with it.
    if (box.joinable()) box.detach();
  }
  CloseHandle(instance);
  return status;
}

}  // namespace halvex
