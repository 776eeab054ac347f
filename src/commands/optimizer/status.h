#pragma once
// Which tweaks are in effect right now. Reads only; every check that cannot be made is false.
#include "lib/context.h"
#include "lib/json.h"

namespace halvex::optimizer {

struct OptimizationStatus {
  bool high_performance_power_plan = false;
  bool game_bar_disabled = false;
  bool game_mode_enabled = false;
  bool hardware_accelerated_gpu_scheduling = false;
  bool cs2_high_priority = false;
  bool nagle_algorithm_disabled = false;
  bool superfetch_disabled = false;
  bool cpu_parking_disabled = false;
  bool nvidia_performance_mode = false;
  bool fullscreen_optimizations_disabled = false;
  bool timer_resolution_optimized = false;
  bool mouse_acceleration_disabled = false;
  bool mpo_disabled = false;
  bool steam_recording_disabled = false;
  Json to_json() const;
};

OptimizationStatus get_optimization_status(Context& ctx);

}  // namespace halvex::optimizer
