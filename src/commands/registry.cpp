// The command registry: every area adds its commands, listed in the interface's order.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "commands/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

namespace {
// The 46 command names in the order of the interface's table; `halvex commands` lists them so.
constexpr std::array<std::string_view, 46> kCommandOrder = {
    "get_system_info",
    "detect_cs2",
    "read_current_config",
    "list_backups",
    "write_autoexec",
    "write_video_config",
    "restore_backup",
    "get_realtime_stats",
    "analyze_bottleneck",
    "get_top_processes",
    "start_recording",
    "stop_recording",
    "is_recording",
    "record_frame",
    "list_sessions",
    "load_session",
    "delete_session",
    "deep_analyze",
    "get_optimization_status",
    "set_high_performance_power_plan",
    "disable_game_bar",
    "enable_game_mode",
    "disable_hags",
    "set_cs2_high_priority",
    "disable_nagle_algorithm",
    "disable_superfetch",
    "disable_cpu_parking",
    "set_nvidia_performance_mode",
    "disable_fullscreen_optimizations",
    "set_timer_resolution",
    "disable_mouse_acceleration",
    "disable_mpo",
    "disable_steam_recording",
    "clear_shader_cache",
    "get_last_optimizer_backup",
    "restore_last_optimizer_backup",
    "apply_all_optimizations",
    "analyze_hardware",
    "recommend_video_settings",
    "fetch_prosettings_player",
    "check_steam_cloud_sync",
    "check_steam_running",
    "get_cs2_launch_options",
    "set_cs2_launch_options",
    "start_cs2_watcher",
    "stop_cs2_watcher",
};

// Registers every area into a scratch registry, then copies each command into a fresh one in
// kCommandOrder's sequence, so the listing order comes from the table and not from the order of
// the register calls. Two checks abort at startup: a table name with no registration, or a
// registered count that differs from the table's size.
Registry build() {
  Registry unordered;
  register_cs2_commands(unordered);
  register_watcher_commands(unordered);
  register_system_commands(unordered);
  register_monitor_commands(unordered);
  register_session_commands(unordered);
  register_hardware_commands(unordered);
  register_prosettings_commands(unordered);
  register_optimizer_commands(unordered);
  Registry ordered;
  for (auto name : kCommandOrder) {
    auto fn = unordered.find(name);
    if (!fn) {
      // A command in the order but not registered is a build fault: never ship without it.
      std::fprintf(stderr, "halvex: command %.*s is not registered\n", static_cast<int>(name.size()), name.data());
      std::abort();
    }
    // The handler found under the name is added to the ordered registry under the table's spelling
    // of that name.
    ordered.add_answer(std::string(name), *fn);
  }
  // Each table name was found above, so a count above the table's size means some registered
  // command has no place in the order.
  if (unordered.names().size() != kCommandOrder.size()) {
    std::fprintf(stderr, "halvex: a registered command is missing from the command order\n");
    std::abort();
  }
  return ordered;
}
}  // namespace

// Built on the first call and kept; a function-local static is initialized once even with
// concurrent callers, so any abort in build happens during that first call.
const Registry& command_registry() {
  static const Registry reg = build();
  return reg;
}

}  // namespace halvex
