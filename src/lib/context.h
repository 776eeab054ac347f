#pragma once
// What every command receives: the platform services, the event emitter and the process-wide slots.
#include <memory>
#include <mutex>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "lib/json.h"
#include "platform/platform.h"

namespace halvex {

// Pushes a named event with a JSON payload to whoever listens (page, SSE clients, batch output).
// Safe to call from any thread.
class Emitter {
 public:
  virtual ~Emitter() = default;
  virtual void emit(std::string_view name, const Json& payload) = 0;
};

class NullEmitter final : public Emitter {
 public:
  void emit(std::string_view, const Json&) override {}
};

class Context {
 public:
  Context(platform::Platform& p, Emitter& e) : platform_(p), emitter_(e) {}
  ~Context() {
    // Slots may hold threads that call back into the platform: drop them first.
    std::lock_guard lock(slots_mutex_);
    slots_.clear();
  }

  platform::Platform& platform() { return platform_; }
  Emitter& emitter() { return emitter_; }

  // A process-wide slot of type T, created empty on first use and kept for the context's life.
  // T carries its own mutex; this only guards the creation.
  template <class T>
  T& slot() {
    std::lock_guard lock(slots_mutex_);
    auto& p = slots_[std::type_index(typeid(T))];
    if (!p) p = std::shared_ptr<void>(new T(), [](void* q) { delete static_cast<T*>(q); });
    return *static_cast<T*>(p.get());
  }

 private:
  platform::Platform& platform_;
  Emitter& emitter_;
  std::mutex slots_mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
};

}  // namespace halvex
