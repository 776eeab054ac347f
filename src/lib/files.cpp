#include "lib/files.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <thread>

#include "lib/context.h"
#include "platform/platform.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace halvex {

namespace {
std::mutex hook_mutex;
std::function<bool(const fs::path&)> interrupt_hook;

// A temporary file that nothing will finish any more is ours to remove after this long, even when
// its writer's process id has been reused.
constexpr auto kStaleTempAge = std::chrono::minutes(5);

std::string errno_text(int e) { return os_message(std::error_code(e, std::generic_category())); }

#ifdef _WIN32
std::string win_error_text(DWORD e) { return os_message(std::error_code(static_cast<int>(e), std::system_category())); }
// A file that cannot be opened for reading answers with the C library's texts, as on every other
// system: a missing file (or folder) is "No such file or directory (os error 2)".
std::string open_error_text(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return errno_text(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return errno_text(EACCES);
    default: return win_error_text(e);
  }
}
// Moves the finished temporary file over the target. Antivirus, the search indexer and cloud-sync
// clients open files for a moment without sharing delete; the move then fails with 5, 32 or 33
// until they let go, so those are retried with growing pauses for about two seconds. A target
// that is (or became) read-only is not waited for. Error: the last system code, or
// kTargetReadOnly.
constexpr DWORD kTargetReadOnly = 0xFFFFFFFF;
std::expected<void, DWORD> replace_with_retries(const fs::path& tmp, const fs::path& target) {
  constexpr auto kBudget = std::chrono::milliseconds(2000);
  const auto start = std::chrono::steady_clock::now();
  auto pause = std::chrono::milliseconds(10);
  for (;;) {
    if (MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    DWORD e = GetLastError();
    if (e == ERROR_ACCESS_DENIED) {
      DWORD attrs = GetFileAttributesW(target.c_str());
      if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY))
        return std::unexpected(kTargetReadOnly);
    }
    bool transient = e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION;
    auto waited = std::chrono::steady_clock::now() - start;
    if (!transient || waited >= kBudget) return std::unexpected(e);
    std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(pause, kBudget - waited));
    pause = std::min(pause * 2, std::chrono::milliseconds(250));
  }
}

uint64_t current_pid() { return GetCurrentProcessId(); }
bool process_alive(uint64_t pid) {
  if (pid == current_pid()) return true;
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  bool alive = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  CloseHandle(h);
  return alive;
}
#else
uint64_t current_pid() { return static_cast<uint64_t>(::getpid()); }
bool process_alive(uint64_t pid) {
  if (pid == 0 || pid > static_cast<uint64_t>(INT32_MAX)) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}
#endif

