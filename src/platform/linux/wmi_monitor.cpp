// WMI answers for the live statistics.
#include "platform/linux/linux_services.h"

namespace halvex::platform::linux_impl {

std::vector<WmiQuery> monitor_wmi_queries() { return {}; }

}  // namespace halvex::platform::linux_impl
