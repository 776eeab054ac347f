#pragma once
// Recording a play session: one frame per live sample, each gap classified as a stutter or not.
#include <optional>
#include <string>
#include <vector>

#include "commands/monitor/realtime_stats.h"
#include "commands/session/session_data.h"
#include "lib/context.h"
#include "lib/result.h"

namespace halvex::session {

struct Classification {
  StutterCause cause = StutterCause::None;
  std::optional<std::string> reason;
  bool is_stutter() const { return cause != StutterCause::None; }
};

// Decides the cause of the gap `ft` before `stats`, given the frames already recorded.
Classification classify_frame(const monitor::RealtimeStats& stats, const std::vector<SessionFrame>& previous,
                              uint64_t ft, uint64_t elapsed);

// The summary of a finished session.
SessionInfo summarize(const std::string& id, uint64_t started_at, uint64_t ended_at,
                      const std::vector<SessionFrame>& frames);

Result<std::string> start_recording(Context& ctx);
Result<bool> record_frame(Context& ctx, const monitor::RealtimeStats& stats);
Result<bool> is_recording(Context& ctx);
Result<SessionData> stop_recording(Context& ctx);

}  // namespace halvex::session
