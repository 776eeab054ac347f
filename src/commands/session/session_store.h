#pragma once
// Finished sessions, one pretty JSON file each in the program's "sessions" folder.
#include <string>
#include <vector>

#include "commands/session/session_data.h"
#include "lib/context.h"
#include "lib/files.h"
#include "lib/result.h"

namespace halvex::session {

Result<fs::path> sessions_dir(Context& ctx);
Result<void> save_session(Context& ctx, const SessionData& data);

// A session id names a file in the folder and nothing else: no separators, drive colons or "..".
bool is_plain_session_id(std::string_view id);

struct SessionList {
  std::vector<SessionInfo> items;
  Json to_json() const;
};

Result<SessionList> list_sessions(Context& ctx);
Result<SessionData> load_session(Context& ctx, const std::string& session_id);
Result<void> delete_session(Context& ctx, const std::string& session_id);

}  // namespace halvex::session
