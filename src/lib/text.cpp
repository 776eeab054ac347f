#include "lib/text.h"

#include "lib/files.h"  // append_utf8

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwctype>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#include <locale.h>
#include <wctype.h>
#endif

namespace halvex::text {

namespace {

bool all_ascii(std::string_view s) {
  const char* p = s.data();
  size_t n = s.size(), i = 0;
  // memcpy loads eight bytes with no alignment need, the mask tests the high bit of each, and the
  // tail loop covers the last n % 8 bytes, e.g. 13 bytes as one word then five single bytes.
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ull) return false;
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) & 0x80) return false;
  return true;
}

// Decodes one code point of valid UTF-8 at s[i]; advances i.
char32_t decode_at(std::string_view s, size_t& i) {
  // Nothing is bounds- or continuation-checked: a lead byte is taken to have its following bytes,
  // so the input must already have passed valid_utf8. E.g. C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return ++i, c;
  if ((c & 0xE0) == 0xC0) {
    char32_t cp = ((c & 0x1F) << 6) | (b(i + 1) & 0x3F);
    i += 2;
    return cp;
  }
  if ((c & 0xF0) == 0xE0) {
    char32_t cp = ((c & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    i += 3;
    return cp;
  }
  char32_t cp = ((c & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) | (b(i + 3) & 0x3F);
  i += 4;
  return cp;
}

#ifndef _WIN32
// The C library's Unicode case tables, independent of the process locale.
locale_t unicode_locale() {
  // Built once on first use; the two spellings cover systems that name the locale differently. It
  // may stay null, and callers then fall back to towlower/towupper under the process locale.
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}
#endif

char32_t simple_lower(char32_t cp) {
  // The Kelvin and Angstrom signs lower to ASCII k and to å; not every system's tables know it.
  if (cp == 0x212A) return U'k';
  if (cp == 0x212B) return 0xE5;
#ifdef _WIN32
  // The C library here knows only ASCII cases; the system's tables know Unicode.
  if (cp > 0xFFFF) return cp;
  wchar_t w = static_cast<wchar_t>(cp);
  CharLowerBuffW(&w, 1);
  return w;
#else
  if (locale_t l = unicode_locale()) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), l));
  return static_cast<char32_t>(std::towlower(static_cast<wint_t>(cp)));
#endif
}

char32_t simple_upper(char32_t cp) {
#ifdef _WIN32
  if (cp > 0xFFFF) return cp;
  wchar_t w = static_cast<wchar_t>(cp);
  CharUpperBuffW(&w, 1);
  return w;
#else
  if (locale_t l = unicode_locale()) return static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), l));
  return static_cast<char32_t>(std::towupper(static_cast<wint_t>(cp)));
#endif
}

// A letter that has a case partner: what decides the final form of sigma.
bool is_cased_letter(char32_t cp) { return simple_lower(cp) != cp || simple_upper(cp) != cp; }

}  // namespace

