#include "app/page_policy.h"

namespace halvex {

std::string_view update_origin() { return HALVEX_PAGE_UPDATE_ORIGIN; }

std::string content_security_policy(std::string_view update) {
  // Commands travel over the page's own origin (serve) or the script message handler (desktop),
  // so 'self' is the bridge's and the assets' origin in both doors. The shipped page never talks
  // to the development server (that one serves its own pages) and evaluates no strings.
  std::string connect = "'self'";
  if (!update.empty()) connect += " " + std::string(update);
  return "default-src 'self'; "
         "connect-src " +
         connect +
         "; "
         "img-src 'self' data: blob:; "
         "style-src 'self' 'unsafe-inline'; "
         "script-src 'self'; "
         "font-src 'self' data:; "
         "object-src 'none'; "
         "base-uri 'self'; "
         "frame-ancestors 'none'";
}

}  // namespace halvex
