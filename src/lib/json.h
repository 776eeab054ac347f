#pragma once
// JSON conventions shared by every command: ordered keys, strict argument decoding,
// floats written as their shortest round-trip text.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace halvex {

using Json = nlohmann::ordered_json;

// A decoding failure; its text becomes the {detail} of the dispatcher's invalid-args error.
struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Encodes a 32-bit float as the shortest text that reads back as the same float; non-finite → null.
Json f32_json(float v);
// The double that f32_json stores for a finite float: the one nearest to the float's shortest text.
double f32_double(float v);
Json f64_json(double v);
template <class T>
Json opt_json(const std::optional<T>& v) {
  if (!v) return nullptr;
  if constexpr (std::is_same_v<T, float>) return f32_json(*v);
  else if constexpr (std::is_same_v<T, double>) return f64_json(*v);
  else return Json(*v);
}

// A short description of a JSON value for error details, e.g. "floating point `143.98`".
std::string describe_json(const Json& j);

// Strict decoders. Each throws DecodeError with a reader-style detail.
template <class T>
struct Decode;

template <class T>
T decode(const Json& j) {
  return Decode<T>::get(j);
}

template <>
struct Decode<bool> {
  static bool get(const Json& j);
};
template <>
struct Decode<std::string> {
  static std::string get(const Json& j);
};
template <>
struct Decode<uint8_t> {
  static uint8_t get(const Json& j);
};
template <>
struct Decode<uint32_t> {
  static uint32_t get(const Json& j);
};
template <>
struct Decode<int32_t> {
  static int32_t get(const Json& j);
};
template <>
struct Decode<uint64_t> {
  static uint64_t get(const Json& j);
};
template <>
struct Decode<int64_t> {
  static int64_t get(const Json& j);
};
template <>
struct Decode<float> {
  static float get(const Json& j);
};
template <>
struct Decode<double> {
  static double get(const Json& j);
};
template <>
struct Decode<Json> {
  static Json get(const Json& j) { return j; }
};

template <class T>
struct Decode<std::optional<T>> {
  static std::optional<T> get(const Json& j) {
    if (j.is_null()) return std::nullopt;
    return decode<T>(j);
  }
};

template <class T>
struct Decode<std::vector<T>> {
  static std::vector<T> get(const Json& j) {
    if (!j.is_array()) throw DecodeError("invalid type: " + describe_json(j) + ", expected a sequence");
    std::vector<T> out;
    out.reserve(j.size());
    for (const auto& e : j) out.push_back(decode<T>(e));
    return out;
  }
};

template <class T>
struct Decode<std::map<std::string, T>> {
  static std::map<std::string, T> get(const Json& j) {
    if (!j.is_object()) throw DecodeError("invalid type: " + describe_json(j) + ", expected a map");
    std::map<std::string, T> out;
    for (auto it = j.begin(); it != j.end(); ++it) out.emplace(it.key(), decode<T>(it.value()));
    return out;
  }
};

// Records: a record type R provides `static R from_json(const Json&)` built with the helpers below.
template <class T>
requires requires(const Json& j) { T::from_json(j); }
struct Decode<T> {
  static T get(const Json& j) { return T::from_json(j); }
};

// Throws unless j is an object; `what` names the record, e.g. "struct RealtimeStats".
void expect_object(const Json& j, const char* what);

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// A record field: required fields fail with "missing field `key`", optional ones may be absent or null.
template <class T>
T field(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if constexpr (is_optional<T>::value) return std::nullopt;
    else throw DecodeError(std::string("missing field `") + key + "`");
  }
  return decode<T>(*it);
}

// Pretty JSON with two-space indent, as the program's own files are written.
std::string pretty_json(const Json& j);

}  // namespace halvex
