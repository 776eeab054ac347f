#include "commands/hardware/wmi_values.h"

namespace halvex::hardware {

std::optional<uint64_t> parse_unsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    uint64_t d = static_cast<uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

uint64_t u64_or_text(const platform::WmiValue& v) {
  if (auto x = v.as<uint64_t>()) return *x;
  if (auto x = v.as<uint32_t>()) return *x;
  if (const auto* t = v.text()) return parse_unsigned(*t).value_or(0);
  return 0;
}

std::optional<uint32_t> u32_or_low_u64(const platform::WmiValue& v) {
  if (auto x = v.as<uint32_t>()) return *x;
  if (auto x = v.as<uint64_t>()) return static_cast<uint32_t>(*x);
  return std::nullopt;
}

}  // namespace halvex::hardware
