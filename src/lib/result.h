#pragma once
// Every command answers a value or a plain error text; nothing else crosses the command boundary.
#include <expected>
#include <string>

namespace halvex {

template <class T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string text) { return std::unexpected<std::string>(std::move(text)); }

}  // namespace halvex
