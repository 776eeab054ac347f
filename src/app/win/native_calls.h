#pragma once
// The shell's own calls behind the application window on Windows: the system's folder dialog and
// opening an address with the system.
#include <string>
#include <string_view>

#include "lib/json.h"
#include "lib/result.h"

namespace halvex::window {

// "__pick_folder" {title} → the chosen folder or null; "__open_external" {url} → null.
Result<Json> native_calls(const std::string& command, const Json& args);

// Hands an http, https or file address (or an absolute path) to the system's default handler;
// a file whose type runs code is refused.
Result<void> open_with_system(std::string_view target);

// The scheme of an address in lower case, or empty for a plain path ("C:\…", "\\server\…").
std::string address_scheme(std::string_view target);

}  // namespace halvex::window
