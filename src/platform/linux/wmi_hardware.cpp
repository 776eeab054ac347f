// WMI answers for the hardware analysis.
#include "platform/linux/linux_services.h"

namespace halvex::platform::linux_impl {

std::vector<WmiQuery> hardware_wmi_queries() { return {}; }

}  // namespace halvex::platform::linux_impl
