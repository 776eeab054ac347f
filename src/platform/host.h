#pragma once
// Services that every platform takes from the host it runs on (files are real everywhere, and so
// is the network): processes, the directory notifier and the HTTP client, and the base the two
// real platforms share.
#include <chrono>
#include <thread>

#include "platform/platform.h"

namespace halvex::platform {

Result<std::unique_ptr<DirNotifier>> host_dir_notifier(FsHandler handler);
std::expected<HttpResponse, HttpError> host_http_get(std::string_view url, std::string_view user_agent,
                                                     int max_redirects);
// Runs a program found on the search path, capturing both streams without deadlock.
Result<ProcessOutput> host_run(std::string_view program, const std::vector<std::string>& args);

// What the two real platforms answer alike from the host: processes, clocks, the notifier and
// the network. Each real platform adds the operating system's own parts.
class HostPlatform : public Platform {
 public:
  Result<ProcessOutput> run(std::string_view program, const std::vector<std::string>& args) override {
    return host_run(program, args);
  }
  uint64_t now_ms() override {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  }
  void sleep_ms(uint64_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  Result<std::unique_ptr<DirNotifier>> dir_notifier(FsHandler handler) override {
    return host_dir_notifier(std::move(handler));
  }
  std::expected<HttpResponse, HttpError> http_get(std::string_view url, std::string_view user_agent,
                                                  int max_redirects) override {
    return host_http_get(url, user_agent, max_redirects);
  }
};

}  // namespace halvex::platform