// "<name>.tmp-p<pid>-<n>": the writer's process id lets a later write tell a dead writer's file
// from one still being written.
fs::path temp_beside(const fs::path& target) {
  static std::atomic<uint64_t> counter{0};
  static const uint64_t salt = std::random_device{}();
  fs::path name = target.filename();  // built on the native name: narrowing can fail on Windows
  name += ".tmp-p" + std::to_string(current_pid()) + "-" + std::to_string((salt << 20) + counter++);
  return target.parent_path() / name;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The process id in one of our temporary names, 0 for the older names without one.
std::optional<uint64_t> temp_owner(std::string_view name) {
  size_t at = name.rfind(".tmp-");
  if (at != std::string_view::npos && at > 0) {
    std::string_view rest = name.substr(at + 5);
    bool with_pid = rest.starts_with('p');
    if (with_pid) rest.remove_prefix(1);
    size_t dash = rest.find('-');
    if (dash != std::string_view::npos && all_digits(rest.substr(0, dash)) && all_digits(rest.substr(dash + 1))) {
      if (!with_pid) return 0;
      if (dash > 9) return std::nullopt;
      return std::stoull(std::string(rest.substr(0, dash)));
    }
  }
  // The backup copies of the launch-options edit.
  if (name.size() > 9 && (name.ends_with(".copy-tmp") || name.ends_with(".link-tmp"))) return 0;
  return std::nullopt;
}

std::mutex edit_locks_mutex;
std::map<fs::path::string_type, std::weak_ptr<std::mutex>> edit_locks;

// One lock per file, shared by every edit of it in this process.
std::shared_ptr<std::mutex> edit_lock(const fs::path& real) {
  std::error_code ec;
  fs::path key = fs::weakly_canonical(real, ec);
  if (ec) key = fs::absolute(real, ec).lexically_normal();
  std::lock_guard lock(edit_locks_mutex);
  std::erase_if(edit_locks, [](const auto& kv) { return kv.second.expired(); });
  auto& slot = edit_locks[key.native()];
  auto m = slot.lock();
  if (!m) slot = m = std::make_shared<std::mutex>();
  return m;
}

// Where a replacement of `target` goes: the target itself, or the regular file a link points to.
Result<fs::path> replacement_target(const fs::path& target, FileStamp& current) {
  std::error_code ec;
  auto lst = fs::symlink_status(target, ec);
  fs::path real = target;
  if (ec || !fs::exists(lst)) {
    current = {};
    return real;
  }
  if (fs::is_symlink(lst)) {
    real = fs::canonical(target, ec);
    if (ec || !fs::is_regular_file(fs::status(real, ec)) || ec)
      return fail(path_text(target) + " is a link to something that is not a regular file");
  } else if (!fs::is_regular_file(lst)) {
    return fail(path_text(target) + " is not a regular file");
  }
  current = stamp_of(real);
  auto perms = fs::status(real, ec).permissions();
  if (!ec && (perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) == fs::perms::none)
    return fail(path_text(target) + ": the file is read-only");
  return real;
}

}  // namespace

void set_atomic_write_interrupt_for_tests(std::function<bool(const fs::path&)> hook) {
  std::lock_guard lock(hook_mutex);
  interrupt_hook = std::move(hook);
}

std::string os_message(const std::error_code& ec) {
  std::string m = ec.message();
  return m + " (os error " + std::to_string(ec.value()) + ")";
}

bool is_own_temp_name(std::string_view name) { return temp_owner(name).has_value(); }

void remove_stale_temp_files(const fs::path& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  if (ec) return;
  const auto now = fs::file_time_type::clock::now();
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    auto owner = temp_owner(path_text(it->path().filename()));
    if (!owner) continue;
    std::error_code fec;
    if (!it->is_regular_file(fec) || fec) continue;
    auto mtime = it->last_write_time(fec);
    bool old = !fec && now - mtime > kStaleTempAge;
    bool orphaned = *owner != 0 && !process_alive(*owner);
    if (old || orphaned) fs::remove(it->path(), fec);
  }
}

std::string folder_argument_error(std::string_view given) {
  return "The folder must be given as a full path, got \"" + std::string(given) + "\"";
}

Result<fs::path> folder_argument(std::string_view given) {
  fs::path p = path_from_utf8(given);
  if (given.empty() || !p.is_absolute()) return fail(folder_argument_error(given));
  return p;
}

