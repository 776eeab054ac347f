#pragma once
// The content-security policy both front doors send with every interface file.
#include <string>
#include <string_view>

namespace halvex {

// The update server's origin allowed for the update check: the build setting, or empty for none.
std::string_view update_origin();

// update_origin may be empty (no update check, nothing extra allowed).
std::string content_security_policy(std::string_view update_origin);

}  // namespace halvex
