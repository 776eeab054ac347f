/*
 * Records, as JSON backup files, the state that optimizer tweaks change, and replays the newest
 * file to undo them. A backup holds a label, a creation time in Unix seconds and a list of
 * entries, each a registry value, service, power scheme, power setting or note, told apart by a
 * "type" field. write_optimizer_backup stores one file per call in the app's optimizer-backups
 * folder, and list_optimizer_backups reads them back newest first. restore_last_optimizer_backup
 * replays the newest file's entries in reverse and deletes it only when every step succeeded.
 */
#include "commands/optimizer/backup.h"

#include <algorithm>

#include "commands/optimizer/machine.h"
#include "lib/files.h"

namespace halvex::optimizer {

namespace {

// Any hive other than CurrentUser is written as LocalMachine; hive_from_json reads back exactly
// these two names and throws DecodeError for anything else.
const char* hive_name(Hive h) { return h == Hive::CurrentUser ? "CurrentUser" : "LocalMachine"; }

Hive hive_from_json(const Json& j) {
  auto s = decode<std::string>(j);
  if (s == "CurrentUser") return Hive::CurrentUser;
  if (s == "LocalMachine") return Hive::LocalMachine;
  throw DecodeError("unknown variant `" + s + "`, expected `CurrentUser` or `LocalMachine`");
}

// Merges lambdas into one callable, so std::visit runs the one matching the variant's alternative.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};

}  // namespace

Json TweakResult::to_json() const {
  Json j = Json::object();
  j["name"] = name;
  j["success"] = success;
  j["message"] = message;
  return j;
}

// The type field names the alternative. An absent value is written as null by opt_json, and replay
// reads it as delete for registry entries and as skip for power entries.
Json entry_to_json(const OptimizerBackupEntry& e) {
  Json j = Json::object();
  std::visit(Overload{
                 [&](const RegistryDwordEntry& x) {
                   j["type"] = "RegistryDword";
                   j["hive"] = hive_name(x.hive);
                   j["path"] = x.path;
                   j["name"] = x.name;
                   j["value"] = opt_json(x.value);
                 },
                 [&](const RegistryStringEntry& x) {
                   j["type"] = "RegistryString";
                   j["hive"] = hive_name(x.hive);
                   j["path"] = x.path;
                   j["name"] = x.name;
                   j["value"] = opt_json(x.value);
                 },
                 [&](const ServiceEntry& x) {
                   j["type"] = "Service";
                   j["name"] = x.name;
                   j["start_type"] = opt_json(x.start_type);
                   j["was_running"] = x.was_running;
                 },
                 [&](const PowerSchemeEntry& x) {
                   j["type"] = "PowerScheme";
                   j["guid"] = opt_json(x.guid);
                 },
                 [&](const PowerAcValueEntry& x) {
                   j["type"] = "PowerAcValue";
                   j["subgroup"] = x.subgroup;
                   j["setting"] = x.setting;
                   j["value"] = opt_json(x.value);
                 },
                 [&](const NoteEntry& x) {
                   j["type"] = "Note";
                   j["message"] = x.message;
                 },
             },
             e);
  return j;
}

// Decodes by the type tag. The hive is read only for the two registry variants, so other types
// never need that field; an unknown tag throws DecodeError naming the accepted ones.
OptimizerBackupEntry entry_from_json(const Json& j) {
  expect_object(j, "internally tagged enum OptimizerBackupEntry");
  auto type = field<std::string>(j, "type");
  auto hive = [&] {
    auto it = j.find("hive");
    if (it == j.end()) throw DecodeError("missing field `hive`");
    return hive_from_json(*it);
  };
  if (type == "RegistryDword")
    return RegistryDwordEntry{hive(), field<std::string>(j, "path"), field<std::string>(j, "name"),
                              field<std::optional<uint32_t>>(j, "value")};
  if (type == "RegistryString")
    return RegistryStringEntry{hive(), field<std::string>(j, "path"), field<std::string>(j, "name"),
                               field<std::optional<std::string>>(j, "value")};
  if (type == "Service")
    return ServiceEntry{field<std::string>(j, "name"), field<std::optional<std::string>>(j, "start_type"),
                        field<bool>(j, "was_running")};
  if (type == "PowerScheme") return PowerSchemeEntry{field<std::optional<std::string>>(j, "guid")};
  if (type == "PowerAcValue")
    return PowerAcValueEntry{field<std::string>(j, "subgroup"), field<std::string>(j, "setting"),
                             field<std::optional<uint32_t>>(j, "value")};
  if (type == "Note") return NoteEntry{field<std::string>(j, "message")};
  throw DecodeError("unknown variant `" + type +
                    "`, expected one of `RegistryDword`, `RegistryString`, `Service`, `PowerScheme`, "
                    "`PowerAcValue`, `Note`");
}

Json OptimizerBackup::to_json() const {
  Json j = Json::object();
  j["label"] = label;
  j["created_at_unix"] = created_at_unix;
  Json list = Json::array();
  for (const auto& e : entries) list.push_back(entry_to_json(e));
  j["entries"] = std::move(list);
  return j;
}

// Any entry that fails to decode fails the whole backup, and read_backup then skips the file.
OptimizerBackup OptimizerBackup::from_json(const Json& j) {
  expect_object(j, "struct OptimizerBackup");
  OptimizerBackup b;
  b.label = field<std::string>(j, "label");
  b.created_at_unix = field<uint64_t>(j, "created_at_unix");
  auto it = j.find("entries");
  if (it == j.end()) throw DecodeError("missing field `entries`");
  if (!it->is_array()) throw DecodeError("invalid type: " + describe_json(*it) + ", expected a sequence");
  for (const auto& e : *it) b.entries.push_back(entry_from_json(e));
  return b;
}

Json OptimizerBackupInfo::to_json() const {
  Json j = Json::object();
  j["filename"] = filename;
  j["path"] = path;
  j["label"] = label;
  j["created_at_unix"] = created_at_unix;
  return j;
}

std::string backup_file_text(const OptimizerBackup& b) { return pretty_json(b.to_json()); }

// The name is the creation seconds, an underscore, and the label with each character other than an
// ASCII letter or digit replaced by one underscore. For example, 1000 and "Game Mode" give
// "1000_Game_Mode.json", and "Réseau" gives "1000_R_seau.json".
std::string backup_file_name(uint64_t created_at_unix, std::string_view label) {
  std::string name = std::to_string(created_at_unix) + "_";
  // Byte by byte would turn one non-ASCII character into several "_"; step over whole characters.
  auto text = utf8_lossy(label);
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    name.push_back('_');
    // The lead byte gives the UTF-8 sequence length: below 0x80 one byte, from 0xF0 four, from
    // 0xE0 three, otherwise two.
    size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    i += len;
  }
  return name + ".json";
}