FileStamp stamp_of(const fs::path& p) {
  FileStamp s;
#ifdef _WIN32
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &d)) return s;
  s.exists = true;
  s.size = (static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
  s.mtime_ns = static_cast<int64_t>(
      ((static_cast<uint64_t>(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime) * 100);
  s.mode = (d.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
#else
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return s;
  s.exists = true;
  s.size = static_cast<uint64_t>(st.st_size);
  s.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  s.id = static_cast<uint64_t>(st.st_ino);
  s.mode = st.st_mode & 07777;
#endif
  return s;
}

namespace {
std::string too_large_text(const fs::path& p, uint64_t max_bytes) {
  return path_text(p) + " is larger than " + std::to_string(max_bytes >> 20) + " MiB";
}
}  // namespace

#ifndef _WIN32
namespace {
// A large fresh buffer faulted in 4 KiB at a time while read() fills it cost more than the read
// itself (a 20 MB localconfig.vdf: 5,000 faults); huge pages make that a few dozen. Only a hint:
// the kernel may ignore it.
void huge_pages_hint(char* p, size_t n) {
#ifdef MADV_HUGEPAGE
  if (n < (4u << 20)) return;
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  uintptr_t b = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
  uintptr_t e = (reinterpret_cast<uintptr_t>(p) + n) & ~(page - 1);
  if (e > b) ::madvise(reinterpret_cast<void*>(b), e - b, MADV_HUGEPAGE);
#else
  (void)p, (void)n;
#endif
}
}  // namespace
#endif

Result<FileRead> read_file_stamped(const fs::path& p, uint64_t max_bytes) {
  FileRead out;
  try {
#ifdef _WIN32
    std::error_code dir_ec;
    if (fs::is_directory(p, dir_ec)) return fail(errno_text(EISDIR));
    HANDLE h = CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(open_error_text(GetLastError()));
    struct Closer {
      HANDLE h;
      ~Closer() { CloseHandle(h); }
    } closer{h};
    // Pipes, consoles and devices open like files; only a file on a disk is read.
    if (GetFileType(h) != FILE_TYPE_DISK) return fail(path_text(p) + " is not a regular file");
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size)) return fail(win_error_text(GetLastError()));
    if (static_cast<uint64_t>(size.QuadPart) > max_bytes) return fail(too_large_text(p, max_bytes));
    out.bytes.reserve(static_cast<size_t>(size.QuadPart));
    char buf[1 << 16];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) return fail(win_error_text(GetLastError()));
      if (got == 0) break;
      if (out.bytes.size() + got > max_bytes) return fail(too_large_text(p, max_bytes));
      out.bytes.append(buf, got);
    }
    out.stamp = stamp_of(p);
#else
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer.
    int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(errno_text(errno));
    struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(errno_text(errno));
    if (S_ISDIR(st.st_mode)) return fail(errno_text(EISDIR));
    if (!S_ISREG(st.st_mode)) return fail(path_text(p) + " is not a regular file");
    if (static_cast<uint64_t>(st.st_size) > max_bytes) return fail(too_large_text(p, max_bytes));
    // The size is a hint: the file may grow or shrink while it is read, and the cap still holds.
    // Read straight into the string (a large file copied once more through a buffer cost as much
    // as the read itself); whatever follows is read below.
    int read_errno = 0;
    out.bytes.resize_and_overwrite(static_cast<size_t>(st.st_size), [&](char* p, size_t n) {
      huge_pages_hint(p, n);
      size_t got = 0;
      while (got < n) {
        ssize_t r = ::read(fd, p + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) read_errno = errno;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
      }
      return got;
    });
    if (read_errno) return fail(errno_text(read_errno));
    char buf[1 << 16];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail(errno_text(errno));
      }
      if (n == 0) break;
      if (out.bytes.size() + static_cast<size_t>(n) > max_bytes) return fail(too_large_text(p, max_bytes));
      out.bytes.append(buf, static_cast<size_t>(n));
    }
    out.stamp.exists = true;
    out.stamp.size = static_cast<uint64_t>(st.st_size);
    out.stamp.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    out.stamp.id = static_cast<uint64_t>(st.st_ino);
    out.stamp.mode = st.st_mode & 07777;
#endif
  } catch (const std::bad_alloc&) {
    return fail(path_text(p) + ": not enough memory to read the file");
  }
  return out;
}

Result<std::string> read_file(const fs::path& p, uint64_t max_bytes) {
  auto r = read_file_stamped(p, max_bytes);
  if (!r) return fail(r.error());
  return std::move(r->bytes);
}

Result<void> write_file_atomic(const fs::path& target, std::string_view bytes, const WriteOptions& opt) {
  return write_file_atomic_pieces(target, std::span<const std::string_view>(&bytes, 1), opt);
}

