#include "commands/cs2/autoexec.h"

#include <algorithm>
#include <fstream>

#include "lib/files.h"
#include "lib/text.h"

namespace halvex::cs2 {

namespace {

bool entry_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

// Copies the autoexec.cfg just read into the backup folder under the current second, before it is
// replaced. Error: the text the command answers (nothing is replaced then).
Result<void> back_up_current(Context& ctx, const FileRead& current) {
  auto backups = backups_dir(ctx);
  if (!backups) return fail(backups.error());
  std::error_code ec;
  fs::create_directories(*backups, ec);
  if (ec) return fail(os_message(ec));
  auto name = "autoexec_" + std::to_string(ctx.platform().now_secs()) + ".cfg";
  // A failed copy does not stop the write; a second write in the same second replaces the copy.
  // The copy is no more readable than the file.
  (void)write_file_atomic(*backups / name, current.bytes, {.mode = current.stamp.mode, .expect = std::nullopt});
  return {};
}

constexpr size_t kPreviewLines = 6;
constexpr size_t kPreviewBytes = 600;

// The first lines of a backup, shown before it replaces the current file.
std::string preview_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string head(kPreviewBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  std::string text = text::decode_for_reading(head).text;
  auto lines = text::split_lines(text);
  std::string out;
  for (size_t i = 0; i < lines.size() && i < kPreviewLines; ++i) {
    if (i) out += '\n';
    out.append(lines[i]);
  }
  return out;
}

}  // namespace

Json AutoexecBackup::to_json() const {
  return Json{{"filename", filename},
              {"path", path},
              {"size_bytes", size_bytes},
              {"created_at", created_at},
              {"preview", preview}};
}

Result<fs::path> backups_dir(Context& ctx) {
  auto d = own_data_dir(ctx, "backups");
  if (!d) return fail("Cannot find app data dir: " + d.error());
  return d;
}

Result<std::string> write_autoexec(Context& ctx, const std::string& cfg_path, const std::vector<std::string>& lines) {
  auto dir = folder_argument(cfg_path);
  if (!dir) return fail(dir.error());
  if (!entry_exists(*dir)) {
    std::error_code ec;
    fs::create_directories(*dir, ec);
    if (ec) return fail("Cannot create cfg dir: " + os_message(ec));
  }
  fs::path f = *dir / "autoexec.cfg";
  size_t total = 0;
  for (const auto& l : lines) total += l.size() + 1;
  std::string text;
  text.reserve(total);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text.push_back('\n');
    text.append(lines[i]);
  }
  auto written = edit_file(f, kMaxConfigFileBytes,
                           "Write failed: ", [&](Result<std::optional<FileRead>> current) -> Result<std::string> {
                             // A file that cannot be read is neither backed up nor replaced.
                             if (!current) return fail("Write failed: " + current.error());
                             if (*current) {
                               if (auto b = back_up_current(ctx, **current); !b) return fail(b.error());
                             }
                             return text;
                           });
  if (!written) return fail(written.error());
  return path_text(f);
}

Result<std::vector<AutoexecBackup>> list_backups(Context& ctx) {
  auto dir = backups_dir(ctx);
  if (!dir) return fail(dir.error());
  std::vector<AutoexecBackup> out;
  if (!entry_exists(*dir)) return out;
  std::error_code ec;
  fs::directory_iterator it(*dir, ec);
  if (ec) return fail("Failed to read backup directory: " + os_message(ec));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& p = it->path();
    if (p.extension() != ".cfg") continue;
    std::error_code mec;
    auto st = fs::status(p, mec);
    if (mec) continue;
    uint64_t size = 0;
    if (fs::is_regular_file(st)) {
      size = fs::file_size(p, mec);
      if (mec) continue;
    }
    auto created = file_created_secs(p);
    out.push_back({path_text(p.filename()), path_text(p), size, created ? std::to_string(*created) : "unknown",
                   fs::is_regular_file(st) ? preview_of(p) : std::string()});
  }
  // Byte order, newest first for the "autoexec_<seconds>" names.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.filename > b.filename; });
  return out;
}

Result<void> restore_backup(Context& ctx, const std::string& backup_path, const std::string& cfg_path) {
  auto dir = folder_argument(cfg_path);
  if (!dir) return fail(dir.error());
  fs::path src = path_from_utf8(backup_path);
  if (!entry_exists(src)) return fail("Backup file not found: " + backup_path);
  // Read first: the copy of the current file may take the backup's own name (same second).
  auto bytes = read_file(src);
  if (!bytes) return fail("Restore failed: " + bytes.error());
  auto restored = edit_file(*dir / "autoexec.cfg", kMaxConfigFileBytes,
                            "Restore failed: ", [&](Result<std::optional<FileRead>> current) -> Result<std::string> {
                              if (!current) return fail("Restore failed: " + current.error());
                              // The file being replaced is kept as a dated backup, as every other
                              // write of it does.
                              if (*current) {
                                if (auto b = back_up_current(ctx, **current); !b) return fail(b.error());
                              }
                              return *bytes;
                            });
  if (!restored) return fail(restored.error());
  return {};
}

}  // namespace halvex::cs2
