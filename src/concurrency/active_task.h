// ActiveTask: keeps a task counter of the status bar one higher for as long
// as the guard lives, whichever way the task leaves its scope.
#pragma once

#include <atomic>
#include <cstdint>

namespace tarvik {

class ActiveTask {
 public:
  explicit ActiveTask(std::atomic<int32_t>& counter) : counter_(counter) { counter_.fetch_add(1); }
  ~ActiveTask() { counter_.fetch_sub(1); }
  ActiveTask(const ActiveTask&) = delete;
  ActiveTask& operator=(const ActiveTask&) = delete;

 private:
  std::atomic<int32_t>& counter_;
};

}  // namespace tarvik