Result<void> write_file_atomic_pieces(const fs::path& target, std::span<const std::string_view> pieces,
                                      const WriteOptions& opt) {
  FileStamp current;
  auto where = replacement_target(target, current);
  if (!where) return fail(where.error());
  const fs::path& real = *where;
  if (opt.expect && !opt.expect->same_file_state(current)) return fail(std::string(kChangedMeanwhile));
  remove_stale_temp_files(real.parent_path());
  fs::path tmp = temp_beside(real);
#ifdef _WIN32
  HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fail(win_error_text(GetLastError()));
  for (std::string_view bytes : pieces) {
    size_t off = 0;
    while (off < bytes.size()) {
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - off, 1u << 30));
      DWORD wrote = 0;
      if (!WriteFile(h, bytes.data() + off, chunk, &wrote, nullptr)) {
        auto e = GetLastError();
        CloseHandle(h);
        DeleteFileW(tmp.c_str());
        return fail(win_error_text(e));
      }
      off += wrote;
    }
  }
  if (!FlushFileBuffers(h)) {
    auto e = GetLastError();
    CloseHandle(h);
    DeleteFileW(tmp.c_str());
    return fail(win_error_text(e));
  }
  CloseHandle(h);
#else
  // Created private, then given the old file's bits (or the asked ones): never readable by more
  // people than the file it replaces, not even for a moment.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail(errno_text(errno));
  auto give_up = [&](int e) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(errno_text(e));
  };
  mode_t mode = 0;
  if (opt.mode) {
    mode = static_cast<mode_t>(*opt.mode & 0777);
  } else if (current.exists) {
    mode = static_cast<mode_t>(current.mode & 0777);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0644 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) return give_up(errno);
  if (current.exists && ::geteuid() == 0) {
    // Run as root on a user's file: the file stays the user's.
    struct stat st {};
    if (::stat(real.c_str(), &st) == 0 && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Keeping root as the owner is safe (the mode above already holds); go on.
    }
  }
  for (std::string_view bytes : pieces) {
    size_t off = 0;
    while (off < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
      if (n < 0) {
        if (errno == EINTR) continue;
        return give_up(errno);
      }
      off += static_cast<size_t>(n);
    }
  }
  if (::fsync(fd) != 0) return give_up(errno);
  ::close(fd);
#endif
  auto discard = [&] {
    std::error_code ec;
    fs::remove(tmp, ec);
  };
  {
    std::lock_guard lock(hook_mutex);
    if (interrupt_hook && !interrupt_hook(tmp)) {
      discard();
      return fail("write interrupted");
    }
  }
  // The last look before the rename: a change made by another program since our read is not
  // overwritten.
  if (opt.expect && !opt.expect->same_file_state(stamp_of(real))) {
    discard();
    return fail(std::string(kChangedMeanwhile));
  }
#ifdef _WIN32
  if (auto moved = replace_with_retries(tmp, real); !moved) {
    DeleteFileW(tmp.c_str());
    if (moved.error() == kTargetReadOnly) return fail(path_text(target) + ": the file is read-only");
    return fail(win_error_text(moved.error()));
  }
