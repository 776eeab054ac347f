#pragma once
// Character-set handling of HTTP bodies on Linux.
#include <string>
#include <string_view>

namespace halvex::platform {

// The charset parameter of a Content-Type value, lower-cased; empty when none.
std::string charset_of_content_type(std::string_view content_type);
// The body as UTF-8: a byte-order mark wins, then the label; no label or an unknown one means UTF-8.
// Bytes that do not decode become U+FFFD.
std::string decode_to_utf8(std::string_view body, std::string_view charset);

}  // namespace halvex::platform
