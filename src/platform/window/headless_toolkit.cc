/*
 * Stands in for a real window's dialogs, clipboard and message queue. Calls are recorded under one
 * mutex and handed out as copies, so another thread can script answers and inspect results. Posted
 * tasks wait in a queue until RunPending runs them on the constructing thread, directly or through
 * the PumpMessages hook.
 */
#include "platform/window/headless_toolkit.h"

#include <utility>

#include "platform/sync/pump_messages.h"

namespace tarvik {

HeadlessToolkit::HeadlessToolkit() : windowThread_(std::this_thread::get_id()) {}

HeadlessToolkit::~HeadlessToolkit() {
  // The hook holds a pointer to this object, so it has to go before the object does.
  if (pumpInstalled_) SetPumpMessagesHook({});
}

std::string HeadlessToolkit::BrowseFolder(std::string_view title, bool showFiles,
                                          std::string_view startAt) {
  std::lock_guard<std::mutex> lock(mutex_);
  asked_.push_back(Question{std::string(title), showFiles, std::string(startAt)});
  // The question is already recorded, so a cancelled dialog shows up in Asked() too.
  if (answers_.empty()) return {};
  std::string answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

void HeadlessToolkit::AddBrowseAnswer(std::string path) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.push_back(std::move(path));
}

bool HeadlessToolkit::OpenFolder(std::string_view path) {
  std::lock_guard<std::mutex> lock(mutex_);
  opened_.emplace_back(path);
  return true;
}

void HeadlessToolkit::CopyText(std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  copied_.assign(text);
}

std::string HeadlessToolkit::ConfigFolder() {
  std::lock_guard<std::mutex> lock(mutex_);
  return configFolder_;
}

void HeadlessToolkit::SetConfigFolder(std::string folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  configFolder_ = std::move(folder);
}

std::vector<std::string> HeadlessToolkit::Opened() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opened_;
}

std::string HeadlessToolkit::Copied() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return copied_;
}

std::vector<HeadlessToolkit::Question> HeadlessToolkit::Asked() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return asked_;
}

void HeadlessToolkit::Post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.push_back(std::move(task));
}

int HeadlessToolkit::RunPending() {
  if (std::this_thread::get_id() != windowThread_) return 0;
  int ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (pending_.empty()) return ran;
      task = std::move(pending_.front());
      // Taken off the queue before it runs, so a task that pumps again cannot start itself a
      // second time. Tasks run by such an inner call are in that call's count, not in this one.
      pending_.pop_front();
    }
    // Without the lock: a task may post or pump again.
    if (task) task();
    // An empty task is counted although there was nothing to call.
    ++ran;
  }
}

void HeadlessToolkit::InstallPump() {
  SetPumpMessagesHook([this] { RunPending(); });
  pumpInstalled_ = true;
}

}  // namespace tarvik
