#pragma once
// autoexec.cfg: writing it with a dated backup of the file it replaces, listing and restoring backups.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/context.h"
#include "lib/json.h"
#include "lib/result.h"

namespace halvex::cs2 {

namespace fs = std::filesystem;

struct AutoexecBackup {
  std::string filename;
  std::string path;
  uint64_t size_bytes = 0;
  std::string created_at;  // whole seconds since 1970, or "unknown"
  std::string preview;     // the file's first lines, shown before it replaces the current one
  Json to_json() const;
};

// APPDATA (or HOME) / Korvane / backups; not created here.
Result<fs::path> backups_dir(Context& ctx);

Result<std::string> write_autoexec(Context& ctx, const std::string& cfg_path, const std::vector<std::string>& lines);
Result<std::vector<AutoexecBackup>> list_backups(Context& ctx);
Result<void> restore_backup(Context& ctx, const std::string& backup_path, const std::string& cfg_path);

}  // namespace halvex::cs2
