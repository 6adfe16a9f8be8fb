/*
 * Counts requests per path and in total, and optionally keeps them whole. Record and the readers
 * defined here take the same mutex, so each call sees counters that agree; Kinds sorts the
 * per-path counts into groups only when asked.
 */
#include "demo/demo_request_log.h"

namespace tarvik {

void DemoRequestLog::Record(DemoRequest request) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The path must be read before the request is moved into entries_ below.
  ++perPath_[request.path];
  ++total_;
  if (keepEntries_.load()) entries_.push_back(std::move(request));
}

std::vector<DemoRequest> DemoRequestLog::Entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_;
}

int DemoRequestLog::Count(std::string_view path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = perPath_.find(std::string(path));
  return it == perPath_.end() ? 0 : it->second;
}

int DemoRequestLog::Total() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return total_;
}

DemoRequestKinds DemoRequestLog::Kinds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  DemoRequestKinds kinds;
  for (const auto& [path, count] : perPath_) {
    // The order of the tests matters: "/a/list_3_2.html" also ends in ".html" and must be taken as
    // a list page first.
    int* kind = &kinds.other;
    if (path == "/" || path == "/index.html") {
      kind = &kinds.home;
    } else if (path.rfind("/pic/", 0) == 0) {
      kind = &kinds.pictures;
    } else if (path.find("/list_") != std::string::npos ||
               (path.size() > 1 && path.back() == '/')) {
      kind = &kinds.list;
    } else if (path.size() > 5 && path.compare(path.size() - 5, 5, ".html") == 0) {
      kind = &kinds.gallery;
    }
    *kind += count;
  }
  return kinds;
}

void DemoRequestLog::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
  perPath_.clear();
  total_ = 0;
  connections_.store(0);
}

}  // namespace tarvik
