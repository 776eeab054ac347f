/*
 * Checks UTF-8, lower-cases keys by the Unicode rules and trims lines. Each of these starts with
 * an ASCII shortcut: when no byte has its high bit set, nothing is decoded. Single code points are
 * case-mapped by the system's tables on Windows and by a C.UTF-8 locale elsewhere. append_lower
 * adds the two mappings that depend on more than one code point. decode_at checks nothing, so text
 * must pass valid_utf8 before it is lowered.
 */
#include "commands/cs2/text_case.h"

#include "commands/cs2/kv.h"

#include <cstdint>
#include <cstring>
#include <cwctype>

#ifdef _WIN32
#include <windows.h>
#else
#include <locale.h>
#include <wctype.h>
#endif

#include "lib/files.h"

namespace halvex::cs2 {

namespace {

// Tests eight bytes per step: the mask holds the high bit of every byte, and memcpy reads the word
// without needing alignment. The leftover bytes, fewer than eight, are tested one by one.
bool all_ascii(std::string_view s) {
  const char* p = s.data();
  size_t n = s.size(), i = 0;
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
  // Any lead byte not matched above is read as a four-byte form; this is right only for input that
  // passed valid_utf8.
  char32_t cp = ((c & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) | (b(i + 3) & 0x3F);
  i += 4;
  return cp;
}

#ifndef _WIN32
// The C library's Unicode case tables, independent of the process locale.
locale_t unicode_locale() {
  // Created once, on first use. When neither spelling of the locale exists it stays null, and the
  // callers fall back to towlower and towupper in the process locale.
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}
#endif

char32_t simple_lower(char32_t cp) {
#ifdef _WIN32
  // The C library here knows only ASCII cases; the system's tables know Unicode.
  if (cp > 0xFFFF) return cp;
  // A wchar_t holds one UTF-16 unit here, which is why code points above 0xFFFF were returned
  // unchanged.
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
    if ((c & 0xE0) == 0xC0) len = 2, min = 0x80;
    else if ((c & 0xF0) == 0xE0) len = 3, min = 0x800;
    else if ((c & 0xF8) == 0xF0) len = 4, min = 0x10000;
    else return false;
    if (i + len > n) return false;
    // Keeps the lead byte's payload bits: 0x7F >> 2 is 0x1F for two-byte forms, 0x0F for
    // three-byte forms and 0x07 for four-byte forms.
    char32_t cp = c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past U+10FFFF. For example, C0 80 decodes to
    // 0, which is below its minimum of 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

void append_lower(std::string& out, std::string_view s) {
  if (all_ascii(s)) {
    size_t at = out.size();
    out.append(s);
    // Only the bytes just appended are lowered; what out held before stays as it was.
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
        size_t j = start - 1;
        while (j > 0 && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) --j;
        after_letter = is_cased_letter(decode_at(s, j));
      }
      bool before_letter = false;
      if (i < s.size()) {
        size_t t = i;
        before_letter = is_cased_letter(decode_at(s, t));
      }
      // For example, the last letter of ΟΔΟΣ becomes ς, while a Σ at the start of a word or
      // standing alone becomes σ.
      append_utf8(out, after_letter && !before_letter ? 0x3C2 : 0x3C3);
    } else {
      append_utf8(out, simple_lower(cp));
    }
  }
}

std::string_view trim_line(std::string_view s) {
  auto space = [](unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); };
  size_t b = 0, e = s.size();
  while (b < e && space(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && space(static_cast<unsigned char>(s[e - 1]))) --e;
  // A non-ASCII character at either end may be a Unicode space: the full rules decide.
  if (b < e && ((static_cast<unsigned char>(s[b]) & 0x80) || (static_cast<unsigned char>(s[e - 1]) & 0x80)))
    return kv::trim(s);
  return s.substr(b, e - b);
}

std::string to_lower(std::string_view text) {
  std::string out;
  // Only a starting size: lowering can lengthen text, since İ takes two bytes and its lower form
  // takes three.
  out.reserve(text.size());
  append_lower(out, text);
  return out;
}

}  // namespace halvex::cs2
