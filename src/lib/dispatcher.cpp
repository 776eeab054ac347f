/*
 * Stores commands by name and runs them, turning every failure into an error text. add wraps a
 * JSON-returning command as an answer command. dispatch_answer looks up the name, passes an empty
 * object for null arguments and catches argument, standard and unknown exceptions. dispatch then
 * parses pre-written text back into a document.
 */
#include "lib/dispatcher.h"

#include <exception>

namespace halvex {

const Json* Args::find(const char* key) const {
  // For arguments that are not an object, every key reads as absent, so required keys report as
  // missing.
  if (!obj_.is_object()) return nullptr;
  auto it = obj_.find(key);
  return it == obj_.end() ? nullptr : &*it;
}

void Registry::add(std::string name, CommandFn fn) {
  add_answer(std::move(name), [fn = std::move(fn)](Context& ctx, const Args& args) -> Result<Answer> {
    auto r = fn(ctx, args);
    if (!r) return fail(std::move(r.error()));
    return Answer(std::move(*r));
  });
}

void Registry::add_answer(std::string name, AnswerFn fn) {
  // Adding a name again replaces its function but keeps its first place in names().
  if (!commands_.contains(name)) order_.push_back(name);
  commands_[std::move(name)] = std::move(fn);
}

const AnswerFn* Registry::find(std::string_view name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

std::vector<std::string> Registry::names() const { return order_; }

Result<Answer> dispatch_answer(const Registry& reg, Context& ctx, std::string_view name, const Json& args) {
  const AnswerFn* fn = reg.find(name);
  if (!fn) return fail("Command " + std::string(name) + " not found");
  // This is static because Args keeps a reference to the object it reads.
  static const Json empty = Json::object();
  try {
    return (*fn)(ctx, Args(name, args.is_null() ? empty : args));
  } catch (const Args::ArgError& e) {
    return fail(e.text);
  } catch (const std::exception& e) {
    return fail("Command " + std::string(name) + " failed: " + e.what());
  } catch (...) {
    return fail("Command " + std::string(name) + " failed");
  }
}

Result<Json> dispatch(const Registry& reg, Context& ctx, std::string_view name, const Json& args) {
  auto r = dispatch_answer(reg, ctx, name, args);
  if (!r) return fail(std::move(r.error()));
  if (auto* value = std::get_if<Json>(&*r)) return std::move(*value);
  try {
    return Json::parse(std::get<JsonText>(*r).text);
  } catch (const std::exception& e) {
    return fail("Command " + std::string(name) + " failed: " + e.what());
  }
}

}  // namespace halvex
