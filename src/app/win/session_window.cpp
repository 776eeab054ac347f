/*
 * Keeps a hidden top-level window on its own thread so that the session-end messages reach on_end.
 * The constructor blocks until that thread has made the window, so hwnd_ is settled when it
 * returns; the destructor posts WM_CLOSE, whose DestroyWindow and PostQuitMessage end the thread's
 * message pump before the join.
 */
#include "app/win/session_window.h"

#include <future>

namespace halvex::window {

namespace {

constexpr wchar_t kClassName[] = L"HalvexSession";

LRESULT CALLBACK session_window(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Answering TRUE lets the session end go ahead.
  if (msg == WM_QUERYENDSESSION) return TRUE;
  if (msg == WM_ENDSESSION) {
    auto* on_end = reinterpret_cast<std::function<void()>*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (wp && on_end && *on_end) (*on_end)();
    return 0;
  }
  if (msg == WM_CLOSE) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

SessionWatch::SessionWatch(std::function<void()> on_end) : on_end_(std::move(on_end)) {
  std::promise<HWND> made;
  auto ready = made.get_future();
  // made is captured by reference; the ready.get() below waits for set_value, so made is still
  // alive when the thread uses it.
  thread_ = std::thread([this, &made] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = session_window;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);  // fails harmlessly when already registered
    HWND hwnd =
        CreateWindowExW(0, kClassName, L"Halvex", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
    if (hwnd) SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&on_end_));
    made.set_value(hwnd);
    if (!hwnd) return;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  });
  hwnd_ = ready.get();
}

SessionWatch::~SessionWatch() {
  if (hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  if (thread_.joinable()) thread_.join();
}

}  // namespace halvex::window
