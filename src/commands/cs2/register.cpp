/*
 * Fills the command registry: each entry binds a command name to a lambda that reads its named
 * arguments from Args, calls the matching cs2 function with the shared Context and returns a
 * Result<Json>. Most handlers pass a typed Result to to_json_result. list_backups, the two Steam
 * checks and get_cs2_launch_options build their JSON themselves.
 */
#include "commands/cs2/autoexec.h"
#include "commands/cs2/config.h"
#include "commands/cs2/detect.h"
#include "commands/cs2/launch_options.h"
#include "commands/cs2/steam_running.h"
#include "commands/cs2/video.h"
#include "commands/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_cs2_commands(Registry& r) {
  // detect_cs2 and read_current_config take their paths as optional arguments; every other handler
  // here asks for its arguments with required.
  r.add("detect_cs2", [](Context& c, const Args& a) {
    auto override_path = a.optional<std::string>("overridePath");
    return to_json_result(cs2::detect_cs2(c, override_path));
  });
  r.add("read_current_config", [](Context&, const Args& a) -> Result<Json> {
    auto cfg = a.optional<std::string>("cfgPath");
    auto userdata = a.optional<std::string>("userdataCfgPath");
    return cs2::read_current_config(cfg, userdata).to_json();
  });
  r.add("list_backups", [](Context& c, const Args&) -> Result<Json> {
    // An error from list_backups is passed on unchanged; otherwise each backup becomes one element
    // of a JSON array, in the order returned.
    auto list = cs2::list_backups(c);
    if (!list) return fail(list.error());
    Json out = Json::array();
    for (const auto& b : *list) out.push_back(b.to_json());
    return out;
  });
  r.add("write_autoexec", [](Context& c, const Args& a) {
    auto cfg = a.required<std::string>("cfgPath");
    auto lines = a.required<std::vector<std::string>>("lines");
    return to_json_result(cs2::write_autoexec(c, cfg, lines));
  });
  r.add("write_video_config", [](Context& c, const Args& a) {
    auto userdata = a.required<std::string>("userdataCfgPath");
    auto config = a.required<cs2::VideoConfigInput>("config");
    return to_json_result(cs2::write_video_config(c, userdata, config));
  });
  r.add("restore_backup", [](Context& c, const Args& a) {
    auto backup = a.required<std::string>("backupPath");
    auto cfg = a.required<std::string>("cfgPath");
    return to_json_result(cs2::restore_backup(c, backup, cfg));
  });
  r.add("check_steam_running",
        [](Context& c, const Args&) -> Result<Json> { return cs2::check_steam_running(c).to_json(); });
  // The cloud check answers with a bare JSON boolean, not an object.
  r.add("check_steam_cloud_sync",
        [](Context& c, const Args&) -> Result<Json> { return Json(cs2::check_steam_cloud_sync(c)); });
  r.add("get_cs2_launch_options", [](Context& c, const Args& a) -> Result<Json> {
    auto steam_path = a.required<std::string>("steamPath");
    auto steam_id = a.required<std::string>("steamId");
    // This r is the handler's own result and hides the registry parameter, which the capture-less
    // lambda does not use.
    auto r = cs2::get_cs2_launch_options(c, steam_path, steam_id);
    if (!r) return fail(r.error());
    // The optional launch options go through opt_json, so a profile with none set is an ordinary
    // answer rather than an error.
    return opt_json(*r);
  });
  r.add("set_cs2_launch_options", [](Context& c, const Args& a) {
    auto steam_path = a.required<std::string>("steamPath");
    auto steam_id = a.required<std::string>("steamId");
    auto options = a.required<std::string>("options");
    return to_json_result(cs2::set_cs2_launch_options(c, steam_path, steam_id, options));
  });
}

}  // namespace halvex
