// HTTP GET on Linux.
#include "platform/host.h"

namespace halvex::platform {

std::expected<HttpResponse, HttpError> host_http_get(std::string_view, std::string_view, int) {
  return std::unexpected(HttpError{HttpError::Client, "HTTP client not available"});
}

}  // namespace halvex::platform
