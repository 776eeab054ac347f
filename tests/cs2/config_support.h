#pragma once
#include <string>

#include "lib/json.h"
#include "lib/result.h"

namespace halvex::test {

// The error text of a call, or empty when it succeeded.
inline std::string error_of(const Result<Json>& r) { return r ? std::string() : r.error(); }

}  // namespace halvex::test
