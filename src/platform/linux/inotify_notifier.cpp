// Directory notifier on Linux: inotify, read on a thread of its own.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "lib/files.h"
#include "platform/host.h"

namespace halvex::platform {

namespace {

// Turns a raw errno into the program's OS message text through the generic category.
std::string errno_text(int e) { return os_message(std::error_code(e, std::generic_category())); }

// Entries created, changed (content, attributes), renamed and removed directly inside the folder,
// and the folder itself going away.
constexpr uint32_t kMask = IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                           IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The checks run in this order, so a mask carrying several bits takes the first match.
// IN_MOVE_SELF is in kMask but is tested nowhere here, so it yields Other.
FsEventKind kind_of(uint32_t mask) {
  if (mask & IN_CREATE) return FsEventKind::Create;
  // Both names of a rename count as changed entries, as on Windows.
  if (mask & (IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO)) return FsEventKind::Modify;
  if (mask & (IN_DELETE | IN_DELETE_SELF)) return FsEventKind::Remove;
  if (mask & IN_ACCESS) return FsEventKind::Access;
  return FsEventKind::Other;
}

class InotifyNotifier final : public DirNotifier {
 public:
  // thread_ is declared last, so the mutex, map and descriptors all exist before run() starts on
  // the new thread.
  InotifyNotifier(int ifd, int wake, FsHandler handler) : ifd_(ifd), wake_(wake), handler_(std::move(handler)) {
    thread_ = std::thread([this] { run(); });
  }

  ~InotifyNotifier() override {
    uint64_t one = 1;
    // Waking the eventfd makes poll return on the worker, which then exits. The write is retried
    // only on EINTR.
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {}
    // The worker is joined before the descriptors are closed, so it never polls or reads a closed
    // descriptor.
    thread_.join();
    ::close(ifd_);
    ::close(wake_);
  }

  Result<void> watch(const fs::path& dir) override {
    // inotify returns the same descriptor when the folder is already watched, so the map entry is
    // simply overwritten.
    int wd = ::inotify_add_watch(ifd_, dir.c_str(), kMask);
    if (wd < 0) return fail(errno_text(errno));
    // dirs_ is also read and erased on the worker thread, hence the lock.
    std::lock_guard lock(mutex_);
    dirs_[wd] = dir;
    return {};
  }

 private:
  void run() {
    // Aligned so the records can be cast to inotify_event in place.
    alignas(inotify_event) char buf[64 * 1024];
    pollfd fds[2] = {{ifd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
      int n = ::poll(fds, 2, -1);
      if (n < 0) {
        if (errno == EINTR) continue;
        report_error(errno_text(errno));
        return;
      }
      // A wake ends the thread at once; inotify events still pending are not delivered.
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      ssize_t len = ::read(ifd_, buf, sizeof buf);
      if (len < 0) {
        // EAGAIN is possible because the descriptor is non-blocking even though poll reported it
        // readable.
        if (errno == EINTR || errno == EAGAIN) continue;
        report_error(errno_text(errno));
        return;
      }
      for (ssize_t off = 0; off < len;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
        // Each record is its header plus len bytes of padded name, so off steps to the next
        // record.
        off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        deliver(*ev);
      }
    }
  }

  void deliver(const inotify_event& ev) {
    if (ev.mask & IN_Q_OVERFLOW) {
      report_error("too many changes at once: some were not reported");
      return;
    }
    // The kernel sends IN_IGNORED once a watch ends, for example when the folder is deleted.
    // Dropping the entry keeps a reused descriptor from mapping to the old path.
    if (ev.mask & IN_IGNORED) {
      std::lock_guard lock(mutex_);
      dirs_.erase(ev.wd);
      return;
    }
    fs::path dir;
    {
      std::lock_guard lock(mutex_);
      auto it = dirs_.find(ev.wd);
      // Events for descriptors no longer, or not yet, in the map are dropped.
      if (it == dirs_.end()) return;
      dir = it->second;
    }
    FsEvent e;
    e.kind = kind_of(ev.mask);
    // A zero len means the event concerns the watched folder itself, such as IN_DELETE_SELF.
    e.paths.push_back(ev.len ? dir / fs::path(ev.name) : dir);
    handler_(e);
  }

  // Errors reach the handler as events that carry text and no paths. Like every event, they arrive
  // on the worker thread.
  void report_error(std::string text) {
    FsEvent e;
    e.error = std::move(text);
    handler_(e);
  }

  int ifd_;
  int wake_;
  FsHandler handler_;
  std::mutex mutex_;
  std::unordered_map<int, fs::path> dirs_;
  std::thread thread_;
};

}  // namespace

Result<std::unique_ptr<DirNotifier>> host_dir_notifier(FsHandler handler) {
  int ifd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (ifd < 0) return fail(errno_text(errno));
  int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0) {
    // errno is saved first because close may overwrite it.
    int e = errno;
    ::close(ifd);
    return fail(errno_text(e));
  }
  return std::unique_ptr<DirNotifier>(std::make_unique<InotifyNotifier>(ifd, wake, std::move(handler)));
}

}  // namespace halvex::platform
