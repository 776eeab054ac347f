// Undo records: their file text and name, the listing, and the rollback.
#include "commands/optimizer/backup.h"
#include "optimizer/optimizer_fixture.h"

namespace halvex::test {
namespace {

using optimizer::OptimizerBackup;

// The exact text `disable_mpo` must write: two-space indentation, keys in this order, and no
// trailing newline. The null value records that `OverlayTestMode` was absent before the change, so
// a rollback removes it.
constexpr const char* kMpoRecord = R"({
  "label": "Disable MPO",
  "created_at_unix": 1700000000,
  "entries": [
    {
      "type": "RegistryDword",
      "hive": "LocalMachine",
      "path": "SOFTWARE\\Microsoft\\Windows\\Dwm",
      "name": "OverlayTestMode",
      "value": null
    }
  ]
})";

TEST(OptimizerRecord, DisableMpoWritesTheDocumentedTextByteForByte) {
  TempDir appdata;
  SimRig rig(optimizer_machine(appdata));
  // The record is written before the change; the change itself sets `OverlayTestMode` to 5.
  auto r = rig.call("disable_mpo");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["success"], true);
  auto files = backup_files(appdata);
  ASSERT_EQ(files.size(), 1u);
  // The name is the record's Unix seconds, an underscore, then the label with its space replaced
  // by an underscore.
  EXPECT_EQ(files[0].filename().string(), "1700000000_Disable_MPO.json");
  EXPECT_EQ(read_text(files[0]), kMpoRecord);
  EXPECT_EQ(sim_dword(rig, HKLM, "SOFTWARE\\Microsoft\\Windows\\Dwm", "OverlayTestMode"), 5u);
}

TEST(OptimizerRecord, EveryEntryKindAndAnEmptyListPrintAsOnDisk) {
  // An empty entry list still prints its key, as `[]` on one line.
  OptimizerBackup empty{"Disable Nagle Algorithm", 7, {}};
  EXPECT_EQ(optimizer::backup_file_text(empty),
            "{\n  \"label\": \"Disable Nagle Algorithm\",\n  \"created_at_unix\": 7,\n  \"entries\": []\n}");

  // One entry of every other kind. The service's absent `start_type` prints as null, and the
  // note's quotes must come out escaped.
  OptimizerBackup all{
      "All",
      9,
      {optimizer::RegistryStringEntry{HKCU, "Control Panel\\Mouse", "MouseSpeed", "1"},
       optimizer::ServiceEntry{"SysMain", std::nullopt, true},
       optimizer::PowerSchemeEntry{"381b4222-f694-41f0-9685-ff5bb260df2e"},
       optimizer::PowerAcValueEntry{"SUB_PROCESSOR", "CPMINCORES", 10}, optimizer::NoteEntry{"keep \"this\""}}};
  // Hives print as `CurrentUser`/`LocalMachine`, and each kind keeps its fields in a fixed order
  // after `type`.
  EXPECT_EQ(optimizer::backup_file_text(all), R"({
  "label": "All",
  "created_at_unix": 9,
  "entries": [
    {
      "type": "RegistryString",
      "hive": "CurrentUser",
      "path": "Control Panel\\Mouse",
      "name": "MouseSpeed",
      "value": "1"
    },
    {
      "type": "Service",
      "name": "SysMain",
      "start_type": null,
      "was_running": true
    },
    {
      "type": "PowerScheme",
      "guid": "381b4222-f694-41f0-9685-ff5bb260df2e"
    },
    {
      "type": "PowerAcValue",
      "subgroup": "SUB_PROCESSOR",
      "setting": "CPMINCORES",
      "value": 10
    },
    {
      "type": "Note",
      "message": "keep \"this\""
    }
  ]
})");
  // Reading gives back the same record; missing nullable keys read as null.
  auto back = OptimizerBackup::from_json(Json::parse(optimizer::backup_file_text(all)));
  // The two records are compared as text, so any field lost or reordered on reading shows up here.
  EXPECT_EQ(optimizer::backup_file_text(back), optimizer::backup_file_text(all));
  // A service entry without `start_type` decodes with it empty rather than failing.
  auto partial = optimizer::entry_from_json(Json{{"type", "Service"}, {"name", "X"}, {"was_running", false}});
  EXPECT_EQ(std::get<optimizer::ServiceEntry>(partial).start_type, std::nullopt);
  // The missing value alone would decode as null, as the `NullDwordNeedsItsKeyButNotItsValue` test
  // relies on, so this throw comes from the unknown `Users` hive.
  EXPECT_THROW(
      optimizer::entry_from_json(Json{{"type", "RegistryDword"}, {"hive", "Users"}, {"path", "a"}, {"name", "b"}}),
      DecodeError);
}

