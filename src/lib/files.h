#pragma once
// File helpers shared by every command that writes: atomic replacement, path text, the program's
// own data folder.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace halvex {

namespace fs = std::filesystem;
class Context;

// Writes `bytes` to a temporary file beside `target`, flushes it to disk and renames it over
// `target`: a crash leaves the old file or the new one, never a truncated one.
// Error: the operating system's message for the failed step.
Result<void> write_file_atomic(const fs::path& target, std::string_view bytes);

// Test hook: called after the temporary file is complete and before the rename; returning false
// abandons the write there, as a crash would.
void set_atomic_write_interrupt_for_tests(std::function<bool(const fs::path& tmp)> hook);

// Reads a whole file as bytes; error: the operating system's message.
Result<std::string> read_file(const fs::path& p);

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
