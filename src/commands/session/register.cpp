#include "commands/session/recording.h"
#include "commands/session/session_store.h"
#include "commands/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_session_commands(Registry& r) {
  r.add("start_recording", [](Context& c, const Args&) { return to_json_result(session::start_recording(c)); });
  r.add("stop_recording", [](Context& c, const Args&) { return to_json_result(session::stop_recording(c)); });
  r.add("is_recording", [](Context& c, const Args&) { return to_json_result(session::is_recording(c)); });
  r.add("record_frame", [](Context& c, const Args& a) {
    auto stats = a.required<monitor::RealtimeStats>("stats");
    return to_json_result(session::record_frame(c, stats));
  });
  r.add("list_sessions", [](Context& c, const Args&) { return to_json_result(session::list_sessions(c)); });
  r.add("load_session", [](Context& c, const Args& a) {
    auto id = a.required<std::string>("sessionId");
    return to_json_result(session::load_session(c, id));
  });
  r.add("delete_session", [](Context& c, const Args& a) {
    auto id = a.required<std::string>("sessionId");
    return to_json_result(session::delete_session(c, id));
  });
}

}  // namespace halvex
