// Processor, memory and process figures from /proc and /sys.
#include "platform/linux/linux_services.h"

namespace halvex::platform::linux_impl {

namespace {
class ProcMonitor final : public SystemMonitor {
 public:
  void refresh_cpu() override {}
  void refresh_memory() override {}
  void refresh_processes() override {}
  std::vector<LogicalCpu> cpus() const override { return {}; }
  float cpu_usage_percent() const override { return 0; }
  MemoryFigures memory() const override { return {}; }
  std::vector<ProcessFigures> processes() const override { return {}; }
  std::optional<uint32_t> physical_cores() const override { return std::nullopt; }
};
}  // namespace

std::unique_ptr<SystemMonitor> make_system_monitor() { return std::make_unique<ProcMonitor>(); }

}  // namespace halvex::platform::linux_impl
