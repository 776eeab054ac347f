#pragma once
// The configuration watcher: one notifier over the game's and the profile's config folders that
// pushes "cs2://config-changed" on every created or modified entry.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/context.h"
#include "lib/result.h"

namespace halvex::watcher {

namespace fs = std::filesystem;

// The process-wide slot: empty, or the running notifier.
struct WatcherSlot {
  std::mutex mutex;
  std::unique_ptr<platform::DirNotifier> notifier;
};

inline constexpr const char* kConfigChangedEvent = "cs2://config-changed";

// The folders to watch: existing directories only, canonical where possible, each once.
std::vector<fs::path> watch_candidates(const std::vector<std::string>& paths);

Result<void> start_cs2_watcher(Context& ctx, const std::string& cfg_path, const std::string& userdata_cfg_path);
Result<void> stop_cs2_watcher(Context& ctx);

}  // namespace halvex::watcher
