#pragma once
// Fills the named placeholders ("{name}") of the analysis texts and builds issues from them.
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/hardware/records.h"

namespace halvex::hardware {

using Fills = std::vector<std::pair<std::string_view, std::string>>;

// Each "{key}" with a value in `fills` is replaced; values are not scanned again.
std::string fmt_named(std::string_view text, const Fills& fills);

HardwareIssue issue(IssueSeverity severity, std::string_view component, std::string_view title,
                    std::string_view description, std::span<const std::string_view> fixes, const Fills& fills);

}  // namespace halvex::hardware
