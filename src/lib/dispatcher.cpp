#include "lib/dispatcher.h"

#include <exception>

namespace halvex {

const Json* Args::find(const char* key) const {
  if (!obj_.is_object()) return nullptr;
  auto it = obj_.find(key);
  return it == obj_.end() ? nullptr : &*it;
}

void Registry::add(std::string name, CommandFn fn) {
  if (!commands_.contains(name)) order_.push_back(name);
  commands_[std::move(name)] = std::move(fn);
}

const CommandFn* Registry::find(std::string_view name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

std::vector<std::string> Registry::names() const { return order_; }

Result<Json> dispatch(const Registry& reg, Context& ctx, std::string_view name, const Json& args) {
  const CommandFn* fn = reg.find(name);
  if (!fn) return fail("Command " + std::string(name) + " not found");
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

}  // namespace halvex
