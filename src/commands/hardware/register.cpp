/*
 * Registers the two hardware commands with the dispatcher: one runs the analysis against the
 * context, the other builds video settings from an analysis passed in the required "analysis"
 * argument.
 */
#include "commands/hardware/analyze_hardware.h"
#include "commands/hardware/video_recommendation.h"
#include "commands/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_hardware_commands(Registry& r) {
  r.add("analyze_hardware", [](Context& c, const Args&) { return to_json_result(hardware::analyze_hardware(c)); });
  r.add("recommend_video_settings", [](Context&, const Args& a) {
    auto analysis = a.required<hardware::HardwareAnalysis>("analysis");
    return to_json_result(Result<hardware::VideoRecommendation>(hardware::recommend_video_settings(analysis)));
  });
}

}  // namespace halvex
