// Directory notifier: overlapped ReadDirectoryChangesW on every watched folder, all waited for
// on the notifier's own thread (which also issues every read, so that no read dies with the
// command thread that asked for the watch).
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/host.h"
#include "platform/windows/windows_services.h"

namespace halvex::platform {

using windows_impl::win_message;

namespace {

constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES |
                          FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION |
                          FILE_NOTIFY_CHANGE_SECURITY;

struct Watch {
  fs::path dir;
  HANDLE handle = INVALID_HANDLE_VALUE;
  HANDLE event = nullptr;
  OVERLAPPED ov{};
  std::vector<BYTE> buffer;  // from the allocator: DWORD-aligned, as the read requires
  bool pending = false;

  ~Watch() {
    if (pending) {
      CancelIoEx(handle, &ov);
      DWORD n = 0;
      GetOverlappedResult(handle, &ov, &n, TRUE);  // the buffer must outlive the read
    }
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    if (event) CloseHandle(event);
  }

  // 0, or the error code of a read that could not be started.
  DWORD arm() {
    ResetEvent(event);
    ov = OVERLAPPED{};
    ov.hEvent = event;
    pending = ReadDirectoryChangesW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), FALSE, kFilter, nullptr,
                                    &ov, nullptr);
    return pending ? 0 : GetLastError();
  }
};

FsEventKind kind_of(DWORD action) {
  switch (action) {
    case FILE_ACTION_ADDED: return FsEventKind::Create;
    case FILE_ACTION_REMOVED: return FsEventKind::Remove;
    case FILE_ACTION_MODIFIED:
    case FILE_ACTION_RENAMED_OLD_NAME:
    case FILE_ACTION_RENAMED_NEW_NAME: return FsEventKind::Modify;
    default: return FsEventKind::Other;
  }
}

// The file's long name when the system reported its 8.3 alias ("CONFIG~1.CFG"); the name as
// given when it has no "~" or the file is gone (a removed file cannot be asked any more).
std::wstring long_name(const fs::path& dir, const std::wstring& name) {
  if (name.find(L'~') == std::wstring::npos) return name;
  fs::path full = dir / name;
  DWORD n = GetLongPathNameW(full.c_str(), nullptr, 0);
  if (n == 0) return name;
  std::wstring out(n, L'\0');
  n = GetLongPathNameW(full.c_str(), out.data(), n);
  if (n == 0 || n >= out.size()) return name;
  out.resize(n);
  return fs::path(out).filename().wstring();
}

constexpr const char* kOverflowText = "too many changes at once: some were not reported";

