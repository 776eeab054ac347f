/*
 * Keeps at most one directory notifier in the context's WatcherSlot. Start narrows the two given
 * paths to existing, distinct folders, drops any running notifier and watches each folder. Stop
 * only drops the notifier. Both hold the slot's mutex, so a start and a stop never interleave.
 */
#include "commands/watcher/watcher.h"

#include <algorithm>

#include "lib/files.h"

namespace halvex::watcher {

std::vector<fs::path> watch_candidates(const std::vector<std::string>& paths) {
  std::vector<fs::path> kept;
  for (const auto& text : paths) {
    fs::path p = path_from_utf8(text);
    std::error_code ec;
    if (!fs::is_directory(p, ec)) continue;
    fs::path c = fs::canonical(p, ec);
    // A path that cannot be made canonical is kept as given, so duplicates are then compared
    // literally.
    if (ec) c = p;
    if (std::find(kept.begin(), kept.end(), c) == kept.end()) kept.push_back(std::move(c));
  }
  return kept;
}

Result<void> start_cs2_watcher(Context& ctx, const std::string& cfg_path, const std::string& userdata_cfg_path) {
  auto& slot = ctx.slot<WatcherSlot>();
  std::lock_guard lock(slot.mutex);
  // The notifier is dropped before the folders are checked, so a start whose folders are all
  // missing leaves nothing running and still succeeds.
  slot.notifier.reset();
  auto dirs = watch_candidates({cfg_path, userdata_cfg_path});
  if (dirs.empty()) return {};

  // Runs on the notifier's thread and takes no lock of ours; the emitter is safe from any thread.
  Emitter& emitter = ctx.emitter();
  auto handler = [&emitter](const platform::FsEvent& e) {
    if (e.error) return;
    if (e.kind != platform::FsEventKind::Create && e.kind != platform::FsEventKind::Modify) return;
    for (const auto& p : e.paths) {
      auto name = p.filename();
      // An entry named . or .. is sent with an empty file name, and a created entry is also
      // reported as kind modify.
      std::string file = name == "." || name == ".." ? std::string() : path_text(name);
      emitter.emit(kConfigChangedEvent, Json{{"file", file}, {"kind", "modify"}});
    }
  };
  auto notifier = ctx.platform().dir_notifier(handler);
  if (!notifier) return fail(notifier.error());
  // If any folder cannot be watched, the new notifier is discarded and the slot stays empty.
  for (const auto& d : dirs)
    if (auto w = (*notifier)->watch(d); !w) return fail(w.error());
  slot.notifier = std::move(*notifier);
  return {};
}

Result<void> stop_cs2_watcher(Context& ctx) {
  auto& slot = ctx.slot<WatcherSlot>();
  std::lock_guard lock(slot.mutex);
  slot.notifier.reset();
  return {};
}

}  // namespace halvex::watcher
