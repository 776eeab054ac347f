/*
 * Looks through the running processes for the Steam client. When it finds the client, it returns
 * the running flag together with the same warning in English and in Russian.
 */
#include "commands/cs2/steam_running.h"

#include "lib/text.h"

namespace halvex::cs2 {

namespace {
constexpr const char* kWarningEn =
    "Steam is running. Steam rewrites localconfig.vdf when it exits, so launch options saved now may be lost: "
    "close Steam first, then save them.";
constexpr const char* kWarningRu =
    "Steam запущен. При выходе Steam перезаписывает localconfig.vdf, и параметры запуска, сохранённые сейчас, "
    "могут потеряться: сначала закройте Steam, затем сохраните их.";
}  // namespace

Json SteamRunning::to_json() const {
  return Json{{"running", running}, {"warning_en", opt_json(warning_en)}, {"warning_ru", opt_json(warning_ru)}};
}

SteamRunning check_steam_running(Context& ctx) {
  SteamRunning out;
  auto monitor = ctx.platform().system_monitor();
  // Without a system monitor the processes cannot be listed, and the default answer is returned:
  // not running, with no warnings.
  if (!monitor) return out;
  monitor->refresh_processes();
  for (const auto& p : monitor->processes()) {
    // Names are compared lower-cased, so Steam.exe or STEAM match as well.
    auto name = text::lower_ascii(p.name);
    // The client's own process: steam.exe on Windows, steam on Linux.
    if (name == "steam.exe" || name == "steam") {
      out.running = true;
      out.warning_en = kWarningEn;
      out.warning_ru = kWarningRu;
      // One match settles the answer, so the search stops there.
      break;
    }
  }
  return out;
}

}  // namespace halvex::cs2