bool valid_utf8(std::string_view s) {
  if (all_ascii(s)) return true;
  size_t i = 0;
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  size_t n = s.size();
  while (i < n) {
    unsigned char c = b[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    char32_t min;
    // Stray continuation bytes and leads F8–FF reach the final else; truncated sequences, overlong
    // forms (cp below the length's minimum), surrogates and values above U+10FFFF fail below, e.g.
    // C0 80 decodes to 0, under 0x80, so false.
    if ((c & 0xE0) == 0xC0) len = 2, min = 0x80;
    else if ((c & 0xF0) == 0xE0) len = 3, min = 0x800;
    else if ((c & 0xF8) == 0xF0) len = 4, min = 0x10000;
    else return false;
    if (i + len > n) return false;
    // 0x7F >> len keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    char32_t cp = c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

void append_lower(std::string& out, std::string_view s) {
  if (all_ascii(s)) {
    size_t at = out.size();
    out.append(s);
    for (size_t k = at; k < out.size(); ++k)
      if (out[k] >= 'A' && out[k] <= 'Z') out[k] = static_cast<char>(out[k] + ('a' - 'A'));
    return;
  }
  size_t i = 0;
  while (i < s.size()) {
    size_t start = i;
    char32_t cp = decode_at(s, i);
    if (cp == 0x130) {
      // Capital I with dot above lowers to two code points.
      out += "i\xCC\x87";
    } else if (cp == 0x3A3) {
      // Capital sigma at the end of a word takes the final form.
      bool after_letter = false;
      if (start > 0) {
        // Walks back over continuation bytes to the lead of the preceding code point; only it and
        // the following code point count, so ΟΔΟΣ ends in ς while a lone Σ, or Σ before a letter,
        // gives σ.
        size_t j = start - 1;
        while (j > 0 && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) --j;
        after_letter = is_cased_letter(decode_at(s, j));
      }
      bool before_letter = false;
      if (i < s.size()) {
        size_t t = i;
        before_letter = is_cased_letter(decode_at(s, t));
      }
      append_utf8(out, after_letter && !before_letter ? 0x3C2 : 0x3C3);
    } else {
      append_utf8(out, simple_lower(cp));
    }
  }
}

// ASCII whitespace is stripped byte by byte; if a byte left at either end is non-ASCII, the
// untouched s goes to trim, which also removes multi-byte spaces such as NBSP.
std::string_view trim_line(std::string_view s) {
  auto space = [](unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); };
  size_t b = 0, e = s.size();
  while (b < e && space(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && space(static_cast<unsigned char>(s[e - 1]))) --e;
  // A non-ASCII character at either end may be a Unicode space: the full rules decide.
  if (b < e && ((static_cast<unsigned char>(s[b]) & 0x80) || (static_cast<unsigned char>(s[e - 1]) & 0x80)))
    return trim(s);
  return s.substr(b, e - b);
}

std::string to_lower(std::string_view text) {
  // Text that is not UTF-8 (a broken name from a driver) is lowered as ASCII only.
  if (!valid_utf8(text)) return lower_ascii(text);
  std::string out;
  out.reserve(text.size());
  append_lower(out, text);
  return out;
}

// Splits at \n and drops one \r before it, so CRLF and LF split alike; a final newline adds no
// empty line: "a\n\nb" gives a, empty, b, while empty text gives no lines and "\n" one empty line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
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
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c == 0xC2 && s.size() >= 2) {
    auto d = static_cast<unsigned char>(s[1]);
    if (d == 0x85 || d == 0xA0) return 2;  // NEL, NBSP
  }
  if (c == 0xE1 && s.size() >= 3 && static_cast<unsigned char>(s[1]) == 0x9A &&
      static_cast<unsigned char>(s[2]) == 0x80)
    return 3;  // U+1680
  if (c == 0xE2 && s.size() >= 3) {
    auto d = static_cast<unsigned char>(s[1]), e = static_cast<unsigned char>(s[2]);
    if (d == 0x80 && ((e >= 0x80 && e <= 0x8A) || e == 0xA8 || e == 0xA9 || e == 0xAF))
      return 3;                            // U+2000–200A, 2028, 2029, 202F
    if (d == 0x81 && e == 0x9F) return 3;  // U+205F
  }
  if (c == 0xE3 && s.size() >= 3 && static_cast<unsigned char>(s[1]) == 0x80 &&
      static_cast<unsigned char>(s[2]) == 0x80)
    return 3;  // U+3000
  return 0;
}

// Length of the whitespace character ending at s.end(), or 0.
size_t space_before_end(std::string_view s) {
  // Tries tails of one to three bytes and accepts one only when space_at consumes it whole, e.g.
  // for x C2 A0 the tail A0 fails and C2 A0 is NBSP, so 2.
  for (size_t len = 1; len <= 3 && len <= s.size(); ++len) {
    auto tail = s.substr(s.size() - len);
    if (space_at(tail) == len) return len;
  }
  return 0;
}
}  // namespace

// Removes one whitespace character per step from each end; an all-space line becomes empty.
std::string_view trim(std::string_view line) {
  while (size_t n = space_at(line)) line.remove_prefix(n);
  while (size_t n = space_before_end(line)) line.remove_suffix(n);
  return line;
}

