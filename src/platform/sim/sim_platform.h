#pragma once
// A simulated Windows machine read from a JSON file: deterministic registry, WMI, programs,
// system figures, HTTP answers and (optionally) a virtual clock. Files stay real.
#include <atomic>
#include <mutex>

#include "lib/json.h"
#include "platform/optional_services.h"
#include "platform/platform.h"

namespace halvex::platform {

class SimPlatform final : public Platform, public KnowsElevation {
 public:
  // Error: a clear text naming what in the file is wrong.
  static Result<std::unique_ptr<SimPlatform>> from_json(const Json& machine);
  static Result<std::unique_ptr<SimPlatform>> from_file(const fs::path& file);

  std::string name() const override { return "sim"; }
  Result<std::unique_ptr<WmiConnection>> wmi_connect(std::string_view ns) override;
  std::expected<std::unique_ptr<RegKey>, OsError> reg_open(Hive hive, std::string_view path, RegAccess access) override;
  std::expected<std::unique_ptr<RegKey>, OsError> reg_create(Hive hive, std::string_view path) override;
  Result<ProcessOutput> run(std::string_view program, const std::vector<std::string>& args) override;
  std::unique_ptr<SystemMonitor> system_monitor() override;
  std::optional<std::string> env(std::string_view name) override;
  bool elevated() override { return elevated_; }
  uint64_t now_ms() override;
  void sleep_ms(uint64_t ms) override;
  Result<std::unique_ptr<DirNotifier>> dir_notifier(FsHandler handler) override;
  std::expected<HttpResponse, HttpError> http_get(std::string_view url, std::string_view user_agent,
                                                  int max_redirects) override;

  bool virtual_clock() const { return virtual_clock_; }
  // Moves the virtual clock (no effect on the real one).
  void advance_ms(uint64_t ms);

  struct Impl;

 private:
  SimPlatform();
  std::shared_ptr<Impl> impl_;
  bool virtual_clock_ = false;
  bool elevated_ = true;
  std::atomic<uint64_t> clock_ms_{0};
};

// Parses one typed WMI value of the machine file ({"u32": 5}, {"str": "x"}, {"arr": [...]}, null).
Result<WmiValue> parse_sim_wmi_value(const Json& j);

}  // namespace halvex::platform
