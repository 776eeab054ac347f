#pragma once
// Runs command tasks off the caller's thread. Commands block on files, processes and the network,
// so the pool grows a thread whenever every thread is busy (up to a cap) and lets idle ones go.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace halvex {

class WorkerPool {
 public:
  explicit WorkerPool(size_t max_threads = 64);
  ~WorkerPool();  // finishes queued tasks, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> task);
  // Threads started so far.
  size_t thread_count();

 private:
  void worker_loop();

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  size_t max_threads_;
  bool stopping_ = false;
};

}  // namespace halvex
