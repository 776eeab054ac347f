#pragma once
// The registry of named commands and the dispatcher that decodes arguments, runs a command and
// encodes its answer.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/context.h"
#include "lib/json.h"
#include "lib/result.h"

namespace halvex {

// Reads a command's arguments by their camelCase keys; failures carry the dispatcher's texts.
class Args {
 public:
  Args(std::string_view command, const Json& obj) : command_(command), obj_(obj) {}

  template <class T>
  T required(const char* key) const {
    const Json* v = find(key);
    if (!v) throw ArgError("command " + std::string(command_) + " missing required key " + key);
    return convert<T>(key, *v);
  }
  template <class T>
  std::optional<T> optional(const char* key) const {
    const Json* v = find(key);
    if (!v || v->is_null()) return std::nullopt;
    return convert<T>(key, *v);
  }

  struct ArgError {
    std::string text;
  };

 private:
  const Json* find(const char* key) const;
  template <class T>
  T convert(const char* key, const Json& v) const {
    try {
      return decode<T>(v);
    } catch (const DecodeError& e) {
      throw ArgError("invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
                     "`: " + e.what());
    } catch (const nlohmann::json::exception& e) {
      throw ArgError("invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
                     "`: " + e.what());
    }
  }
  std::string_view command_;
  const Json& obj_;
};

// Decodes its arguments, runs the command body, encodes the value.
using CommandFn = std::function<Result<Json>(Context&, const Args&)>;

// An answer already written as compact JSON text, exactly the text the front doors would make of
// the value. For an answer so large that building its document first costs more than the command.
struct JsonText {
  std::string text;
};
using Answer = std::variant<Json, JsonText>;
using AnswerFn = std::function<Result<Answer>(Context&, const Args&)>;

class Registry {
 public:
  void add(std::string name, CommandFn fn);
  // A command that may answer with pre-written text.
  void add_answer(std::string name, AnswerFn fn);
  const AnswerFn* find(std::string_view name) const;
  std::vector<std::string> names() const;  // in registration order

 private:
  std::map<std::string, AnswerFn, std::less<>> commands_;
  std::vector<std::string> order_;
};

// The registry with every command that is built.
const Registry& command_registry();

// Runs one call to its end: never throws; an unknown name, a decoding failure or a stray exception
// all become error texts.
Result<Json> dispatch(const Registry& reg, Context& ctx, std::string_view name, const Json& args);

// The same, with a command's pre-written text handed on as it is rather than parsed back.
Result<Answer> dispatch_answer(const Registry& reg, Context& ctx, std::string_view name, const Json& args);

// Wraps a typed result into the registry's JSON result.
template <class T>
Result<Json> to_json_result(Result<T>&& r) {
  if (!r) return fail(std::move(r.error()));
  if constexpr (std::is_void_v<T>) return Json(nullptr);
  else if constexpr (requires(const T& t) { t.to_json(); }) return r->to_json();
  else return Json(std::move(*r));
}

}  // namespace halvex