// Any character other than an ASCII letter or digit becomes one underscore. "Режим игры" has ten
// characters, giving ten underscores after the separator. Slashes, backslashes and dots are
// replaced too, so a label never yields path parts.
TEST(OptimizerRecord, FileNamesKeepOnlyAsciiLettersAndDigits) {
  struct Case {
    const char* label;
    const char* name;
  } cases[] = {
      {"Disable SysMain (Superfetch)", "42_Disable_SysMain__Superfetch_.json"},
      {"Disable Fullscreen Optimizations (CS2)", "42_Disable_Fullscreen_Optimizations__CS2_.json"},
      {"Режим игры", "42___________.json"},  // one "_" per character, not per byte
      {"a/b\\..c", "42_a_b___c.json"},
  };
  for (const auto& c : cases) EXPECT_EQ(optimizer::backup_file_name(42, c.label), c.name) << c.label;
}

// Writes a record straight to the backup folder with two-space indentation. `entries` defaults to
// an empty list.
void write_record(const TempDir& appdata, const std::string& file, const std::string& label, uint64_t t,
                  Json entries = Json::array()) {
  write_text(backup_dir(appdata) / file, Json{{"label", label}, {"created_at_unix", t}, {"entries", entries}}.dump(2));
}

// Only `B`, `C` and `A` are valid records; they are listed highest time first. The upper-case
// `.JSON` and `.txt` files, the truncated JSON, the folder and the record with an unknown entry
// type are all passed over.
TEST(OptimizerRecord, ListingTakesNewestReadableLowerCaseJsonFirst) {
  TempDir appdata;
  write_record(appdata, "100_A.json", "A", 100);
  write_record(appdata, "300_B.json", "B", 300);
  write_record(appdata, "200_C.json", "C", 200);
  write_record(appdata, "900_Upper.JSON", "Upper", 900);
  write_record(appdata, "950_Text.txt", "Text", 950);
  write_text(backup_dir(appdata) / "990_Broken.json", "{\"label\": \"Broken\", ");
  fs::create_directories(backup_dir(appdata) / "995_Folder.json");
  write_record(appdata, "980_BadShape.json", "BadShape", 980, Json::array({Json{{"type", "Teleport"}}}));
  SimRig rig(optimizer_machine(appdata));

  std::vector<std::string> seen;
  // Each get shows the current top record, and each restore replays its empty entries and deletes
  // the file. The next get therefore sees the next record, until get returns null.
  for (;;) {
    auto last = rig.call("get_last_optimizer_backup");
    ASSERT_TRUE(last) << last.error();
    if (last->is_null()) break;
    // The name can be rebuilt from time and label here only because these labels are plain
    // letters.
    EXPECT_EQ((*last)["filename"], std::to_string((*last)["created_at_unix"].get<uint64_t>()) + "_" +
                                       (*last)["label"].get<std::string>() + ".json");
    EXPECT_EQ((*last)["path"], (backup_dir(appdata) / (*last)["filename"].get<std::string>()).string());
    seen.push_back((*last)["label"]);
    auto rb = rig.call("restore_last_optimizer_backup");
    ASSERT_TRUE(rb) << rb.error();
    // An empty entry list replays nothing, succeeds, and its file goes.
    EXPECT_EQ(*rb, (Json{{"name", "Optimizer Rollback"},
                         {"success", true},
                         {"message", "Restored previous state for " + seen.back()}}));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"B", "C", "A"}));
  // Skipped files are left on disk; restore removes only the records it replayed.
  EXPECT_TRUE(fs::exists(backup_dir(appdata) / "900_Upper.JSON"));
  EXPECT_TRUE(fs::exists(backup_dir(appdata) / "990_Broken.json"));

  // With no record left, restore still answers normally, reporting `success` false rather than an
  // error.
  auto none = rig.call("restore_last_optimizer_backup");
  EXPECT_EQ(*none,
            (Json{{"name", "Optimizer Rollback"}, {"success", false}, {"message", "No optimizer backup found"}}));
}

