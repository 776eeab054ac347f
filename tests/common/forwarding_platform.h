/*
 * A Platform that passes every call, with its arguments unchanged, to a wrapped Platform and
 * returns that platform's answer. Tests derive from it and override only the calls they want to
 * watch or change. Every other operation keeps the wrapped platform's behaviour.
 */
#pragma once
// A platform that hands every operation to another one; tests override the few they watch.
#include "platform/platform.h"

namespace halvex::test {

class ForwardingPlatform : public platform::Platform {
 public:
  // Only a reference is kept, so the wrapped platform must outlive this object.
  explicit ForwardingPlatform(platform::Platform& inner) : inner_(inner) {}

  std::string name() const override { return inner_.name(); }
  bool tunes_windows() const override { return inner_.tunes_windows(); }
  Result<std::unique_ptr<platform::WmiConnection>> wmi_connect(std::string_view ns) override {
    return inner_.wmi_connect(ns);
  }
  std::expected<std::unique_ptr<platform::RegKey>, platform::OsError> reg_open(platform::Hive hive,
                                                                               std::string_view path,
                                                                               platform::RegAccess access) override {
    return inner_.reg_open(hive, path, access);
  }
  std::expected<std::unique_ptr<platform::RegKey>, platform::OsError> reg_create(platform::Hive hive,
                                                                                 std::string_view path) override {
    return inner_.reg_create(hive, path);
  }
  Result<platform::ProcessOutput> run(std::string_view program, const std::vector<std::string>& args) override {
    return inner_.run(program, args);
  }
  std::unique_ptr<platform::SystemMonitor> system_monitor() override { return inner_.system_monitor(); }
  std::optional<std::string> env(std::string_view name) override { return inner_.env(name); }
  uint64_t now_ms() override { return inner_.now_ms(); }
  void sleep_ms(uint64_t ms) override { inner_.sleep_ms(ms); }
  Result<std::unique_ptr<platform::DirNotifier>> dir_notifier(platform::FsHandler handler) override {
    // The handler is moved into the wrapped platform's notifier, so this object keeps no copy.
    return inner_.dir_notifier(std::move(handler));
  }
  std::expected<platform::HttpResponse, platform::HttpError> http_get(std::string_view url, std::string_view user_agent,
                                                                      int max_redirects) override {
    return inner_.http_get(url, user_agent, max_redirects);
  }

 protected:
  // Protected so that subclasses can call the wrapped platform directly from their overrides.
  platform::Platform& inner_;
};

}  // namespace halvex::test