// Folds only ASCII A–Z, byte by byte; other bytes, including those of non-ASCII letters, must
// match exactly.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view trim_ascii(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at s[i], or 0.
size_t utf8_sequence(std::string_view s, size_t i) {
  // Leads C0, C1 and F5–FF give 0, and the second-byte bounds reject E0 80 80 (overlong), ED A0 80
  // (surrogate) and F4 90 80 80 (above U+10FFFF).
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char c = b(0);
  if (c < 0x80) return 1;
  size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  // The second byte's range excludes overlong forms, surrogates and values above U+10FFFF.
  unsigned char lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
  unsigned char hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
  if (b(1) < lo || b(1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if ((b(k) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

size_t utf8_bom_size(std::string_view bytes) { return bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0; }

bool has_utf16_bom(std::string_view bytes) { return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"); }

DecodedText decode_for_reading(std::string_view bytes) {
  DecodedText out;
  if (has_utf16_bom(bytes)) {
    out.utf16 = true;
    const bool little = static_cast<unsigned char>(bytes[0]) == 0xFF;
    auto unit = [&](size_t at) -> char32_t {
      auto a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
      return little ? (b << 8 | a) : (a << 8 | b);
    };
    out.text.reserve(bytes.size());
    size_t i = 2;
    for (; i + 1 < bytes.size(); i += 2) {
      char32_t u = unit(i);
      // A high surrogate followed by a low one forms one code point, e.g. D83D DE00 gives 0x10000
      // + (0x3D << 10) + 0x200 = 0x1F600; the size check makes sure the second unit exists. An
      // unpaired surrogate becomes U+FFFD.
      if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
        char32_t v = unit(i + 2);
        if (v >= 0xDC00 && v <= 0xDFFF) {
          append_utf8(out.text, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
          i += 2;
          continue;
        }
      }
      if (u >= 0xD800 && u <= 0xDFFF) {
        out.text += kReplacement;
        out.lossy = true;
      } else {
        append_utf8(out.text, u);
      }
    }
    // Only a single leftover byte can remain here.
    if (i < bytes.size()) out.text += kReplacement, out.lossy = true;  // an odd last byte
    return out;
  }
  // A leading BOM is dropped; valid text is copied as it is with lossy false, otherwise each byte
  // that starts no well-formed sequence becomes one U+FFFD, so a truncated E2 82 at the end gives
  // two.
  bytes.remove_prefix(utf8_bom_size(bytes));
  if (valid_utf8(bytes)) {
    out.text.assign(bytes);
    return out;
  }
  out.text.reserve(bytes.size() + 16);
  for (size_t i = 0; i < bytes.size();) {
    if (size_t n = utf8_sequence(bytes, i)) {
      out.text.append(bytes.substr(i, n));
      i += n;
    } else {
      out.text += kReplacement;
      out.lossy = true;
      ++i;
    }
  }
  return out;
}

// Only Windows has a system ANSI code page; elsewhere the answer is nullopt.
std::optional<std::string> decode_ansi(std::string_view bytes) {
#ifdef _WIN32
  return decode_code_page(bytes, GetACP());
#else
  (void)bytes;
  return std::nullopt;
#endif
}

std::optional<std::string> decode_code_page(std::string_view bytes, unsigned code_page) {
  // Answered first because an empty conversion reports zero length, which the checks below would
  // take as failure.
  if (bytes.empty()) return std::string();
#ifdef _WIN32
  if (bytes.size() > static_cast<size_t>(INT_MAX) || !IsValidCodePage(code_page)) return std::nullopt;
  const int in = static_cast<int>(bytes.size());
  // Two passes, one to size and one to fill; MB_ERR_INVALID_CHARS makes a byte invalid in the code
  // page fail the whole conversion instead of being substituted.
  int wide = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), in, nullptr, 0);
  if (wide <= 0) return std::nullopt;
  std::wstring w(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), in, w.data(), wide);
  int len = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
  if (len <= 0) return std::nullopt;
  std::string out(static_cast<size_t>(len), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out.data(), len, nullptr, nullptr);
  return out;
#else
  // The C library's converters know the Windows code pages by the same numbers.
  std::string name = "CP" + std::to_string(code_page);
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  // iconv takes a non-const input pointer, hence the copy. E2BIG only means buf is full: its
  // output is kept and the loop goes on; any other error drops what was converted and answers
  // nullopt.
  std::string in_copy(bytes);
  char* in = in_copy.data();
  size_t in_left = in_copy.size();
  char buf[4096];
  bool ok = true;
  while (in_left > 0) {
    char* o = buf;
    size_t o_left = sizeof buf;
    size_t r = iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buf, static_cast<size_t>(o - buf));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
#endif
}

unsigned console_code_page() {
#ifdef _WIN32
  // The console's OEM code page; the 0 returned elsewhere makes decode_tool_output skip the
  // code-page step.
  return GetOEMCP();
#else
  return 0;
#endif
}

std::string decode_tool_output(std::string_view bytes, unsigned code_page) {
  // Tried in order: text already valid UTF-8 as it is, then the given code page when nonzero and
  // it converts cleanly, and last lossy replacement.
  if (valid_utf8(bytes)) return std::string(bytes);
  if (code_page != 0)
    if (auto text = decode_code_page(bytes, code_page)) return *text;
  return utf8_lossy(bytes);
}

}  // namespace halvex::text
