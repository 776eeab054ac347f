#pragma once
// Text helpers every layer shares: lines, the named whitespace rules, ASCII and Unicode case,
// UTF-8 validity and whole-number parsing.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace halvex::text {

// Splits text into lines at line feeds, dropping a carriage return before each; a final line
// feed does not start another line.
std::vector<std::string_view> split_lines(std::string_view text);

// Leading and trailing Unicode whitespace removed (the game's and Steam's files).
std::string_view trim(std::string_view s);

// trim, answering lines that begin and end in ASCII without looking at Unicode spaces.
std::string_view trim_line(std::string_view line);

// Leading and trailing ASCII whitespace (space, \t, \n, \v, \f, \r) removed: tool output, /proc.
std::string_view trim_ascii(std::string_view s);

// Equal after mapping A-Z to a-z; other bytes must match exactly.
bool iequals(std::string_view a, std::string_view b);

// A-Z mapped to a-z; other bytes unchanged.
std::string lower_ascii(std::string_view s);

// True when the bytes are well-formed UTF-8.
bool valid_utf8(std::string_view bytes);

// Appends the full Unicode lower-case form of valid UTF-8 text to out; ASCII takes a fast path.
void append_lower(std::string& out, std::string_view text);
std::string to_lower(std::string_view text);

// A whole unsigned decimal number with an optional leading "+".
template <class T>
std::optional<T> parse_unsigned(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] < '0' || s[0] > '9') return std::nullopt;
  T v{};
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// A decimal float with an optional leading "+" ("inf" and "nan" included).
inline std::optional<float> parse_float(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] == '+') return std::nullopt;
  float v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ptr != s.data() + s.size()) return std::nullopt;
  // Too large or too small for a float: infinity or zero, as the text means.
  if (r.ec == std::errc::result_out_of_range) return std::strtof(std::string(s).c_str(), nullptr);
  if (r.ec != std::errc()) return std::nullopt;
  return v;
}

// A float with no decimals, rounded to nearest with ties to even.
inline std::string f0(float v) { return fmt::format("{:.0f}", v); }

// A file's bytes made text for reading. Writers never use this: they edit the bytes themselves.
struct DecodedText {
  std::string text;    // well-formed UTF-8, without a byte-order mark
  bool lossy = false;  // something could not be decoded and was replaced by U+FFFD
  bool utf16 = false;  // the bytes were UTF-16 with a byte-order mark
};

// A UTF-8 byte-order mark is dropped; UTF-16 with a byte-order mark (either order) is decoded;
// anything else is read as UTF-8 with every undecodable sequence replaced by U+FFFD.
DecodedText decode_for_reading(std::string_view bytes);

// The length of a UTF-8 byte-order mark at the start of bytes: 3 or 0.
size_t utf8_bom_size(std::string_view bytes);

// Whether bytes begin with a UTF-16 byte-order mark.
bool has_utf16_bom(std::string_view bytes);

// Bytes in the system's legacy (ANSI) code page as UTF-8, exactly; none where there is no such
// code page (outside Windows) or a byte has no meaning in it.
std::optional<std::string> decode_ansi(std::string_view bytes);

// Bytes in a Windows code page (866, 850, …) as UTF-8, exactly; none where the code page is not
// known here or a byte has no meaning in it.
std::optional<std::string> decode_code_page(std::string_view bytes, unsigned code_page);

// The code page console tools print in here: the OEM code page on Windows (a tool started without
// a window gets a console of its own, in that code page); 0 elsewhere.
unsigned console_code_page();

// What a console tool printed, as UTF-8: kept when the bytes are valid UTF-8 (ASCII among it),
// else read in that code page (tools on non-English Windows print in it), else every
// undecodable sequence becomes U+FFFD.
std::string decode_tool_output(std::string_view bytes, unsigned code_page);

}  // namespace halvex::text
