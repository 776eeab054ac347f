#pragma once
// Unicode text helpers for the configuration readers: validity and full lower-casing of keys.
#include <string>
#include <string_view>

namespace halvex::cs2 {

// True when the bytes are well-formed UTF-8 (files that are not are skipped or refused as text).
bool valid_utf8(std::string_view bytes);

// Appends the full Unicode lower-case form of valid UTF-8 text to out; ASCII takes a fast path.
void append_lower(std::string& out, std::string_view text);
std::string to_lower(std::string_view text);

// kv::trim, answering lines that begin and end in ASCII without looking at Unicode spaces.
std::string_view trim_line(std::string_view line);

}  // namespace halvex::cs2