// Fails with the lookup's message, prefixed, when the app data directory cannot be found.
Result<fs::path> optimizer_backup_dir(Context& ctx) {
  auto dir = own_data_dir(ctx, "optimizer-backups");
  if (!dir) return fail("Cannot find app data dir: " + dir.error());
  return *dir;
}

namespace {
// A file that cannot be read, parsed or decoded yields none, so writing and listing treat it as
// absent rather than failing.
std::optional<OptimizerBackup> read_backup(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;  // a folder named *.json is no record
  auto text = read_file(p);
  if (!text) return std::nullopt;
  Json j = Json::parse(*text, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  try {
    return OptimizerBackup::from_json(j);
  } catch (const DecodeError&) {
    return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}
}  // namespace

Result<fs::path> write_optimizer_backup(Context& ctx, std::string_view label,
                                        std::vector<OptimizerBackupEntry> entries) {
  auto dir = optimizer_backup_dir(ctx);
  if (!dir) return fail(dir.error());
  std::error_code ec;
  // The folder is created on first write; a creation error stops before anything is stored.
  fs::create_directories(*dir, ec);
  if (ec) return fail(os_message(ec));
  OptimizerBackup b{std::string(label), ctx.platform().now_secs(), std::move(entries)};
  fs::path target = *dir / backup_file_name(b.created_at_unix, b.label);
  // The same tweak twice within one second gives the same name. The record already there holds
  // the state from before both calls; replacing it would lose that state for good.
  if (read_backup(target)) return target;
  // Written atomically under the final name; a file there that read_backup rejected is replaced.
  auto w = write_file_atomic(target, backup_file_text(b));
  if (!w) return fail(w.error());
  return target;
}

Result<std::vector<ListedBackup>> list_optimizer_backups(Context& ctx) {
  auto dir = optimizer_backup_dir(ctx);
  if (!dir) return fail(dir.error());
  std::vector<ListedBackup> out;
  std::error_code ec;
  // A folder that does not exist yet means no backups, not an error.
  if (!fs::exists(*dir, ec)) return out;
  fs::directory_iterator it(*dir, ec);
  if (ec) return fail(os_message(ec));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    // Compares the native extension text, so only files ending exactly in .json are considered.
    if (p.extension().native() != fs::path(".json").native()) continue;
    if (auto b = read_backup(p)) out.push_back({p, std::move(*b)});
  }
  // An error from advancing the iterator ends the loop and is reported here.
  if (ec) return fail(os_message(ec));
  // Newest first by recorded creation time, not file time; the sort is stable, so equal times keep
  // directory order.
  std::stable_sort(out.begin(), out.end(), [](const ListedBackup& a, const ListedBackup& b) {
    return a.backup.created_at_unix > b.backup.created_at_unix;
  });
  return out;
}

// Reports the newest readable backup's file name, full path, label and time, or none when the
// folder has none.
Result<std::optional<OptimizerBackupInfo>> get_last_optimizer_backup(Context& ctx) {
  auto list = list_optimizer_backups(ctx);
  if (!list) return fail(list.error());
  if (list->empty()) return std::optional<OptimizerBackupInfo>();
  const auto& first = list->front();
  return std::optional<OptimizerBackupInfo>(OptimizerBackupInfo{path_text(first.path.filename()), path_text(first.path),
                                                                first.backup.label, first.backup.created_at_unix});
}

namespace {

constexpr const char* kRollbackName = "Optimizer Rollback";

// A failed start gives the OS message; a non-zero exit gives the tool's error output.
std::optional<std::string> tool_failure(const Result<ProcessOutput>& r) {
  if (!r) return r.error();
  if (!r->success()) return err_text(*r);
  return std::nullopt;
}

// Restoring an absent value means deleting it. A value already missing counts as success, but
// failing to open the key is an error.
void replay_delete(Context& ctx, Hive hive, const std::string& path, const std::string& name,
                   std::vector<std::string>& errors) {
  auto key = ctx.platform().reg_open(hive, path, platform::RegAccess::Write);
  if (!key) {
    errors.push_back(key.error().message);
    return;
  }
  auto d = (*key)->delete_value(name);
  if (!d && !platform::is_not_found_code(d.error().code)) errors.push_back(d.error().message);
}

// Registry writes and power-scheme steps add their failures to errors; service and note entries
// never do.
void replay(Context& ctx, const OptimizerBackupEntry& entry, std::vector<std::string>& errors) {
  std::visit(Overload{
                 [&](const RegistryDwordEntry& e) {
                   if (!e.value) return replay_delete(ctx, e.hive, e.path, e.name, errors);
                   if (auto w = write_dword(ctx, e.hive, e.path, e.name, *e.value); !w) errors.push_back(w.error());
                 },
                 [&](const RegistryStringEntry& e) {
                   if (!e.value) return replay_delete(ctx, e.hive, e.path, e.name, errors);
                   if (auto w = write_text(ctx, e.hive, e.path, e.name, *e.value); !w) errors.push_back(w.error());
                 },
                 [&](const PowerSchemeEntry& e) {
                   // A backup that recorded no active scheme leaves the current one as it is.
                   if (!e.guid) return;
                   if (auto f = tool_failure(run_tool(ctx, "powercfg", {"/setactive", *e.guid}))) errors.push_back(*f);
                 },
                 [&](const PowerAcValueEntry& e) {
                   if (!e.value) return;
                   // Writes the AC value into the current scheme; the -setactive call after it
                   // runs only when this write succeeded, and its outcome is ignored.
                   auto r = run_tool(
                       ctx, "powercfg",
                       {"-setacvalueindex", "SCHEME_CURRENT", e.subgroup, e.setting, std::to_string(*e.value)});
                   if (auto f = tool_failure(r)) {
                     errors.push_back(*f);
                     return;
                   }
                   (void)run_tool(ctx, "powercfg", {"-setactive", "SCHEME_CURRENT"});
                 },
                 [&](const ServiceEntry& e) {
                   // Service steps are best effort: their outcomes never count as failures.
                   if (e.start_type) (void)run_tool(ctx, "sc", {"config", e.name, "start=", *e.start_type});
                   (void)run_tool(ctx, "sc", {e.was_running ? "start" : "stop", e.name});
                 },
                 [&](const NoteEntry&) {},
             },
             entry);
}

}  // namespace

// Restores only the newest backup; older ones stay in the folder.
Result<TweakResult> restore_last_optimizer_backup(Context& ctx) {
  auto list = list_optimizer_backups(ctx);
  if (!list) return fail(list.error());
  if (list->empty()) return TweakResult{kRollbackName, false, "No optimizer backup found"};
  const auto& [path, backup] = list->front();
  std::vector<std::string> errors;
  // Reverse order undoes the most recently recorded change first, so when one value was recorded
  // twice, the earliest recorded state is written last.
  for (auto it = backup.entries.rbegin(); it != backup.entries.rend(); ++it) replay(ctx, *it, errors);
  if (!errors.empty()) {
    std::string joined;
    for (size_t i = 0; i < errors.size(); ++i) joined += (i ? "; " : "") + errors[i];
    // On any failure the file is kept, so the rollback can be run again; all error messages are
    // joined with semicolons.
    return TweakResult{kRollbackName, false, "Rollback partially failed for " + backup.label + ": " + joined};
  }
  std::error_code ec;
  // The backup is removed only after a complete restore; a removal error is ignored and leaves the
  // file as the newest backup.
  fs::remove(path, ec);
  return TweakResult{kRollbackName, true, "Restored previous state for " + backup.label};
}

}  // namespace halvex::optimizer
