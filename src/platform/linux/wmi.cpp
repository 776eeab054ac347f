// WMI on Linux: the queries the commands send, each answered from /proc, /sys or a tool where an
// honest answer exists. Anything else fails, as a missing WMI class would.
#include "lib/text.h"
#include "lib/vdf.h"
#include "platform/linux/linux_services.h"

namespace halvex::platform::linux_impl {

namespace {

const std::vector<WmiQuery>& all_queries() {
  static const std::vector<WmiQuery> all = [] {
    auto q = monitor_wmi_queries();
    auto h = hardware_wmi_queries();
    q.insert(q.end(), h.begin(), h.end());
    return q;
  }();
  return all;
}

class LinuxWmi final : public WmiConnection {
 public:
  explicit LinuxWmi(std::string ns) : ns_(std::move(ns)) {}
  Result<std::vector<WmiRow>> query(std::string_view wql) override {
    for (const auto& q : all_queries())
      if (text::iequals(q.ns, ns_) && q.wql == wql) return q.answer();
    return fail("WMI query failed: no Linux source answers \"" + std::string(wql) + "\"");
  }

 private:
  std::string ns_;
};

}  // namespace

Result<std::unique_ptr<WmiConnection>> wmi_connect(std::string_view ns) {
  for (const auto& q : all_queries())
    if (text::iequals(q.ns, ns)) return std::unique_ptr<WmiConnection>(new LinuxWmi(std::string(ns)));
  return fail("WMI connect to " + std::string(ns) + " failed: namespace not available on Linux");
}

}  // namespace halvex::platform::linux_impl
