/*
 * Registers the optimizer's commands with the dispatcher: each tweak under its own name, plus
 * apply-all, the status check, and reading and restoring the last undo record. Every handler
 * ignores its Args and turns the optimizer's result into Json, so failures reach the caller as the
 * command's error.
 */
#include "commands/optimizer/backup.h"
#include "commands/optimizer/status.h"
#include "commands/optimizer/tweaks.h"
#include "commands/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_optimizer_commands(Registry& r) {
  using namespace optimizer;
  using Tweak = Result<TweakResult> (*)(Context&);
  // Each name is the command name; the Tweak pointer type forces every entry to take only the
  // Context and return Result<TweakResult>.
  static constexpr std::pair<const char*, Tweak> kTweaks[] = {
      {"disable_mpo", disable_mpo},
      {"disable_hags", disable_hags},
      {"set_timer_resolution", set_timer_resolution},
      {"disable_steam_recording", disable_steam_recording},
      {"enable_game_mode", enable_game_mode},
      {"disable_game_bar", disable_game_bar},
      {"set_nvidia_performance_mode", set_nvidia_performance_mode},
      {"disable_nagle_algorithm", disable_nagle_algorithm},
      {"disable_mouse_acceleration", disable_mouse_acceleration},
      {"disable_fullscreen_optimizations", disable_fullscreen_optimizations},
      {"set_high_performance_power_plan", set_high_performance_power_plan},
      {"disable_cpu_parking", disable_cpu_parking},
      {"disable_superfetch", disable_superfetch},
      {"set_cs2_high_priority", set_cs2_high_priority},
      {"clear_shader_cache", clear_shader_cache},
  };
  // The function pointer is captured by value, so each lambda keeps calling its own tweak after
  // the loop ends.
  for (auto [name, tweak] : kTweaks) r.add(name, [tweak](Context& c, const Args&) { return to_json_result(tweak(c)); });

  r.add("apply_all_optimizations", [](Context& c, const Args&) -> Result<Json> {
    auto results = apply_all_optimizations(c);
    // Only a failure of the whole run becomes the command's error; a failed single tweak stays
    // inside its TweakResult.
    if (!results) return fail(results.error());
    Json list = Json::array();
    for (const auto& t : *results) list.push_back(t.to_json());
    return list;
  });
  r.add("get_optimization_status",
        [](Context& c, const Args&) -> Result<Json> { return get_optimization_status(c).to_json(); });
  r.add("get_last_optimizer_backup", [](Context& c, const Args&) -> Result<Json> {
    auto last = get_last_optimizer_backup(c);
    if (!last) return fail(last.error());
    // No record yields JSON null and counts as success.
    return *last ? (*last)->to_json() : Json(nullptr);
  });
  r.add("restore_last_optimizer_backup",
        [](Context& c, const Args&) { return to_json_result(restore_last_optimizer_backup(c)); });
}

}  // namespace halvex
