// Tweaks that work through the registry. Each first stores the values it is about to change.
#include <span>

#include "lib/text.h"
#include "lib/vdf.h"
#include "commands/optimizer/machine.h"
#include "commands/optimizer/tweaks.h"
#include "platform/optional_services.h"

namespace halvex::optimizer {

namespace {

using platform::RegAccess;

// One DWORD to set. The string_view fields refer to the constexpr strings in the tables below.
struct DwordWrite {
  Hive hive;
  std::string_view path;
  std::string_view name;
  uint32_t value;
};

// A tweak that sets DWORD values and reports whether every write took.
struct ValueWriter {
  std::string_view display_name;
  // Views one of the constexpr DwordWrite arrays; the writes are backed up and performed in array
  // order.
  std::span<const DwordWrite> writes;
  std::string_view on_success;
  std::string_view on_failure;  // "{error}" stands for the first failed write's message
};

constexpr DwordWrite kMpoWrites[] = {{Hive::LocalMachine, keys::kDwm, "OverlayTestMode", 5}};
constexpr DwordWrite kHagsWrites[] = {{Hive::LocalMachine, keys::kGraphicsDrivers, "HwSchMode", 1}};
constexpr DwordWrite kTimerWrites[] = {{Hive::LocalMachine, keys::kKernel, "GlobalTimerResolutionRequests", 1}};
constexpr DwordWrite kSteamRecordingWrites[] = {{Hive::CurrentUser, keys::kGameRecording, "CurrentRecordingMode", 3}};
constexpr DwordWrite kGameModeWrites[] = {{Hive::CurrentUser, keys::kGameBar, "AutoGameModeEnabled", 1}};
// AutoGameModeEnabled is set to 0 here and to 1 by kGameModeWrites, so when both tweaks run, the
// one applied last decides.
constexpr DwordWrite kGameBarWrites[] = {
    {Hive::CurrentUser, keys::kGameBar, "AutoGameModeEnabled", 0},
    {Hive::CurrentUser, keys::kGameBar, "AllowAutoGameMode", 0},
    {Hive::CurrentUser, keys::kGameConfigStore, "GameDVR_Enabled", 0},
};

// kDisableMpo, kDisableHags and kTimerResolution write under LocalMachine and therefore go through
// the administrator check; the three CurrentUser writers skip it.
constexpr ValueWriter kDisableMpo{"Disable MPO", kMpoWrites,
                                  "OverlayTestMode=5 установлен. Перезагрузите ПК для применения.",
                                  "Ошибка (нужны права администратора): {error}"};
constexpr ValueWriter kDisableHags{"Disable HAGS", kHagsWrites,
                                   "Hardware Accelerated GPU Scheduling disabled. Restart required.",
                                   "Failed (need admin): {error}"};
constexpr ValueWriter kTimerResolution{
    "Timer Resolution", kTimerWrites,
    "GlobalTimerResolutionRequests=1 set. Windows scheduler will honor 0.5ms timer requests. Restart required.",
    "Failed (need admin): {error}"};
constexpr ValueWriter kDisableSteamRecording{"Disable Steam Recording", kSteamRecordingWrites,
                                             "Steam Game Recording отключён. Перезапустите Steam.",
                                             "Не удалось записать реестр: {error}"};
constexpr ValueWriter kEnableGameMode{"Enable Game Mode", kGameModeWrites,
                                      "Game Mode enabled — Windows will prioritize game CPU scheduling",
                                      "Failed: {error}"};
// This failure text has no "{error}", so with_error returns it unchanged.
constexpr ValueWriter kDisableGameBar{"Disable Xbox Game Bar", kGameBarWrites,
                                      "Game Bar and GameDVR disabled. Restart required.",
                                      "Partial failure — try running as Administrator"};

// Replaces only the first "{error}" (7 characters); a template without it is returned as is.
std::string with_error(std::string_view tmpl, std::string_view error) {
  std::string out(tmpl);
  if (auto at = out.find("{error}"); at != std::string::npos) out.replace(at, 7, error);
  return out;
}

// A single LocalMachine write is enough to make the whole writer need elevation.
bool needs_administrator(const ValueWriter& w) {
  for (const auto& v : w.writes)
    if (v.hive == Hive::LocalMachine) return true;
  return false;
}

Result<TweakResult> run_value_writer(Context& ctx, const ValueWriter& w) {
  // The check runs before anything is read or recorded, so a refused tweak leaves no undo record.
  if (needs_administrator(w))
    if (auto refused = refuse_without_administrator(ctx, w.display_name)) return *refused;
  std::vector<OptimizerBackupEntry> entries;
  for (const auto& v : w.writes)
    entries.push_back(
        RegistryDwordEntry{v.hive, std::string(v.path), std::string(v.name), read_dword(ctx, v.hive, v.path, v.name)});
  // If the record cannot be written the tweak stops before any write, which keeps the rule that
  // the prior state is stored first.
  if (auto rec = write_optimizer_backup(ctx, w.display_name, std::move(entries)); !rec) return fail(rec.error());
  std::optional<std::string> first_error;
  // Every write is attempted even after one fails; only the first error's text is reported, and
  // any failure makes the result unsuccessful.
  for (const auto& v : w.writes) {
    auto r = write_dword(ctx, v.hive, v.path, v.name, v.value);
    if (!r && !first_error) first_error = r.error();
  }
  if (first_error) return TweakResult{std::string(w.display_name), false, with_error(w.on_failure, *first_error)};
  return TweakResult{std::string(w.display_name), true, std::string(w.on_success)};
}

}  // namespace

std::optional<TweakResult> refuse_without_administrator(Context& ctx, std::string_view display_name) {
  // A platform without KnowsElevation is never refused; only one that reports it is not elevated
  // gets the kRequiresAdministrator answer.
  auto* rights = dynamic_cast<platform::KnowsElevation*>(&ctx.platform());
  if (!rights || rights->elevated()) return std::nullopt;
  return TweakResult{std::string(display_name), false, std::string(kRequiresAdministrator)};
}

Result<TweakResult> disable_mpo(Context& ctx) { return run_value_writer(ctx, kDisableMpo); }
Result<TweakResult> disable_hags(Context& ctx) { return run_value_writer(ctx, kDisableHags); }
Result<TweakResult> set_timer_resolution(Context& ctx) { return run_value_writer(ctx, kTimerResolution); }
Result<TweakResult> disable_steam_recording(Context& ctx) { return run_value_writer(ctx, kDisableSteamRecording); }
Result<TweakResult> enable_game_mode(Context& ctx) { return run_value_writer(ctx, kEnableGameMode); }
Result<TweakResult> disable_game_bar(Context& ctx) { return run_value_writer(ctx, kDisableGameBar); }

Result<TweakResult> set_nvidia_performance_mode(Context& ctx) {
  constexpr std::string_view kName = "NVIDIA Maximum Performance Mode";
  if (auto refused = refuse_without_administrator(ctx, kName)) return *refused;
  std::vector<OptimizerBackupEntry> entries{
      RegistryDwordEntry{Hive::LocalMachine, std::string(keys::kNvTweak), "PowerMizerEnable",
                         read_dword(ctx, Hive::LocalMachine, keys::kNvTweak, "PowerMizerEnable")},
      NoteEntry{"nvidia-smi runtime changes are not fully reversible from this backup; registry PowerMizerEnable is "
                "restored."},
  };
  // Backed up before either nvidia-smi call or the registry write runs.
  if (auto rec = write_optimizer_backup(ctx, kName, std::move(entries)); !rec) return fail(rec.error());
  bool boost_ok = tool_ok(run_tool(ctx, "nvidia-smi", {"--auto-boost-default=0"}));
  bool persistence_ok = tool_ok(run_tool(ctx, "nvidia-smi", {"-pm", "1"}));
  bool registry_ok = write_dword(ctx, Hive::LocalMachine, keys::kNvTweak, "PowerMizerEnable", 0).has_value();
  // Success when any one of the three steps worked, so, for example, a failed registry write with
  // working nvidia-smi calls still reports success.
  if (boost_ok || persistence_ok || registry_ok)
    return TweakResult{std::string(kName), true,
                       "GPU clocks will not throttle between frames. Eliminates GPU clock ramp-up stutters."};
  return TweakResult{std::string(kName), false, "nvidia-smi not found or failed. Install NVIDIA drivers properly."};
}

Result<TweakResult> disable_nagle_algorithm(Context& ctx) {
  const std::string name = "Disable Nagle Algorithm";
  if (auto refused = refuse_without_administrator(ctx, name)) return *refused;
  auto root = ctx.platform().reg_open(Hive::LocalMachine, keys::kInterfaces, RegAccess::Read);
  // This is a failed TweakResult, not an error, and it comes before any undo record is written.
  if (!root) return TweakResult{name, false, "Cannot open registry: " + root.error().message};
  std::vector<std::string> interfaces;
  // If subkeys fails the list stays empty; an empty record is still written and the loop below
  // patches nothing.
  if (auto subs = (*root)->subkeys()) interfaces = std::move(*subs);

  std::vector<OptimizerBackupEntry> entries;
  for (const auto& sub : interfaces) {
    std::string path = std::string(keys::kInterfaces) + "\\" + sub;
    // Two entries per interface, so 4 interfaces give 8 entries.
    for (const char* value : {"TcpAckFrequency", "TCPNoDelay"})
      entries.push_back(
          RegistryDwordEntry{Hive::LocalMachine, path, value, read_dword(ctx, Hive::LocalMachine, path, value)});
  }
  if (auto rec = write_optimizer_backup(ctx, name, std::move(entries)); !rec) return fail(rec.error());

  int patched = 0, failed = 0;
  for (const auto& sub : interfaces) {
    auto key =
        ctx.platform().reg_open(Hive::LocalMachine, std::string(keys::kInterfaces) + "\\" + sub, RegAccess::Write);
    // An interface gone meanwhile is passed over; one refused (no Administrator rights) was not
    // patched, and must not let the tweak report success.
    if (!key) {
      if (!platform::is_not_found_code(key.error().code)) ++failed;
      continue;
    }
    // Both values are set even when the first fails; the interface counts as patched only when
    // both took.
    bool ack = (*key)->set_dword("TcpAckFrequency", 1).has_value();
    bool no_delay = (*key)->set_dword("TCPNoDelay", 1).has_value();
    (ack && no_delay ? patched : failed) += 1;
  }
  if (patched > 0)
    return TweakResult{name, true, "Patched " + std::to_string(patched) + " network interface(s). Restart required."};
  // For example, 3 interfaces that all vanished leave patched 0 and failed 0, giving success with
  // this message; a single refused interface makes it a failure.
  return TweakResult{name, failed == 0, "No interfaces patched — may need Administrator rights"};
}

Result<TweakResult> disable_mouse_acceleration(Context& ctx) {
  const std::string name = "Disable Mouse Acceleration";
  // These values are written as text "0", so the backup uses RegistryStringEntry.
  static constexpr std::string_view kValues[] = {"MouseSpeed", "MouseThreshold1", "MouseThreshold2"};
  std::vector<OptimizerBackupEntry> entries;
  for (auto v : kValues)
    entries.push_back(RegistryStringEntry{Hive::CurrentUser, std::string(keys::kMouse), std::string(v),
                                          read_text(ctx, Hive::CurrentUser, keys::kMouse, v)});
  if (auto rec = write_optimizer_backup(ctx, name, std::move(entries)); !rec) return fail(rec.error());
  auto key = ctx.platform().reg_open(Hive::CurrentUser, keys::kMouse, RegAccess::Write);
  // The undo record is already written when this open fails.
  if (!key) return fail(key.error().message);
  bool all = true;
  // set_sz is evaluated before && all, so every value is still written after a failure.
  for (auto v : kValues) all = (*key)->set_sz(v, "0").has_value() && all;
  if (all)
    return TweakResult{name, true,
                       "MouseSpeed=0, thresholds disabled. Mouse pointer acceleration removed. Re-login required."};
  return TweakResult{name, false, "Partial failure writing mouse settings."};
}

Result<TweakResult> disable_fullscreen_optimizations(Context& ctx) {
  const std::string name = "Disable Fullscreen Optimizations (CS2)";
  std::vector<std::string> candidates;
  if (auto where = run_tool(ctx, "where", {"cs2.exe"})) {
    auto text = out_text(*where);
    for (auto line : text::split_lines(text))
      if (auto t = text::trim(line); !t.empty()) candidates.emplace_back(t);
  }
  // The two fixed install paths are always added, after any paths from where, whether or not the
  // files exist; a path that appears twice is handled twice.
  candidates.emplace_back(
      "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Counter-Strike Global Offensive\\game\\bin\\win64\\cs2.exe");
  candidates.emplace_back("C:\\Steam\\steamapps\\common\\Counter-Strike Global Offensive\\game\\bin\\win64\\cs2.exe");

  // Read and write access together, because the same handle reads the current data for the backup
  // and then writes the new data.
  auto key = ctx.platform().reg_open(Hive::CurrentUser, keys::kLayers, RegAccess::ReadWrite);
  if (!key) key = ctx.platform().reg_create(Hive::CurrentUser, keys::kLayers);
  if (!key) return fail(key.error().message);

  // Reads through the open key; it is called once for the backup and again just before each write.
  auto current = [&](const std::string& value) -> std::optional<std::string> {
    auto v = (*key)->read(value);
    if (!v) return std::nullopt;
    return platform::reg_text(*v);
  };
  std::vector<OptimizerBackupEntry> entries;
  for (const auto& c : candidates)
    entries.push_back(RegistryStringEntry{Hive::CurrentUser, std::string(keys::kLayers), c, current(c)});
  if (auto rec = write_optimizer_backup(ctx, name, std::move(entries)); !rec) return fail(rec.error());

  int applied = 0;
  for (const auto& c : candidates) {
    std::string data = current(c).value_or("");
    // A path whose data already holds the flag counts as applied without a write, so repeating the
    // tweak does not add the flag twice.
    if (data.find(kDisableMaximizedWindowedMode) != std::string::npos) {
      ++applied;
      continue;
    }
    // Empty data becomes "~ " plus the flag; existing data such as "~ X" becomes "~ X " plus the
    // flag.
    std::string next = data.empty() ? "~ " + std::string(kDisableMaximizedWindowedMode)
                                    : data + " " + std::string(kDisableMaximizedWindowedMode);
    if ((*key)->set_sz(c, next)) ++applied;
  }
  // applied counts successful writes of values named after the paths, so it is above zero whenever
  // the key accepts a write, even for paths whose files do not exist.
  if (applied > 0)
    return TweakResult{
        name, true,
        "Applied to " + std::to_string(applied) + " CS2 executable path(s). Reduces DWM overhead and input latency."};
  return TweakResult{name, false, "Could not find cs2.exe path. Launch CS2 at least once before applying."};
}

}  // namespace halvex::optimizer
