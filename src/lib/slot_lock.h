#pragma once
// The lock of a process-wide slot. A holder that leaves by an exception may have left the slot
// half-changed, so the lock stays broken and every later call reports it instead of going on.
#include <exception>
#include <mutex>

#include "lib/result.h"

namespace halvex {

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

struct SlotLock {
  std::mutex mutex;
  bool poisoned = false;
};

// Runs `body` (returning a Result) under the lock.
template <class F>
auto with_slot_lock(SlotLock& slot, F&& body) -> decltype(body()) {
  std::lock_guard lock(slot.mutex);
  if (slot.poisoned) return fail(kPoisonedLock);
  struct Mark {
    SlotLock& slot;
    int on_entry = std::uncaught_exceptions();
    ~Mark() {
      if (std::uncaught_exceptions() > on_entry) slot.poisoned = true;
    }
  } mark{slot};
  return body();
}

}  // namespace halvex
