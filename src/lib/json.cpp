/*
 * Turns floats into JSON numbers that print as their shortest round-trip text, describes JSON
 * values for error details, and implements the strict scalar decoders that decode<T> dispatches
 * to. Each of these decoders checks the JSON kind first and throws DecodeError "invalid type: …,
 * expected …"; the integer ones then range-check and throw "invalid value: …" when the number does
 * not fit.
 */
#include "lib/json.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace halvex {

// to_chars with no format gives the shortest text that reads back as the same float, and parsing
// that text as a double drops the float's binary noise: 0.1f widens to 0.10000000149011612 but
// prints "0.1", so the result is the double 0.1.
double f32_double(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // The double nearest to the float's shortest text prints as that same text.
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return d;
}

Json f32_json(float v) {
  // JSON has no NaN or infinity, so these become null.
  if (!std::isfinite(v)) return nullptr;
  return Json(f32_double(v));
}

Json f64_json(double v) {
  if (!std::isfinite(v)) return nullptr;
  return Json(v);
}

std::string describe_json(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (j.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + j.dump() + "`";
    case Json::value_t::number_unsigned: return "integer `" + j.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + j.dump() + "`";
    case Json::value_t::string: return "string " + j.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

namespace {
[[noreturn]] void type_error(const Json& j, const char* expected) {
  throw DecodeError("invalid type: " + describe_json(j) + ", expected " + expected);
}
[[noreturn]] void value_error(const Json& j, const char* expected) {
  throw DecodeError("invalid value: " + describe_json(j) + ", expected " + expected);
}

template <class T>
T integer(const Json& j, const char* name) {
  // A number may arrive as unsigned or signed 64-bit; both branches compare against T's limits in
  // 64-bit arithmetic before narrowing, e.g. 300 for u8 gives "invalid value: integer `300`,
  // expected u8", and -1 for u32 is refused before the cast that would wrap it.
  if (j.is_number_unsigned()) {
    auto v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) value_error(j, name);
    return static_cast<T>(v);
  }
  if (j.is_number_integer()) {
    auto v = j.get<int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (v < 0) value_error(j, name);
      if (static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max())) value_error(j, name);
    } else {
      if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          v > static_cast<int64_t>(std::numeric_limits<T>::max()))
        value_error(j, name);
    }
    return static_cast<T>(v);
  }
  // Floats, strings and every other kind end here, e.g. 1.5 for u32 gives "invalid type: floating
  // point `1.5`, expected u32".
  type_error(j, name);
}
}  // namespace

bool Decode<bool>::get(const Json& j) {
  if (!j.is_boolean()) type_error(j, "a boolean");
  return j.get<bool>();
}
std::string Decode<std::string>::get(const Json& j) {
  if (!j.is_string()) type_error(j, "a string");
  return j.get<std::string>();
}
uint8_t Decode<uint8_t>::get(const Json& j) { return integer<uint8_t>(j, "u8"); }
uint32_t Decode<uint32_t>::get(const Json& j) { return integer<uint32_t>(j, "u32"); }
int32_t Decode<int32_t>::get(const Json& j) { return integer<int32_t>(j, "i32"); }
uint64_t Decode<uint64_t>::get(const Json& j) { return integer<uint64_t>(j, "u64"); }
int64_t Decode<int64_t>::get(const Json& j) { return integer<int64_t>(j, "i64"); }
// Integers are accepted too; the double is rounded to the nearest float.
float Decode<float>::get(const Json& j) {
  if (!j.is_number()) type_error(j, "f32");
  return static_cast<float>(j.get<double>());
}
double Decode<double>::get(const Json& j) {
  if (!j.is_number()) type_error(j, "f64");
  return j.get<double>();
}

void expect_object(const Json& j, const char* what) {
  if (!j.is_object()) type_error(j, what);
}

// The replace handler turns invalid UTF-8 inside strings into U+FFFD instead of throwing; other
// non-ASCII text is written as it is.
std::string pretty_json(const Json& j) { return j.dump(2, ' ', false, Json::error_handler_t::replace); }

}  // namespace halvex