// "Key gone" has the higher time, so it is replayed first. Its null DWORD means deleting a value
// under a key that no longer exists, and opening that key fails with os error 2. "Value gone" has
// its key but no value, and deleting the absent value is not an error.
TEST(OptimizerRollback, NullDwordNeedsItsKeyButNotItsValue) {
  TempDir appdata;
  Json gone_key = Json::array({Json{{"type", "RegistryDword"},
                                    {"hive", "LocalMachine"},
                                    {"path", "SOFTWARE\\Gone"},
                                    {"name", "X"},
                                    {"value", nullptr}}});
  Json gone_value = Json::array({Json{{"type", "RegistryDword"},
                                      {"hive", "LocalMachine"},
                                      {"path", "SOFTWARE\\Microsoft\\Windows\\Dwm"},
                                      {"name", "OverlayTestMode"}}});
  write_record(appdata, "20_Key_gone.json", "Key gone", 20, gone_key);
  write_record(appdata, "10_Value_gone.json", "Value gone", 10, gone_value);
  // Puts an empty `Dwm` key into the simulated registry.
  SimRig rig(optimizer_machine(appdata, {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\Dwm", Json::object()}}));

  auto first = rig.call("restore_last_optimizer_backup");
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ((*first)["success"], false);
  EXPECT_EQ((*first)["message"],
            "Rollback partially failed for Key gone: The system cannot find the file specified. (os error 2)");
  // A failed record is kept on disk rather than deleted.
  EXPECT_TRUE(fs::exists(backup_dir(appdata) / "20_Key_gone.json"));
  // The failed record stays on top and is replayed again.
  EXPECT_EQ((*rig.call("get_last_optimizer_backup"))["label"], "Key gone");

  // Only removing the failed file by hand uncovers the older record.
  fs::remove(backup_dir(appdata) / "20_Key_gone.json");
  auto second = rig.call("restore_last_optimizer_backup");
  EXPECT_EQ((*second)["success"], true);
  EXPECT_EQ((*second)["message"], "Restored previous state for Value gone");
  // A record that replays without failure is deleted.
  EXPECT_FALSE(fs::exists(backup_dir(appdata) / "10_Value_gone.json"));
}

// Entries replay from last to first, and every failure is collected. The order is `CPMINCORES`
// ("index refused"), the notes and settings that succeed, then the power scheme ("scheme
// refused"), then the locked DWORD (os error 5). The failures are joined with "; ".
TEST(OptimizerRollback, ReplaysLastFirstAndReportsEveryFailureInOrder) {
  TempDir appdata;
  Json entries = Json::array({
      Json{{"type", "RegistryDword"},
           {"hive", "LocalMachine"},
           {"path", "SOFTWARE\\Locked"},
           {"name", "A"},
           {"value", 7}},
      Json{{"type", "PowerScheme"}, {"guid", "bad-guid"}},
      Json{{"type", "Service"}, {"name", "SysMain"}, {"start_type", "auto"}, {"was_running", true}},
      Json{{"type", "RegistryString"},
           {"hive", "CurrentUser"},
           {"path", "Control Panel\\Mouse"},
           {"name", "MouseSpeed"},
           {"value", "1"}},
      Json{{"type", "PowerAcValue"}, {"subgroup", "SUB_PROCESSOR"}, {"setting", "CPMAXCORES"}, {"value", nullptr}},
      Json{{"type", "PowerAcValue"}, {"subgroup", "SUB_PROCESSOR"}, {"setting", "CPMINCORES"}, {"value", 10}},
      Json{{"type", "Note"}, {"message", "nothing to do"}},
  });
  write_record(appdata, "5_Mixed.json", "Mixed", 5, entries);
  // Each answer lists the expected arguments, the output, exit code 1, and the error text that
  // becomes the failure message.
  Json programs = {{"powercfg",
                    {program_answer({"-setacvalueindex", "SCHEME_CURRENT", "SUB_PROCESSOR", "CPMINCORES", "10"}, "", 1,
                                    "index refused"),
                     program_answer({"/setactive", "bad-guid"}, "", 1, "scheme refused")}}};
  // Marks `SOFTWARE\Locked` as denied, so writing to it gives os error 5.
  SimRig rig(optimizer_machine(appdata, {{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Locked", {{"denied", true}}}}, programs));

  auto r = rig.call("restore_last_optimizer_backup");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["message"],
            "Rollback partially failed for Mixed: index refused; scheme refused; Access is denied. (os error 5)");
  EXPECT_EQ((*r)["success"], false);
  // Steps after a failure still ran; the missing sc is never a failure.
  EXPECT_EQ(sim_text(rig, HKCU, "Control Panel\\Mouse", "MouseSpeed"), "1");
  EXPECT_TRUE(fs::exists(backup_dir(appdata) / "5_Mixed.json"));
}

// With `APPDATA` unset, all three commands fail as errors rather than results, and the DWORD below
// stays absent.
TEST(OptimizerRecord, WithoutAppDataOrHomeNothingIsChanged) {
  TempDir unused;
  Json m = optimizer_machine(unused);
  m["env"]["APPDATA"] = nullptr;
  SimRig rig(m);
  for (const char* c : {"disable_mpo", "get_last_optimizer_backup", "restore_last_optimizer_backup"}) {
    auto r = rig.call(c);
    ASSERT_FALSE(r) << c;
    EXPECT_EQ(r.error(), "Cannot find app data dir: environment variable not found") << c;
  }
  EXPECT_EQ(sim_dword(rig, HKLM, "SOFTWARE\\Microsoft\\Windows\\Dwm", "OverlayTestMode"), std::nullopt);
}

// `APPDATA` points at a file, so the backup folder cannot be made. Each tweak, including
// `apply_all_optimizations` as a whole, errors with an os error and leaves the registry untouched.
TEST(OptimizerRecord, AnUnwritableRecordStopsTheTweakBeforeAnyChange) {
  TempDir tmp;
  write_text(tmp / "appdata", "a file where the folder should be");
  Json m = optimizer_machine(tmp);
  m["env"]["APPDATA"] = (tmp / "appdata").string();
  SimRig rig(m);
  for (const char* c : {"disable_mpo", "disable_game_bar", "apply_all_optimizations"}) {
    auto r = rig.call(c);
    ASSERT_FALSE(r) << c;
    EXPECT_NE(r.error().find("os error"), std::string::npos) << r.error();
  }
  EXPECT_EQ(sim_dword(rig, HKLM, "SOFTWARE\\Microsoft\\Windows\\Dwm", "OverlayTestMode"), std::nullopt);
  EXPECT_EQ(sim_dword(rig, HKCU, "Software\\Microsoft\\GameBar", "AutoGameModeEnabled"), std::nullopt);
}

// A second call in the same second would produce the same file name. The first record is kept, so
// it still holds the pre-change null rather than the 5 that the second call saw.
TEST(OptimizerRecord, TheSameTweakTwiceInOneSecondKeepsTheOriginalState) {
  TempDir appdata;
  SimRig rig(optimizer_machine(appdata));
  ASSERT_TRUE(rig.call("disable_mpo"));
  ASSERT_TRUE(rig.call("disable_mpo"));
  auto files = backup_files(appdata);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(read_text(files[0]), kMpoRecord);  // still the value from before the first call
  auto r = rig.call("restore_last_optimizer_backup");
  EXPECT_EQ((*r)["success"], true);
  EXPECT_EQ(sim_dword(rig, HKLM, "SOFTWARE\\Microsoft\\Windows\\Dwm", "OverlayTestMode"), std::nullopt);

  // A second later the next call gets a record of its own.
  ASSERT_TRUE(rig.call("disable_mpo"));
  // Moving the clock by a full second changes the seconds in the name, giving a second file.
  rig.platform->advance_ms(1000);
  ASSERT_TRUE(rig.call("disable_mpo"));
  EXPECT_EQ(backup_files(appdata).size(), 2u);
}

}  // namespace
}  // namespace halvex::test
