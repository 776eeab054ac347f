#pragma once
// Undo records of the optimizer: every tweak stores the prior state of what it changes before it
// changes anything; the folder of records works as a stack that the rollback pops.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lib/context.h"
#include "lib/json.h"
#include "lib/result.h"
#include "platform/platform.h"

namespace halvex::optimizer {

namespace fs = std::filesystem;
using platform::Hive;

// What every tweak and the rollback answer.
struct TweakResult {
  std::string name;
  bool success = false;
  std::string message;
  Json to_json() const;
};

struct RegistryDwordEntry {
  Hive hive = Hive::CurrentUser;
  std::string path;
  std::string name;
  std::optional<uint32_t> value;
};
struct RegistryStringEntry {
  Hive hive = Hive::CurrentUser;
  std::string path;
  std::string name;
  std::optional<std::string> value;
};
struct ServiceEntry {
  std::string name;
  std::optional<std::string> start_type;  // "disabled", "auto", "demand", "boot", "system"
  bool was_running = false;
};
struct PowerSchemeEntry {
  std::optional<std::string> guid;
};
struct PowerAcValueEntry {
  std::string subgroup;
  std::string setting;
  std::optional<uint32_t> value;
};
struct NoteEntry {
  std::string message;
};

using OptimizerBackupEntry =
    std::variant<RegistryDwordEntry, RegistryStringEntry, ServiceEntry, PowerSchemeEntry, PowerAcValueEntry, NoteEntry>;

Json entry_to_json(const OptimizerBackupEntry& e);
OptimizerBackupEntry entry_from_json(const Json& j);  // throws DecodeError

struct OptimizerBackup {
  std::string label;
  uint64_t created_at_unix = 0;
  std::vector<OptimizerBackupEntry> entries;
  Json to_json() const;
  static OptimizerBackup from_json(const Json& j);
};

struct OptimizerBackupInfo {
  std::string filename;
  std::string path;
  std::string label;
  uint64_t created_at_unix = 0;
  Json to_json() const;
};

// The file text of a record: two-space indented JSON, exactly as users find it on disk.
std::string backup_file_text(const OptimizerBackup& b);
// "{created_at_unix}_{label}.json" with every character but ASCII letters and digits as "_".
std::string backup_file_name(uint64_t created_at_unix, std::string_view label);

// The folder of records; error "Cannot find app data dir: {reason}".
Result<fs::path> optimizer_backup_dir(Context& ctx);

// Writes a record of the given entries; answers the written path or the error text.
Result<fs::path> write_optimizer_backup(Context& ctx, std::string_view label,
                                        std::vector<OptimizerBackupEntry> entries);

struct ListedBackup {
  fs::path path;
  OptimizerBackup backup;
};
// Readable records, newest first; records of the same second keep the directory's order.
Result<std::vector<ListedBackup>> list_optimizer_backups(Context& ctx);

// null when there is no record.
Result<std::optional<OptimizerBackupInfo>> get_last_optimizer_backup(Context& ctx);
Result<TweakResult> restore_last_optimizer_backup(Context& ctx);

}  // namespace halvex::optimizer
