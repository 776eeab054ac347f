// Directory notifier on Linux.
#include "platform/host.h"

namespace halvex::platform {

Result<std::unique_ptr<DirNotifier>> host_dir_notifier(FsHandler) {
  return fail("directory notifier not available");
}

}  // namespace halvex::platform
