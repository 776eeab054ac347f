#include "app/page_policy.h"

namespace halvex {

std::string_view update_origin() { return HALVEX_PAGE_UPDATE_ORIGIN; }

std::string content_security_policy(std::string_view update) {
  // Commands travel over the page's own origin (serve) or the script message handler (desktop),
  // so 'self' is the bridge's and the assets' origin in both doors. The development server and its
  // live-reload socket stay allowed for pages loaded from a development build.
  std::string connect = "'self'";
  if (!update.empty()) connect += " " + std::string(update);
  connect += " http://localhost:1420 http://127.0.0.1:1420 ws://localhost:1421 ws://127.0.0.1:1421";
  return "default-src 'self'; "
         "connect-src " +
         connect +
         "; "
         "img-src 'self' data: blob:; "
         "style-src 'self' 'unsafe-inline'; "
         "script-src 'self' 'unsafe-eval'; "
         "font-src 'self' data:; "
         "object-src 'none'; "
         "base-uri 'self'; "
         "frame-ancestors 'none'";
}

}  // namespace halvex
