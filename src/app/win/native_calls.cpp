/*
 * Handles the shell-level commands of a served application window: picking a folder, and opening
 * an address or file with the system's handler. native_calls dispatches on the command name. Both
 * actions run their COM or shell work on a fresh apartment-threaded thread through on_sta_thread.
 * The folder dialog is owned by a temporary topmost window. Before launching, opening checks the
 * target: only http, https and file addresses or absolute paths pass, and a file whose type
 * Windows marks as dangerous is refused.
 */
#include "app/win/native_calls.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <cctype>
#include <cstdio>
#include <iterator>
#include <thread>

#include "lib/text.h"
#include "platform/windows/windows_services.h"

namespace halvex::window {

namespace {

using platform::windows_impl::narrow;
using platform::windows_impl::widen;
using platform::windows_impl::win_message;

// The shell's dialogs and ShellExecute want a single-threaded apartment of their own: the
// server's connection threads are not one, so each call gets a short-lived thread.
template <class F>
auto on_sta_thread(F f) -> decltype(f()) {
  // The lambda captures by reference; the join below keeps out and f alive until the thread has
  // finished.
  decltype(f()) out = fail("the call did not run");
  std::thread t([&] {
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    out = f();
    // f runs even if COM initialisation fails; CoUninitialize is paired only with an
    // initialisation that succeeded.
    if (SUCCEEDED(init)) CoUninitialize();
  });
  t.join();
  return out;
}

std::string hresult_text(HRESULT hr) {
  // A Win32 error wrapped in an HRESULT gets the system's message text. Any other code is printed
  // as 0x followed by eight uppercase hex digits, which fits the 16-byte buffer.
  if (HRESULT_FACILITY(hr) == FACILITY_WIN32) return win_message(HRESULT_CODE(hr));
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(hr));
  return buf;
}

// The page that asks is the browser's foreground window, and Windows keeps a background process
// from stealing the foreground: a hidden topmost owner keeps the dialog above the browser.
struct DialogOwner {
  // A zero-sized popup centred horizontally and a third of the way down the screen. If creation
  // fails, hwnd stays null and the dialog is shown without an owner.
  HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"STATIC", L"Halvex", WS_POPUP,
                              GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 3, 0, 0, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  DialogOwner() {
    if (hwnd) SetForegroundWindow(hwnd);
  }
  ~DialogOwner() {
    if (hwnd) DestroyWindow(hwnd);
  }
};

Result<Json> pick_folder(const std::string& title) {
  return on_sta_thread([&]() -> Result<Json> {
    DialogOwner owner;
    IFileOpenDialog* dialog = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog));
    if (FAILED(hr)) return fail("cannot open the folder dialog: " + hresult_text(hr));
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(widen(title).c_str());
    hr = dialog->Show(owner.hwnd);
    // Cancelling gives JSON null. If GetResult or GetDisplayName fails, out also stays null, so
    // the caller cannot tell that case from a cancel.
    Result<Json> out = Json(nullptr);
    if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
      out = Json(nullptr);
    } else if (FAILED(hr)) {
      out = fail("the folder dialog failed: " + hresult_text(hr));
    } else {
      IShellItem* item = nullptr;
      PWSTR path = nullptr;
      if (SUCCEEDED(dialog->GetResult(&item)) && SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)))
        out = Json(narrow(path));
      // This runs whether or not a path was obtained; CoTaskMemFree accepts null.
      CoTaskMemFree(path);
      if (item) item->Release();
    }
    dialog->Release();
    return out;
  });
}

}  // namespace

std::string address_scheme(std::string_view target) {
  size_t colon = target.find(':');
  // One letter before the colon is a drive ("C:\…"), not a scheme.
  if (colon == std::string_view::npos || colon < 2) return {};
  std::string scheme;
  for (char c : target.substr(0, colon)) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return {};
    scheme += c;
  }
  // A scheme must start with a letter, so "1x:..." yields an empty scheme. Lowercasing makes
  // "HTTP" compare equal to "http".
  return std::isalpha(static_cast<unsigned char>(scheme[0])) ? text::lower_ascii(scheme) : std::string();
}

Result<void> open_with_system(std::string_view target) {
  std::string scheme = address_scheme(target);
  std::wstring wide = widen(target);
  // An empty scheme covers plain paths and also text whose prefix is not a valid scheme; both must
  // be absolute paths.
  if (scheme.empty()) {
    // A plain path: only a full one, so nothing is resolved against our current folder.
    if (PathIsRelativeW(wide.c_str())) return fail("only http, https and file addresses can be opened");
  } else if (scheme == "file") {
    wchar_t path[32768];
    DWORD n = static_cast<DWORD>(std::size(path));
    // n goes in as the buffer's capacity in characters and comes back as the converted length.
    if (FAILED(PathCreateFromUrlW(wide.c_str(), path, &n, 0))) return fail("not a valid file address");
    wide = path;
  } else if (scheme != "http" && scheme != "https") {
    return fail("only http, https and file addresses can be opened");
  }
  // Opening a program or script "with the system" would run it.
  if (scheme != "http" && scheme != "https") {
    // Paths and file addresses must exist; a missing target fails with the system's message before
    // anything is launched. Directories are never refused by their extension.
    DWORD attrs = GetFileAttributesW(wide.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) return fail(win_message(GetLastError()));
    if (!(attrs & FILE_ATTRIBUTE_DIRECTORY) && AssocIsDangerous(PathFindExtensionW(wide.c_str())))
      return fail("files of this type are not opened: they would run as programs");
  }
  return on_sta_thread([&]() -> Result<void> {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOASYNC makes the call finish before this short-lived thread ends. FLAG_NO_UI keeps errors
    // out of dialog boxes, so they come back as the returned message.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = wide.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return fail(win_message(GetLastError()));
    return {};
  });
}

Result<Json> native_calls(const std::string& command, const Json& args) {
  if (command == "__pick_folder") {
    std::string title = "Select a folder";
    // A missing or non-string title falls back to the default.
    if (auto t = args.find("title"); t != args.end() && t->is_string()) title = t->get<std::string>();
    return pick_folder(title);
  }
  if (command == "__open_external") {
    auto url = args.find("url");
    if (url == args.end() || !url->is_string()) return fail("command __open_external missing required key url");
    auto opened = open_with_system(url->get<std::string>());
    if (!opened) return fail(opened.error());
    // Success answers JSON null; a failure carries open_with_system's text.
    return Json(nullptr);
  }
  return fail("Command " + command + " not found");
}

}  // namespace halvex::window