#else
  if (::rename(tmp.c_str(), real.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return fail(errno_text(e));
  }
  // Make the rename itself durable.
  int dfd = ::open(real.parent_path().empty() ? "." : real.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
#endif
  return {};
}

Result<void> edit_file(const fs::path& target, uint64_t max_bytes, std::string_view write_prefix,
                       const EditMaker& make) {
  return edit_file_pieces(
      target, max_bytes, write_prefix,
      [&](Result<std::optional<FileRead>>& current, std::string& scratch) -> Result<std::vector<std::string_view>> {
        auto bytes = make(std::move(current));
        if (!bytes) return fail(bytes.error());
        scratch = std::move(*bytes);
        return std::vector<std::string_view>{scratch};
      });
}

Result<void> edit_file_pieces(const fs::path& target, uint64_t max_bytes, std::string_view write_prefix,
                              const PiecesMaker& make) {
  FileStamp ignored;
  auto where = replacement_target(target, ignored);
  // The same refusal as the write would give, before anything (a backup) is made.
  if (!where) return fail(std::string(write_prefix) + where.error());
  auto lock_holder = edit_lock(*where);
  std::lock_guard lock(*lock_holder);
  for (int attempt = 0;; ++attempt) {
    std::error_code ec;
    FileStamp expect;
    std::optional<std::string> read_error;
    Result<std::optional<FileRead>> current = std::optional<FileRead>();
    if (fs::exists(fs::symlink_status(*where, ec))) {
      auto r = read_file_stamped(*where, max_bytes);
      if (r) {
        expect = r->stamp;
        current = std::optional<FileRead>(std::move(*r));
      } else {
        read_error = r.error();
        current = fail(r.error());
      }
    }
    std::string scratch;
    auto pieces = make(current, scratch);
    if (!pieces) return fail(pieces.error());
    // Nothing is written after a failed read, whatever the maker made of it.
    if (read_error) return fail(std::string(write_prefix) + *read_error);
    auto w = write_file_atomic_pieces(*where, *pieces, {.mode = std::nullopt, .expect = expect});
    if (w) return {};
    if (w.error() == kChangedMeanwhile && attempt == 0) continue;
    return fail(std::string(write_prefix) + w.error());
  }
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  while (i < s.size()) {
    unsigned char c = b[i];
    size_t len = 0;
    uint32_t min = 0;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, min = 0x10000;
    }
    bool ok = len != 0 && i + len <= s.size();
    uint32_t cp = len ? (c & (0x7F >> len)) : 0;
    for (size_t k = 1; ok && k < len; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out.append("\xEF\xBF\xBD");
      // Skip the maximal invalid prefix of one byte, then continuation bytes of a broken sequence.
      ++i;
      if (len) {
        size_t k = 1;
        while (k < len && i < s.size() && (b[i] & 0xC0) == 0x80) ++i, ++k;
      }
    }
  }
  return out;
}

fs::path path_from_utf8(std::string_view utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string path_text(const fs::path& p) {
#ifdef _WIN32
  // Lone surrogates cannot be converted; replace them unit by unit.
  const std::wstring& w = p.native();
  std::vector<uint8_t> bytes;
  bytes.reserve(w.size() * 2);
  for (wchar_t c : w) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
  }
  return platform::utf16le_to_utf8(bytes.data(), bytes.size());
#else
  return utf8_lossy(p.native());
#endif
}

Result<fs::path> own_data_dir(Context& ctx, std::string_view sub) {
  auto base = ctx.platform().env("APPDATA");
  if (!base) base = ctx.platform().env("HOME");
  if (!base) return fail("environment variable not found");
  return path_from_utf8(*base) / kDataFolderName / fs::path(std::string(sub));
}

// Creation (birth) time in whole seconds since 1970; none when the file system does not keep it
// or it lies before 1970.
std::optional<uint64_t> file_created_secs(const fs::path& p) {
#ifdef _WIN32
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &d)) return std::nullopt;
  uint64_t t = (static_cast<uint64_t>(d.ftCreationTime.dwHighDateTime) << 32) | d.ftCreationTime.dwLowDateTime;
  constexpr uint64_t kEpoch = 116444736000000000ull;  // 1970-01-01 in 100 ns units since 1601
  if (t < kEpoch) return std::nullopt;
  return (t - kEpoch) / 10000000ull;
#else
  struct statx sx {};
  if (::statx(AT_FDCWD, p.c_str(), 0, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME)) return std::nullopt;
  if (sx.stx_btime.tv_sec < 0) return std::nullopt;
  return static_cast<uint64_t>(sx.stx_btime.tv_sec);
#endif
}

}  // namespace halvex
