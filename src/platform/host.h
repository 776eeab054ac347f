#pragma once
// Services that every platform takes from the host it runs on (files are real everywhere, and so
// is the network): the directory notifier and the HTTP client.
#include "platform/platform.h"

namespace halvex::platform {

Result<std::unique_ptr<DirNotifier>> host_dir_notifier(FsHandler handler);
std::expected<HttpResponse, HttpError> host_http_get(std::string_view url, std::string_view user_agent,
                                                     int max_redirects);
// Runs a program found on the search path, capturing both streams without deadlock.
Result<ProcessOutput> host_run(std::string_view program, const std::vector<std::string>& args);

}  // namespace halvex::platform
