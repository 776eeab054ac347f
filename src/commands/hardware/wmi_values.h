#pragma once
// How the analysis reads WMI values: exact kinds, and unsigned numbers that may arrive as text.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace halvex::hardware {

// An unsigned 64- or 32-bit value, or decimal text; 0 for anything else.
uint64_t u64_or_text(const platform::WmiValue& v);
// An unsigned 32-bit value, or the low 32 bits of an unsigned 64-bit one.
std::optional<uint32_t> u32_or_low_u64(const platform::WmiValue& v);

}  // namespace halvex::hardware
