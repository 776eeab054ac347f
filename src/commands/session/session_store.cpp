/*
 * Keeps each finished session as one pretty JSON file named "<id>.json" in the folder that
 * own_data_dir gives for "sessions". Saving creates the folder if needed and writes the file
 * through write_file_atomic. Loading and deleting check the id first, so an id can name only a
 * file in that folder. Listing and loading both go through parse_session_data.
 */
#include "commands/session/session_store.h"

#include <algorithm>

namespace halvex::session {

namespace {

// The id is quoted through utf8_lossy, so the error text stays valid UTF-8 even when the id is
// not.
Result<void> check_id(std::string_view id) {
  if (is_plain_session_id(id)) return {};
  return fail("Invalid session id \"" + utf8_lossy(id) +
              "\": it must be a plain file name without slashes, backslashes, drive colons or \"..\"");
}

fs::path session_file(const fs::path& dir, std::string_view id) {
  return dir / path_from_utf8(std::string(id) + ".json");
}

}  // namespace

// Only the exact names "." and ".." are refused, so "..x" or "a.." pass, while "a:b", "a/b" and
// any id with a NUL byte fail.
bool is_plain_session_id(std::string_view id) {
  if (id.empty() || id == "." || id == "..") return false;
  for (char c : id)
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  return true;
}

Result<fs::path> sessions_dir(Context& ctx) { return own_data_dir(ctx, "sessions"); }

Result<void> save_session(Context& ctx, const SessionData& data) {
  auto dir = sessions_dir(ctx);
  if (!dir) return fail(dir.error());
  std::error_code ec;
  fs::create_directories(*dir, ec);
  if (ec) return fail(os_message(ec));
  return write_file_atomic(session_file(*dir, data.info.id), pretty_json(data.to_json()));
}

Json SessionList::to_json() const {
  Json j = Json::array();
  for (const auto& i : items) j.push_back(i.to_json());
  return j;
}

Result<SessionList> list_sessions(Context& ctx) {
  SessionList out;
  auto dir = sessions_dir(ctx);
  // A missing folder or an iterator that cannot open gives an empty list, not an error.
  if (!dir) return out;
  std::error_code ec;
  fs::directory_iterator it(*dir, ec);
  if (ec) return out;
  // On the first iteration error the loop stops and keeps the sessions already read.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const auto& path = it->path();
    if (path.extension() != ".json") continue;
    auto text = read_file(path);
    if (!text) continue;
    try {
      out.items.push_back(parse_session_data(*text).info);
    } catch (const std::exception&) {
      // Not a session file: hidden from the list.
    }
  }
  // Newest start first; the stable sort keeps sessions with equal started_at in directory order.
  std::stable_sort(out.items.begin(), out.items.end(),
                   [](const SessionInfo& a, const SessionInfo& b) { return a.started_at > b.started_at; });
  return out;
}

Result<SessionData> load_session(Context& ctx, const std::string& session_id) {
  if (auto ok = check_id(session_id); !ok) return fail(ok.error());
  auto dir = sessions_dir(ctx);
  if (!dir) return fail(dir.error());
  auto text = read_file(session_file(*dir, session_id));
  if (!text) return fail(text.error());
  try {
    return parse_session_data(*text);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

Result<void> delete_session(Context& ctx, const std::string& session_id) {
  if (auto ok = check_id(session_id); !ok) return fail(ok.error());
  auto dir = sessions_dir(ctx);
  if (!dir) return fail(dir.error());
  auto file = session_file(*dir, session_id);
  std::error_code ec;
  // symlink_status makes a link count as present even when its target is gone, so the link itself
  // is removed; a file that is already absent counts as success.
  if (!fs::exists(fs::symlink_status(file, ec))) return {};
  if (!fs::remove(file, ec) && ec) return fail(os_message(ec));
  return {};
}

}  // namespace halvex::session
