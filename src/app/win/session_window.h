#pragma once
// Ending with the Windows session: only top-level windows receive WM_QUERYENDSESSION and
// WM_ENDSESSION, so a program without a visible window keeps a hidden one to hear them.
#include <windows.h>

#include <functional>
#include <thread>

namespace halvex::window {

// A hidden top-level window on a thread of its own, which pumps its messages. on_end runs on that
// thread when the session ends, and the message is answered only once it has returned: Windows
// may end the process as soon as it has the answer.
class SessionWatch {
 public:
  explicit SessionWatch(std::function<void()> on_end);
  ~SessionWatch();
  SessionWatch(const SessionWatch&) = delete;
  SessionWatch& operator=(const SessionWatch&) = delete;
  // Null when the window could not be made (the session end then goes unheard).
  HWND window() const { return hwnd_; }

 private:
  std::function<void()> on_end_;
  HWND hwnd_ = nullptr;
  std::thread thread_;
};

}  // namespace halvex::window
