#include "lib/files.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "lib/context.h"
#include "platform/platform.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace halvex {

namespace {
std::mutex hook_mutex;
std::function<bool(const fs::path&)> interrupt_hook;

fs::path temp_beside(const fs::path& target) {
  static std::atomic<uint64_t> counter{0};
  std::random_device rd;
  // Built on the native name: converting a Windows name to narrow text can fail.
  fs::path name = target.filename();
  name += ".tmp-" + std::to_string(rd()) + "-" + std::to_string(counter++);
  return target.parent_path() / name;
}

std::string errno_text(int e) { return os_message(std::error_code(e, std::generic_category())); }
}  // namespace

void set_atomic_write_interrupt_for_tests(std::function<bool(const fs::path&)> hook) {
  std::lock_guard lock(hook_mutex);
  interrupt_hook = std::move(hook);
}

std::string os_message(const std::error_code& ec) {
  std::string m = ec.message();
  return m + " (os error " + std::to_string(ec.value()) + ")";
}

Result<void> write_file_atomic(const fs::path& target, std::string_view bytes) {
  fs::path tmp = temp_beside(target);
#ifdef _WIN32
  HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return fail(os_message(std::error_code(static_cast<int>(GetLastError()), std::system_category())));
  size_t off = 0;
  while (off < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - off, 1u << 30));
    DWORD wrote = 0;
    if (!WriteFile(h, bytes.data() + off, chunk, &wrote, nullptr)) {
      auto e = GetLastError();
      CloseHandle(h);
      DeleteFileW(tmp.c_str());
      return fail(os_message(std::error_code(static_cast<int>(e), std::system_category())));
    }
    off += wrote;
  }
  if (!FlushFileBuffers(h)) {
    auto e = GetLastError();
    CloseHandle(h);
    DeleteFileW(tmp.c_str());
    return fail(os_message(std::error_code(static_cast<int>(e), std::system_category())));
  }
  CloseHandle(h);
#else
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail(errno_text(errno));
  // Keep the old file's permission bits where there is one.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail(errno_text(e));
    }
    off += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(errno_text(e));
  }
  ::close(fd);
#endif
  {
    std::lock_guard lock(hook_mutex);
    if (interrupt_hook && !interrupt_hook(tmp)) return fail("write interrupted");
  }
#ifdef _WIN32
  if (!MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    auto e = GetLastError();
    DeleteFileW(tmp.c_str());
    return fail(os_message(std::error_code(static_cast<int>(e), std::system_category())));
  }
#else
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return fail(errno_text(e));
  }
  // Make the rename itself durable.
  int dfd =
      ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
#endif
  return {};
}

Result<std::string> read_file(const fs::path& p) {
  // A folder opens as a stream on some systems and then reports a nonsense size.
  std::error_code dir_ec;
  if (fs::is_directory(p, dir_ec)) return fail(errno_text(EISDIR));
  std::ifstream in(p, std::ios::binary);
  if (!in) return fail(errno_text(errno ? errno : ENOENT));
  std::string data;
  in.seekg(0, std::ios::end);
  auto size = in.tellg();
  if (size > 0) {
    in.seekg(0);
    // No zero-fill of a buffer about to be overwritten: the files read can be tens of megabytes.
    data.resize_and_overwrite(static_cast<size_t>(size), [&](char* buf, size_t n) {
      in.read(buf, static_cast<std::streamsize>(n));
      return static_cast<size_t>(in.gcount());
    });
  } else {
    in.seekg(0);
    std::ostringstream ss;
    ss << in.rdbuf();
    data = ss.str();
  }
  if (in.bad()) return fail(errno_text(errno ? errno : EIO));
  return data;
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
