/*
 * Replaces "{key}" placeholders in analysis texts with caller-supplied values, and applies this to
 * every text of an issue before make_issue builds it.
 */
#include "commands/hardware/format.h"

namespace halvex::hardware {

std::string fmt_named(std::string_view text, const Fills& fills) {
  std::string out;
  out.reserve(text.size() + 32);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '{') {
      size_t close = text.find('}', i + 1);
      if (close != std::string_view::npos) {
        auto key = text.substr(i + 1, close - i - 1);
        const std::string* value = nullptr;
        // There is no break, so with duplicate keys the last pair wins; an unknown key, or a '{'
        // with no '}', is copied literally.
        for (const auto& [k, v] : fills)
          if (k == key) value = &v;
        if (value) {
          out += *value;
          // Resuming after the '}' keeps inserted values from being scanned for placeholders.
          i = close + 1;
          continue;
        }
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

HardwareIssue issue(IssueSeverity severity, std::string_view component, std::string_view title,
                    std::string_view description, std::span<const std::string_view> fixes, const Fills& fills) {
  std::vector<std::string> filled;
  filled.reserve(fixes.size());
  for (auto f : fixes) filled.push_back(fmt_named(f, fills));
  return make_issue(severity, std::string(component), fmt_named(title, fills), fmt_named(description, fills),
                    std::move(filled));
}

}  // namespace halvex::hardware
