#include "platform/sync/thread_end.h"

#include <vector>

#include "platform/sync/thread_end_system.h"

namespace tarvik {
namespace {

struct EndWork {
  void (*work)(void*);
  void* argument;
};
using EndList = std::vector<EndWork>;

thread_local EndList* endList = nullptr;  // a plain pointer: no exit work of its own

void RunList(EndList* list) {
  for (auto work = list->rbegin(); work != list->rend(); ++work) work->work(work->argument);
  delete list;
}

}  // namespace

void AtThreadEnd(void (*work)(void*), void* argument) {
  if (endList == nullptr) {
    endList = new EndList;
    WatchThreadEnd(endList);
  }
  endList->push_back({work, argument});
}

void RunThreadEndWork() {
  // End work may register more (it may use what it is about to free).
  while (EndList* list = std::exchange(endList, nullptr)) {
    WatchThreadEnd(nullptr);
    RunList(list);
  }
}

void RunEndWorkAtExit(void* list) {
  if (endList == list) endList = nullptr;
  RunList(static_cast<EndList*>(list));
  RunThreadEndWork();
}

}  // namespace tarvik
