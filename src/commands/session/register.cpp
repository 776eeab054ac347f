/*
 * Registers the session commands, each forwarding its arguments to the recording or session-store
 * functions and answering the result as JSON.
 */
#include "commands/session/recording.h"
#include "commands/session/session_store.h"
#include "commands/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_session_commands(Registry& r) {
  r.add("start_recording", [](Context& c, const Args&) { return to_json_result(session::start_recording(c)); });
  r.add("stop_recording", [](Context& c, const Args&) { return to_json_result(session::stop_recording(c)); });
  r.add("is_recording", [](Context& c, const Args&) { return to_json_result(session::is_recording(c)); });
  // stats is required and decoded as RealtimeStats; the answer is whether the new frame was
  // classified as a stutter.
  r.add("record_frame", [](Context& c, const Args& a) {
    auto stats = a.required<monitor::RealtimeStats>("stats");
    return to_json_result(session::record_frame(c, stats));
  });
  r.add("list_sessions", [](Context& c, const Args&) { return to_json_result(session::list_sessions(c)); });
  // Answers either the whole SessionData as JSON or, with form equal to "columns", the prebuilt
  // compact text; any other form value is rejected with an argument error before the session is
  // read.
  r.add_answer("load_session", [](Context& c, const Args& a) -> Result<Answer> {
    auto id = a.required<std::string>("sessionId");
    // "columns" is the page's compact form; every other caller keeps the whole SessionData.
    auto form = a.optional<std::string>("form");
    if (form && *form != "columns")
      throw Args::ArgError{"invalid args `form` for command `load_session`: unknown variant `" + *form +
                           "`, expected `columns`"};
    auto data = session::load_session(c, id);
    // A load failure is passed on as the command's failure instead of an answer.
    if (!data) return fail(std::move(data.error()));
    if (!form) return Answer(data->to_json());
    return Answer(JsonText{data->to_columns_json_text()});
  });
  r.add("delete_session", [](Context& c, const Args& a) {
    auto id = a.required<std::string>("sessionId");
    return to_json_result(session::delete_session(c, id));
  });
}

}  // namespace halvex
