/*
 * Reads a font stack out of style sheet text, trims it and writes it back as a CSS value.
 * `declared` yields the stack, `trim` drops named families using `is_generic` and a
 * caller-supplied match key, and `css_value` serialises the result.
 */
#include "app/font_stack.h"

namespace halvex::font_stack {

namespace {

std::string_view trim_space(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// Only the first declaration is read. A match preceded by anything other than the start, '{', ';'
// or a blank is skipped, such as "--x--font-sans:" when looking for "--font-sans".
std::vector<std::string> declared(std::string_view css, std::string_view property) {
  std::vector<std::string> out;
  // The declaration, not a use of it: "--font-sans:" and not "var(--font-sans)".
  std::string needle = std::string(property) + ":";
  size_t at = 0;
  for (;;) {
    at = css.find(needle, at);
    if (at == std::string_view::npos) return out;
    char before = at == 0 ? ';' : css[at - 1];
    if (before == '{' || before == ';' || before == ' ' || before == '\n' || before == '\t') break;
    at += needle.size();
  }
  std::string_view rest = css.substr(at + needle.size());
  std::string family;
  char quote = 0;
  bool important = false;
  auto push = [&] {
    auto name = trim_space(family);
    if (!name.empty()) out.emplace_back(name);
    family.clear();
  };
  // Quoted text is kept with backslash escapes resolved, commas split families, and ';' or '}'
  // ends the value. For example, `"Inter", Arial, sans-serif !important;` gives Inter, Arial,
  // sans-serif.
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (quote) {
      if (c == '\\' && i + 1 < rest.size()) family += rest[++i];
      else if (c == quote) quote = 0;
      else family += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ',') {
      push();
    } else if (c == ';' || c == '}') {
      break;
    } else if (c == '!') {
      important = true;  // "!important" ends the value
    } else if (!important) {
      family += c;
    }
  }
  // An open quote at the end yields an empty stack, so the caller sees the property as undeclared.
  if (quote) return {};  // unterminated: not a value we understand
  push();
  return out;
}

bool is_generic(std::string_view family) {
  static constexpr std::string_view kGeneric[] = {"serif",         "sans-serif",   "monospace", "cursive",  "fantasy",
                                                  "system-ui",     "math",         "emoji",     "fangsong", "ui-serif",
                                                  "ui-sans-serif", "ui-monospace", "ui-rounded"};
  std::string name = lower(family);
  for (auto g : kGeneric)
    if (name == g) return true;
  return false;
}

// For example, with {A, B, sans-serif}, where A and sans-serif both match "x" and B matches "y",
// the result is {B, sans-serif}. Generic families are always kept.
std::vector<std::string> trim(const std::vector<std::string>& stack,
                              const std::function<std::string(std::string_view)>& match) {
  if (stack.empty() || !is_generic(stack.back())) return stack;
  std::string fallback = match(stack.back());
  if (fallback.empty()) return stack;
  std::vector<std::string> out;
  for (const auto& family : stack)
    if (is_generic(family) || match(family) != fallback) out.push_back(family);
  return out;
}

std::string css_value(const std::vector<std::string>& stack) {
  std::string out;
  for (const auto& family : stack) {
    if (!out.empty()) out += ", ";
    // Generic names stay unquoted, since a quoted "serif" would name a font family rather than the
    // generic one.
    if (is_generic(family)) {
      out += family;
      continue;
    }
    out += '"';
    for (char c : family) {
      if (c == '"' || c == '\\') out += '\\';
      if (c == '\n' || c == '\r') continue;
      out += c;
    }
    out += '"';
  }
  return out;
}

}  // namespace halvex::font_stack
