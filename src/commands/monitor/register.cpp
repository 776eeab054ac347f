/*
 * Binds the monitor commands to names in the registry, each handler turning its result into JSON.
 * get_realtime_stats and get_top_processes sample the machine through the context and ignore
 * arguments. analyze_bottleneck and deep_analyze use no context and read a required stats object,
 * and for deep_analyze a process list, from the arguments.
 */
#include "commands/monitor/bottleneck.h"
#include "commands/monitor/deep_analysis.h"
#include "commands/monitor/realtime_stats.h"
#include "commands/monitor/top_processes.h"
#include "commands/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_monitor_commands(Registry& r) {
  r.add("get_realtime_stats", [](Context& c, const Args&) { return to_json_result(monitor::get_realtime_stats(c)); });
  r.add("get_top_processes", [](Context& c, const Args&) { return to_json_result(monitor::get_top_processes(c)); });
  r.add("analyze_bottleneck", [](Context&, const Args& a) {
    auto stats = a.required<monitor::RealtimeStats>("stats");
    return to_json_result(Result<monitor::BottleneckAnalysis>(monitor::analyze_bottleneck(stats)));
  });
  r.add("deep_analyze", [](Context&, const Args& a) {
    auto stats = a.required<monitor::RealtimeStats>("stats");
    auto processes = a.required<std::vector<monitor::ProcessInfo>>("processes");
    return to_json_result(Result<monitor::DeepAnalysis>(monitor::deep_analyze(stats, processes)));
  });
}

}  // namespace halvex
