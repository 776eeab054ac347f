// Without Administrator rights the machine-wide tweaks refuse before recording or changing
// anything; the tweaks of the user's own settings still apply.
#include "commands/optimizer/tweaks.h"
#include "common/forwarding_platform.h"
#include "optimizer/optimizer_fixture.h"

namespace halvex::test {
namespace {

// An interface key, placed with the mouse key in the simulated registry, for the tweaks that open
// them.
constexpr const char* kInterface =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{a}";

// Counts what reaches the machine: programs run and keys opened for a change.
class Watching final : public ForwardingPlatform, public platform::KnowsElevation {
 public:
  // Keeps the simulator itself so that `elevated` can be answered from the machine file.
  explicit Watching(platform::SimPlatform& inner) : ForwardingPlatform(inner), sim_(inner) {}
  bool elevated() override { return sim_.elevated(); }
  Result<platform::ProcessOutput> run(std::string_view program, const std::vector<std::string>& args) override {
    ++runs;
    return ForwardingPlatform::run(program, args);
  }
  std::expected<std::unique_ptr<platform::RegKey>, platform::OsError> reg_open(platform::Hive hive,
                                                                               std::string_view path,
                                                                               platform::RegAccess access) override {
    // Only read-only opens go uncounted; any other access counts as a change.
    if (access != platform::RegAccess::Read) ++write_opens;
    return ForwardingPlatform::reg_open(hive, path, access);
  }
  std::expected<std::unique_ptr<platform::RegKey>, platform::OsError> reg_create(platform::Hive hive,
                                                                                 std::string_view path) override {
    // Creating a key always counts as a change.
    ++write_opens;
    return ForwardingPlatform::reg_create(hive, path);
  }
  int runs = 0;
  int write_opens = 0;

 private:
  platform::SimPlatform& sim_;
};

Json machine(const TempDir& appdata, bool elevated) {
  // One canned answer with output `ok` for each of `powercfg`, `sc` and `nvidia-smi`.
  Json ok = Json::array({program_answer(nullptr, "ok\n")});
  Json m = optimizer_machine(
      appdata, {{kInterface, Json::object()}, {"HKEY_CURRENT_USER\\Control Panel\\Mouse", Json::object()}},
      {{"powercfg", ok}, {"sc", ok}, {"nvidia-smi", ok}});
  // Read by `SimPlatform::from_json`. When absent, the machine counts as elevated, as the last
  // test shows.
  m["elevated"] = elevated;
  return m;
}

// Each command gets fresh app data and its own wrapper. It is dispatched directly rather than
// through `SimRig`, so `Watching` sees every program run and registry open.
TEST(OptimizerElevation, MachineWideTweaksRefuseBeforeAnyRecordOrChange) {
  const std::pair<const char*, const char*> kGated[] = {
      {"disable_mpo", "Disable MPO"},
      {"disable_hags", "Disable HAGS"},
      {"set_timer_resolution", "Timer Resolution"},
      {"set_nvidia_performance_mode", "NVIDIA Maximum Performance Mode"},
      {"disable_nagle_algorithm", "Disable Nagle Algorithm"},
      {"disable_superfetch", "Disable SysMain (Superfetch)"},
      {"disable_cpu_parking", "Disable CPU Core Parking"},
      {"set_high_performance_power_plan", "High Performance Power Plan"},
  };
  for (auto [command, name] : kGated) {
    SCOPED_TRACE(command);
    TempDir appdata;
    auto simulated = sim(machine(appdata, false));
    Watching watching(*simulated);
    NullEmitter emitter;
    Context ctx(watching, emitter);
    auto r = dispatch(command_registry(), ctx, command, Json::object());
    ASSERT_TRUE(r) << r.error();
    // The refusal is a normal result carrying the tweak's display name, not an error.
    EXPECT_EQ(*r, (Json{{"name", name}, {"success", false}, {"message", optimizer::kRequiresAdministrator}}));
    EXPECT_TRUE(backup_files(appdata).empty());
    EXPECT_EQ(watching.runs, 0);
    EXPECT_EQ(watching.write_opens, 0);
  }
}

// `apply_all_optimizations` returns ten results in order: the six machine-wide ones refused and
// the four per-user ones applied. `Disable MPO` and `Disable HAGS` are not among the ten.
TEST(OptimizerElevation, ApplyAllStillAppliesTheUsersOwnSettings) {
  TempDir appdata;
  SimRig rig(machine(appdata, false));
  auto r = rig.call("apply_all_optimizations");
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->size(), 10u);
  std::vector<std::string> refused, applied;
  for (auto& t : *r) (t["message"] == optimizer::kRequiresAdministrator ? refused : applied).push_back(t["name"]);
  EXPECT_EQ(refused, (std::vector<std::string>{"High Performance Power Plan", "Disable Nagle Algorithm",
                                               "Disable SysMain (Superfetch)", "Disable CPU Core Parking",
                                               "NVIDIA Maximum Performance Mode", "Timer Resolution"}));
  EXPECT_EQ(applied,
            (std::vector<std::string>{"Disable Xbox Game Bar", "Enable Game Mode",
                                      "Disable Fullscreen Optimizations (CS2)", "Disable Mouse Acceleration"}));
  // Only applied tweaks leave a record: four files.
  EXPECT_EQ(backup_files(appdata).size(), 4u);
  // Game Mode writes `AutoGameModeEnabled` 1, and mouse acceleration off writes `MouseSpeed` "0".
  EXPECT_EQ(sim_dword(rig, HKCU, "Software\\Microsoft\\GameBar", "AutoGameModeEnabled"), 1u);
  EXPECT_EQ(sim_text(rig, HKCU, "Control Panel\\Mouse", "MouseSpeed"), "0");

  // With the rights the same machine gets every tweak tried.
  TempDir admin_appdata;
  // Separate app data, so the ten records here are counted apart from the four above.
  SimRig admin(machine(admin_appdata, true));
  auto all = admin.call("apply_all_optimizations");
  ASSERT_TRUE(all) << all.error();
  for (auto& t : *all) EXPECT_NE(t["message"], optimizer::kRequiresAdministrator) << t.dump();
  EXPECT_EQ(backup_files(admin_appdata).size(), 10u);
}

TEST(OptimizerElevation, MachineFileFlagMustBeABoolean) {
  // A non-boolean flag makes the machine file fail to load with this message; an empty machine is
  // elevated.
  auto bad = platform::SimPlatform::from_json(Json{{"elevated", "no"}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "\"elevated\" must be true or false");
  EXPECT_TRUE((*platform::SimPlatform::from_json(Json::object()))->elevated());
}

}  // namespace
}  // namespace halvex::test
