/*
 * Low-level helpers for reading quoted key/value text. Callers split the text into lines, trim
 * each one, classify it, and tokenize only the lines classified as Tokens. None of these functions
 * keep any state between calls. The string_views returned by split_lines and trim point into the
 * caller's text, so that text must outlive them.
 */
#include "commands/cs2/kv.h"

namespace halvex::kv {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // Empty text gives no lines. For example, "a\r\nb\n" gives "a" and "b", with no empty third
  // line.
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

namespace {
// Length of a Unicode White_Space character at the start of s, or 0.
size_t space_at(std::string_view s) {
  if (s.empty()) return 0;
  auto c = static_cast<unsigned char>(s[0]);
  // The range 0x09–0x0D covers tab, line feed, vertical tab, form feed and carriage return.
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c == 0xC2 && s.size() >= 2) {
    auto d = static_cast<unsigned char>(s[1]);
    if (d == 0x85 || d == 0xA0) return 2;  // NEL, NBSP
  }
  if (c == 0xE1 && s.size() >= 3 && static_cast<unsigned char>(s[1]) == 0x9A && static_cast<unsigned char>(s[2]) == 0x80)
    return 3;  // U+1680
  if (c == 0xE2 && s.size() >= 3) {
    auto d = static_cast<unsigned char>(s[1]), e = static_cast<unsigned char>(s[2]);
    if (d == 0x80 && ((e >= 0x80 && e <= 0x8A) || e == 0xA8 || e == 0xA9 || e == 0xAF)) return 3;  // U+2000–200A, 2028, 2029, 202F
    if (d == 0x81 && e == 0x9F) return 3;  // U+205F
  }
  if (c == 0xE3 && s.size() >= 3 && static_cast<unsigned char>(s[1]) == 0x80 && static_cast<unsigned char>(s[2]) == 0x80)
    return 3;  // U+3000
  return 0;
}

// Length of the whitespace character ending at s.end(), or 0.
size_t space_before_end(std::string_view s) {
  // Three bytes is the longest whitespace encoding that space_at accepts. A length matches only if
  // space_at consumes the whole tail, so C2 A0 at the end gives 2, while a lone trailing A0
  // matches no length.
  for (size_t len = 1; len <= 3 && len <= s.size(); ++len) {
    auto tail = s.substr(s.size() - len);
    if (space_at(tail) == len) return len;
  }
  return 0;
}
}  // namespace

std::string_view trim(std::string_view line) {
  while (size_t n = space_at(line)) line.remove_prefix(n);
  while (size_t n = space_before_end(line)) line.remove_suffix(n);
  return line;
}

LineKind classify(std::string_view t) {
  if (t.empty()) return LineKind::Empty;
  if (t == "{") return LineKind::Open;
  if (t == "}") return LineKind::Close;
  // A line whose tokens are followed by // is still Tokens.
  if (t.size() >= 2 && t[0] == '/' && t[1] == '/') return LineKind::Comment;
  return LineKind::Tokens;
}

std::vector<std::string> tokenize_kv_line(std::string_view line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  // Only ASCII bytes are special, so scanning bytes gives the same tokens as scanning characters.
  for (char c : line) {
    if (c == '\t' || c == ' ') {
      if (quoted) {
        cur.push_back(c);
      } else if (!cur.empty()) {
        out.push_back(std::move(cur));
        cur.clear();
      }
    } else if (c == '"') {
      // Text next to a quote joins the same token: a"b c" gives one token "ab c". A quote left
      // unclosed keeps the rest of the line, spaces included, in the last token.
      if (!quoted) {
        quoted = true;
      } else {
        quoted = false;
        if (!cur.empty()) {
          out.push_back(std::move(cur));
          cur.clear();
        }
      }
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Bytes of multibyte characters are compared unchanged, so non-ASCII letters must match
    // exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace halvex::kv
