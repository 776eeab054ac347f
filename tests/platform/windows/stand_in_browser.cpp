// A stand-in for a Chromium-based browser in the window tests: it records the arguments it was
// started with, loads the page and runs one command through the address it was given, the way
// the interface would, writes what it saw to %HALVEX_STAND_IN_REPORT% and exits. With
// %HALVEX_STAND_IN_STAY% set it then stays, as a browser does, until it is ended.
#include <windows.h>
#include <winhttp.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string narrow(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

struct Answer {
  DWORD status = 0;
  std::string body;
};

Answer request(int port, const wchar_t* method, const std::wstring& path, const std::wstring& headers,
               const std::string& body) {
  Answer a;
  HINTERNET session = WinHttpOpen(L"stand-in", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
  HINTERNET connection = session ? WinHttpConnect(session, L"127.0.0.1", static_cast<INTERNET_PORT>(port), 0) : nullptr;
  HINTERNET req =
      connection ? WinHttpOpenRequest(connection, method, path.c_str(), nullptr, nullptr, nullptr, 0) : nullptr;
  if (req &&
      WinHttpSendRequest(req, headers.empty() ? nullptr : headers.c_str(), static_cast<DWORD>(-1L),
                         const_cast<char*>(body.data()), static_cast<DWORD>(body.size()),
                         static_cast<DWORD>(body.size()), 0) &&
      WinHttpReceiveResponse(req, nullptr)) {
    DWORD size = sizeof a.status;
    WinHttpQueryHeaders(req, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &a.status, &size, nullptr);
    char buf[8192];
    DWORD n = 0;
    while (WinHttpReadData(req, buf, sizeof buf, &n) && n > 0) a.body.append(buf, n);
  }
  if (req) WinHttpCloseHandle(req);
  if (connection) WinHttpCloseHandle(connection);
  if (session) WinHttpCloseHandle(session);
  return a;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wchar_t report_path[MAX_PATH];
  if (!GetEnvironmentVariableW(L"HALVEX_STAND_IN_REPORT", report_path, MAX_PATH)) return 3;
  std::ofstream report(report_path, std::ios::binary);
  std::wstring url;
  for (int i = 1; i < argc; ++i) {
    std::wstring a = argv[i];
    report << "arg " << narrow(a) << "\n";
    if (a.rfind(L"--app=", 0) == 0) url = a.substr(6);
  }
  // http://127.0.0.1:PORT/#token=TOKEN&…
  const std::wstring prefix = L"http://127.0.0.1:";
  if (url.rfind(prefix, 0) != 0) return 4;
  int port = _wtoi(url.c_str() + prefix.size());
  size_t t = url.find(L"#token=");
  if (t == std::wstring::npos) return 5;
  std::wstring token = url.substr(t + 7, url.find(L'&', t) - t - 7);

  Answer page = request(port, L"GET", L"/", L"", "");
  report << "page " << page.status << " "
         << (page.body.find("<title>Halvex</title>") != std::string::npos ? "title" : "no-title") << "\n";
  Answer call = request(port, L"POST", L"/ipc/detect_cs2",
                        L"Authorization: Bearer " + token + L"\r\nContent-Type: application/json", "{}");
  report << "command " << call.status << " " << call.body << "\n";
  report.flush();
  if (!GetEnvironmentVariableW(L"HALVEX_STAND_IN_STAY", nullptr, 0)) return 0;

  // A headless Wine has no desktop to open a window on: the stand-in just stays, and Halvex must
  // end it through its job when the session ends.
  report << "staying\n";
  report.flush();
  Sleep(INFINITE);
  return 0;
}
