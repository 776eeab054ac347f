#pragma once
// File helpers shared by every command that reads or writes the game's, Steam's or our own files:
// bounded reads of regular files only, atomic replacement, serialised edits, path text, the
// program's own data folder.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace halvex {

namespace fs = std::filesystem;
class Context;

// What a reader takes in at most: far above any real file of its kind, low enough that a wrong
// path (a device, a huge file) cannot exhaust memory.
inline constexpr uint64_t kMaxConfigFileBytes = 64ull << 20;
inline constexpr uint64_t kMaxLocalConfigBytes = 512ull << 20;

// What a read saw of a file: enough to tell later whether someone replaced or changed it, and to
// give its copies the same access.
struct FileStamp {
  bool exists = false;
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  uint64_t id = 0;    // inode number where the system has one
  uint32_t mode = 0;  // permission bits (POSIX)
  bool same_file_state(const FileStamp& o) const {
    return exists == o.exists && (!exists || (size == o.size && mtime_ns == o.mtime_ns && id == o.id));
  }
};

struct FileRead {
  std::string bytes;
  FileStamp stamp;
};

// Reads a whole regular file: opened without blocking (a pipe cannot stall the call), its type
// checked on the open handle, at most `max_bytes`. Every failure is an error: "{path} is not a
// regular file", "{path} is larger than N MiB", or the operating system's message.
Result<FileRead> read_file_stamped(const fs::path& p, uint64_t max_bytes = kMaxConfigFileBytes);
Result<std::string> read_file(const fs::path& p, uint64_t max_bytes = kMaxConfigFileBytes);

// The stamp of what is at `p` now (exists = false when nothing is).
FileStamp stamp_of(const fs::path& p);

// The text of an edit that lost a race with another program twice.
inline constexpr std::string_view kChangedMeanwhile =
    "the file was changed by another program while it was being edited";

struct WriteOptions {
  // Permission bits of the new file when none exists yet (a backup takes its original's).
  std::optional<uint32_t> mode;
  // Replace only while the file is still the one read; otherwise fail with kChangedMeanwhile.
  std::optional<FileStamp> expect;
};

// Writes `bytes` to a temporary file beside `target`, flushes it to disk and renames it over
// `target`: a crash leaves the old file or the new one, never a truncated one. The replacement
// keeps the old file's permission bits. A symbolic link is resolved: the file it points to is
// replaced (the link stays) when that is a regular file. Refused: a target that is not a regular
// file, a link to one that is not, a read-only file. Stale temporary files of our own in the folder
// are removed first. Error: a clear text, or the operating system's message for the failed step.
Result<void> write_file_atomic(const fs::path& target, std::string_view bytes, const WriteOptions& opt = {});
// The same with the content given as pieces written one after another, so that a large file's
// unchanged parts need not be copied into one new buffer first.
Result<void> write_file_atomic_pieces(const fs::path& target, std::span<const std::string_view> pieces,
                                      const WriteOptions& opt = {});

// The edit of one file: reads it (nullopt when it does not exist), lets `make` build the new
// content (it may make backups on the way; its error is the answer as it is) and replaces the file.
// Our own edits of one file run one at a time. When another program changed the file between the
// read and the replacement, the edit runs once more on the new content, then gives up. Write
// failures are answered as `write_prefix` followed by the reason.
using EditMaker = std::function<Result<std::string>(Result<std::optional<FileRead>> current)>;
Result<void> edit_file(const fs::path& target, uint64_t max_bytes, std::string_view write_prefix,
                       const EditMaker& make);
// The same with the new content as pieces: each may point into the bytes read or into `scratch`,
// both of which live until the write is done.
using PiecesMaker = std::function<Result<std::vector<std::string_view>>(Result<std::optional<FileRead>>& current,
                                                                        std::string& scratch)>;
Result<void> edit_file_pieces(const fs::path& target, uint64_t max_bytes, std::string_view write_prefix,
                              const PiecesMaker& make);

// Test hook: called after the temporary file is complete and before the rename; returning false
// abandons the write there, as a crash would.
void set_atomic_write_interrupt_for_tests(std::function<bool(const fs::path& tmp)> hook);

// Removes our own temporary files in `dir` left by a write that never finished: those of a
// process that is gone, and any older than a few minutes. Others' files are never touched.
void remove_stale_temp_files(const fs::path& dir);
// Whether a file name is one of our temporary files.
bool is_own_temp_name(std::string_view name);

// The text every command that writes answers for an empty or relative folder argument.
std::string folder_argument_error(std::string_view given);
// A folder argument of a command that writes: a full path. An empty or relative one would land in
// the process's working folder.
Result<fs::path> folder_argument(std::string_view given);

// A path as UTF-8 text, invalid sequences replaced by U+FFFD.
std::string path_text(const fs::path& p);
// A path from UTF-8 text (also on Windows, where narrow paths would use the ANSI code page).
fs::path path_from_utf8(std::string_view utf8);
// Appends one code point as UTF-8.
void append_utf8(std::string& out, char32_t cp);
// Replaces invalid UTF-8 sequences by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Creation (birth) time in whole seconds since 1970; none when the file system does not keep it
// or it lies before 1970.
std::optional<uint64_t> file_created_secs(const fs::path& p);

// The text of an OS error from a std::error_code, as the commands pass it on ("{e}").
std::string os_message(const std::error_code& ec);

// The name of the program's own data folder. Installs before this one already keep their
// backups, sessions and undo records under it, so it stays as it is.
inline constexpr const char* kDataFolderName = "Korvane";

// The program's own folder: APPDATA (or HOME when unset) / kDataFolderName / sub. Not created here.
// Error: the failed HOME lookup's text ("environment variable not found").
Result<fs::path> own_data_dir(Context& ctx, std::string_view sub);

}  // namespace halvex
