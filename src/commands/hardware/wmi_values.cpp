/*
 * Reads WMI values as unsigned numbers. u64_or_text tries 64-bit, then 32-bit, then decimal text,
 * and falls back to 0; u32_or_low_u64 truncates 64-bit values and is empty otherwise.
 */
#include "commands/hardware/wmi_values.h"
#include "lib/text.h"

namespace halvex::hardware {

uint64_t u64_or_text(const platform::WmiValue& v) {
  if (auto x = v.as<uint64_t>()) return *x;
  if (auto x = v.as<uint32_t>()) return *x;
  if (const auto* t = v.text()) return text::parse_unsigned<uint64_t>(*t).value_or(0);
  return 0;
}

std::optional<uint32_t> u32_or_low_u64(const platform::WmiValue& v) {
  if (auto x = v.as<uint32_t>()) return *x;
  if (auto x = v.as<uint64_t>()) return static_cast<uint32_t>(*x);
  return std::nullopt;
}

}  // namespace halvex::hardware
