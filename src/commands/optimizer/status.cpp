/*
 * Builds a read-only snapshot of which tweaks are in effect, one boolean per tweak, and turns it
 * into a JSON object. get_optimization_status starts from an all-false OptimizationStatus and
 * fills each field in one of two ways: it compares a registry value with one expected number, or
 * it searches the text printed by powercfg, sc or PowerShell. A check whose read or tool run fails
 * leaves its field false. The helpers in the anonymous namespace wrap those two sources, so each
 * check stays a single comparison.
 */
#include "commands/optimizer/status.h"

#include "lib/text.h"
#include "lib/vdf.h"
#include "commands/optimizer/machine.h"
#include "commands/optimizer/tweaks.h"

namespace halvex::optimizer {

// Key names match the field names one for one, so a new field in OptimizationStatus shows up in
// the output only with a matching line here.
Json OptimizationStatus::to_json() const {
  Json j = Json::object();
  j["high_performance_power_plan"] = high_performance_power_plan;
  j["game_bar_disabled"] = game_bar_disabled;
  j["game_mode_enabled"] = game_mode_enabled;
  j["hardware_accelerated_gpu_scheduling"] = hardware_accelerated_gpu_scheduling;
  j["cs2_high_priority"] = cs2_high_priority;
  j["nagle_algorithm_disabled"] = nagle_algorithm_disabled;
  j["superfetch_disabled"] = superfetch_disabled;
  j["cpu_parking_disabled"] = cpu_parking_disabled;
  j["nvidia_performance_mode"] = nvidia_performance_mode;
  j["fullscreen_optimizations_disabled"] = fullscreen_optimizations_disabled;
  j["timer_resolution_optimized"] = timer_resolution_optimized;
  j["mouse_acceleration_disabled"] = mouse_acceleration_disabled;
  j["mpo_disabled"] = mpo_disabled;
  j["steam_recording_disabled"] = steam_recording_disabled;
  return j;
}

namespace {

using platform::RegAccess;

// True only when the value exists and equals want; a missing key, a missing value or a failed read
// all give false, the same as a different number.
bool dword_is(Context& ctx, Hive hive, std::string_view path, std::string_view name, uint32_t want) {
  auto v = read_dword(ctx, hive, path, name);
  return v && *v == want;
}

// Standard output of a tool, or nothing when it cannot start; the exit code is not looked at.
std::optional<std::string> tool_output(Context& ctx, std::string_view program, const std::vector<std::string>& args) {
  auto r = run_tool(ctx, program, args);
  if (!r) return std::nullopt;
  return out_text(*r);
}

bool contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

// Answers true as soon as any subkey under the interfaces key has TcpAckFrequency set to 1,
// building each path from the root key, a backslash and the subkey name. A root that cannot be
// opened or listed counts as no match, so the check reads false rather than failing.
bool any_interface_acks_every_packet(Context& ctx) {
  auto root = ctx.platform().reg_open(Hive::LocalMachine, keys::kInterfaces, RegAccess::Read);
  if (!root) return false;
  auto subs = (*root)->subkeys();
  if (!subs) return false;
  for (const auto& sub : *subs)
    if (dword_is(ctx, Hive::LocalMachine, std::string(keys::kInterfaces) + "\\" + sub, "TcpAckFrequency", 1))
      return true;
  return false;
}

// Only the value name is lower-cased before it is matched, while kDisableMaximizedWindowedMode
// must appear in the value's text exactly as spelled. Values whose text cannot be read are
// skipped.
bool cs2_layer_flag_set(Context& ctx) {
  auto key = ctx.platform().reg_open(Hive::CurrentUser, keys::kLayers, RegAccess::Read);
  if (!key) return false;
  auto values = (*key)->values();
  if (!values) return false;
  for (const auto& [name, value] : *values) {
    if (!contains(text::lower_ascii(name), "cs2")) continue;
    auto text = platform::reg_text(value);
    if (text && contains(*text, kDisableMaximizedWindowedMode)) return true;
  }
  return false;
}

}  // namespace

OptimizationStatus get_optimization_status(Context& ctx) {
  OptimizationStatus s;
  // None of these Windows settings exists on another system; HwSchMode's negation would
  // otherwise claim GPU scheduling there.
  if (!manages_machine(ctx)) return s;

  // The active scheme counts when the lower-cased output holds either of the two GUID prefixes or
  // the display name; if powercfg cannot start, the field stays false.
  if (auto out = tool_output(ctx, "powercfg", {"/getactivescheme"})) {
    auto lower = text::lower_ascii(*out);
    s.high_performance_power_plan =
        contains(lower, "8c5e7fda") || contains(lower, "e9a42b02") || contains(lower, "high performance");
  }
  // Both fields read the same value: 0 reports Game Bar disabled and 1 reports Game Mode enabled,
  // so at most one of them is true, and a missing value leaves both false.
  s.game_bar_disabled = dword_is(ctx, Hive::CurrentUser, keys::kGameBar, "AutoGameModeEnabled", 0);
  s.game_mode_enabled = dword_is(ctx, Hive::CurrentUser, keys::kGameBar, "AutoGameModeEnabled", 1);
  // Negated, so anything but a HwSchMode of exactly 1, including a missing value, reports GPU
  // scheduling as on.
  s.hardware_accelerated_gpu_scheduling = !dword_is(ctx, Hive::LocalMachine, keys::kGraphicsDrivers, "HwSchMode", 1);
  // The script prints the comparison's result when the process exists and the word false
  // otherwise; after trimming and lower-casing, only the exact text true sets the field.
  if (auto out = tool_output(
          ctx, "powershell",
          {"-NoProfile", "-NonInteractive", "-Command",
           "$p=Get-Process -Name \"cs2\" -EA SilentlyContinue; if($p){$p.PriorityClass -eq \"High\"}else{\"false\"}"}))
    s.cs2_high_priority = text::lower_ascii(text::trim(*out)) == "true";
  s.nagle_algorithm_disabled = any_interface_acks_every_packet(ctx);
  // Either word anywhere in the lower-cased sc output counts as disabled.
  if (auto out = tool_output(ctx, "sc", {"query", "SysMain"})) {
    auto lower = text::lower_ascii(*out);
    s.superfetch_disabled = contains(lower, "stopped") || contains(lower, "disabled");
  }
  // 100 is the index that disable_cpu_parking writes for CPMINCORES, so this reads true after that
  // tweak.
  if (auto out =
          tool_output(ctx, "powercfg", {"-query", "SCHEME_CURRENT", std::string(kProcessorSubgroup), "CPMINCORES"}))
    // Judged by the index in use alone: every query also prints the range's maximum, 0x00000064.
    s.cpu_parking_disabled = parse_current_ac_index(*out) == 100u;
  s.nvidia_performance_mode = dword_is(ctx, Hive::LocalMachine, keys::kNvTweak, "PowerMizerEnable", 0);
  s.fullscreen_optimizations_disabled = cs2_layer_flag_set(ctx);
  s.timer_resolution_optimized = dword_is(ctx, Hive::LocalMachine, keys::kKernel, "GlobalTimerResolutionRequests", 1);
  // Compared as text: only a value that reads back as exactly the string 0 counts, and a missing
  // value never equals the engaged optional.
  s.mouse_acceleration_disabled =
      read_text(ctx, Hive::CurrentUser, keys::kMouse, "MouseSpeed") == std::optional<std::string>("0");
  // 5 here and 3 below are the only values these checks accept as applied; any other value, or
  // none, reads false.
  s.mpo_disabled = dword_is(ctx, Hive::LocalMachine, keys::kDwm, "OverlayTestMode", 5);
  s.steam_recording_disabled = dword_is(ctx, Hive::CurrentUser, keys::kGameRecording, "CurrentRecordingMode", 3);
  return s;
}

}  // namespace halvex::optimizer
