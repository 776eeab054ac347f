// Plays the end of the Windows session for the serve test: asks every Halvex session window
// whether the session may end, then tells it that it does, as Windows does at log-off.
#include <windows.h>

#include <cstdio>

int main() {
  HWND hwnd = FindWindowW(L"HalvexSession", nullptr);
  if (!hwnd) {
    std::puts("no Halvex session window");
    return 2;
  }
  DWORD_PTR may_end = 0;
  if (!SendMessageTimeoutW(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &may_end)) {
    std::puts("WM_QUERYENDSESSION unanswered");
    return 1;
  }
  if (!may_end) {
    std::puts("the session end was refused");
    return 1;
  }
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutW(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 15000, &ignored)) {
    std::puts("WM_ENDSESSION unanswered");
    return 1;
  }
  std::puts("session ended");
  return 0;
}
