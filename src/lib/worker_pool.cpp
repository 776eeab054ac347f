#include "lib/worker_pool.h"

#ifdef _WIN32
#include <objbase.h>
#endif

namespace halvex {

WorkerPool::WorkerPool(size_t max_threads) : max_threads_(max_threads ? max_threads : 1) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    // Idle threads already waiting will pick it up; otherwise add one, so a blocked task never
    // holds up the next.
    if (idle_ < queue_.size() && threads_.size() < max_threads_) threads_.emplace_back([this] { worker_loop(); });
  }
  cv_.notify_one();
}

size_t WorkerPool::thread_count() {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void WorkerPool::worker_loop() {
#ifdef _WIN32
  // Tasks use WMI and the shell, which need COM on their thread; set up here and released when
  // the loop ends, before the thread does (not in a thread-local destructor, whose order at thread
  // exit is not ours to choose).
  struct Com {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ~Com() {
      if (SUCCEEDED(hr)) CoUninitialize();
    }
  } com;
#endif
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // stopping with nothing left
    auto task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace halvex