class WinDirNotifier final : public DirNotifier {
 public:
  WinDirNotifier(FsHandler handler, DWORD buffer_bytes) : handler_(std::move(handler)), buffer_bytes_(buffer_bytes) {
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  bool ready() const { return stop_ && wake_; }
  void start() {
    thread_ = std::thread([this] { run(); });
  }

  ~WinDirNotifier() override {
    if (thread_.joinable()) {
      SetEvent(stop_);
      thread_.join();
    }
    watches_.clear();
    if (stop_) CloseHandle(stop_);
    if (wake_) CloseHandle(wake_);
  }

  Result<void> watch(const fs::path& dir) override {
    auto w = std::make_unique<Watch>();
    w->dir = dir;
    w->buffer.resize(buffer_bytes_);
    w->handle = CreateFileW(dir.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (w->handle == INVALID_HANDLE_VALUE) return fail(win_message(GetLastError()));
    w->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!w->event) return fail(win_message(GetLastError()));

    // The notifier's thread arms the first read and tells us how it went.
    std::unique_lock lock(mutex_);
    if (stopped_) return fail("the notifier has stopped");
    Request req{std::move(w)};
    requests_.push_back(&req);
    SetEvent(wake_);
    done_.wait(lock, [&] { return req.answered; });
    return req.result;
  }

 private:
  struct Request {
    std::unique_ptr<Watch> watch;
    bool answered = false;
    Result<void> result{};
  };

  void run() {
    for (;;) {
      std::vector<HANDLE> handles{stop_, wake_};
      for (auto& w : watches_) handles.push_back(w->event);
      DWORD r = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
      if (r == WAIT_OBJECT_0 || r == WAIT_FAILED) break;
      if (r == WAIT_OBJECT_0 + 1) {
        take_requests();
        continue;
      }
      size_t i = r - WAIT_OBJECT_0 - 2;
      if (i >= watches_.size()) continue;
      deliver(i);
    }
    // Answer anyone still waiting on a watch: the notifier is going away.
    std::lock_guard lock(mutex_);
    stopped_ = true;
    for (auto* req : requests_) {
      req->result = fail("the notifier is stopping");
      req->answered = true;
    }
    requests_.clear();
    done_.notify_all();
  }

  void take_requests() {
    std::lock_guard lock(mutex_);
    for (auto* req : requests_) {
      if (watches_.size() + 2 >= MAXIMUM_WAIT_OBJECTS) {
        req->result = fail("too many watched folders");
      } else if (DWORD e = req->watch->arm()) {
        req->result = fail(win_message(e));
      } else {
        watches_.push_back(std::move(req->watch));
      }
      req->answered = true;
    }
    requests_.clear();
    done_.notify_all();
  }

  void deliver(size_t i) {
    Watch& w = *watches_[i];
    DWORD bytes = 0;
    w.pending = false;
    bool overflow = false;
    if (!GetOverlappedResult(w.handle, &w.ov, &bytes, FALSE)) {
      DWORD e = GetLastError();
      if (e != ERROR_NOTIFY_ENUM_DIR) {
        handler_(FsEvent{win_message(e), FsEventKind::Other, {w.dir}});
        watches_.erase(watches_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
      overflow = true;
    }
    if (overflow || bytes == 0) {
      // More changes than the buffer holds: their names are lost, but the folder is still
      // watched. Said as an error, as the other systems say it; the next read goes on.
      handler_(FsEvent{std::string(kOverflowText), FsEventKind::Other, {w.dir}});
    } else {
      std::vector<BYTE> copy(w.buffer.begin(), w.buffer.begin() + bytes);
      // Read the next batch before handling this one, so that nothing is missed meanwhile.
      DWORD rearm_error = w.arm();
      for (DWORD off = 0; off < bytes;) {
        auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(copy.data() + off);
        std::wstring name(info->FileName, info->FileNameLength / sizeof(WCHAR));
        handler_(FsEvent{std::nullopt, kind_of(info->Action), {w.dir / long_name(w.dir, name)}});
        if (info->NextEntryOffset == 0) break;
        off += info->NextEntryOffset;
      }
      if (rearm_error) drop(i, rearm_error);
      return;
    }
    if (DWORD e = w.arm()) drop(i, e);
  }

  void drop(size_t i, DWORD e) {
    fs::path dir = watches_[i]->dir;
    watches_.erase(watches_.begin() + static_cast<std::ptrdiff_t>(i));
    handler_(FsEvent{win_message(e), FsEventKind::Other, {dir}});
  }

  FsHandler handler_;
  DWORD buffer_bytes_;
  HANDLE stop_ = nullptr;
  HANDLE wake_ = nullptr;
  std::vector<std::unique_ptr<Watch>> watches_;  // the notifier's thread only
  std::mutex mutex_;
  std::condition_variable done_;
  std::deque<Request*> requests_;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace

namespace windows_impl {

std::wstring notified_long_name(const fs::path& dir, const std::wstring& name) { return long_name(dir, name); }

Result<std::unique_ptr<DirNotifier>> make_dir_notifier(FsHandler handler, DWORD buffer_bytes) {
  auto n = std::make_unique<WinDirNotifier>(std::move(handler), buffer_bytes);
  if (!n->ready()) return fail(win_message(GetLastError()));
  n->start();
  return std::unique_ptr<DirNotifier>(std::move(n));
}

}  // namespace windows_impl

Result<std::unique_ptr<DirNotifier>> host_dir_notifier(FsHandler handler) {
  return windows_impl::make_dir_notifier(std::move(handler), 64 * 1024);
}

}  // namespace halvex::platform
