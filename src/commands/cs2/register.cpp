#include "commands/cs2/detect.h"
#include "lib/areas.h"
#include "lib/dispatcher.h"

namespace halvex {

void register_cs2_commands(Registry& r) {
  r.add("detect_cs2", [](Context& c, const Args& a) {
    auto override_path = a.optional<std::string>("overridePath");
    return to_json_result(cs2::detect_cs2(c, override_path));
  });
}

}  // namespace halvex
