#include "platform/http/transfer_loop.h"

#include <curl/curl.h>

#include <algorithm>
#include <utility>

#include "platform/http/curl_share.h"
#include "platform/http/http_component.h"
#include "platform/http/http_transfer.h"

namespace tarvik {

struct TransferLoop::Entry {
  HttpComponent* component;
  std::shared_ptr<HttpTransfer> transfer;
  PreparedTransfer prepared;
  std::function<void()> done;
  bool ended = false;
  CURLcode result = CURLE_OK;
};

// CurlShare first: it initialises libcurl for the process.
TransferLoop::TransferLoop() : multi_((CurlShare(), NewMultiHandle())) {}

TransferLoop::~TransferLoop() {
  for (const std::unique_ptr<Entry>& entry : running_) {
    curl_multi_remove_handle(multi_, entry->component->curl_);
  }
  running_.clear();
  if (multi_ != nullptr) curl_multi_cleanup(multi_);
}

bool TransferLoop::Add(HttpComponent& component, std::shared_ptr<HttpTransfer> transfer,
                       std::function<void()> done) {
  auto entry = std::make_unique<Entry>();
  entry->component = &component;
  entry->transfer = std::move(transfer);
  entry->done = std::move(done);
  component.Prepare(*entry->transfer, entry->prepared);
  if (multi_ == nullptr || curl_multi_add_handle(multi_, component.curl_) != CURLM_OK) {
    TransferOutcome outcome;
    HttpResponseData response =
        component.Finish(*entry->transfer, entry->prepared, CURLE_OUT_OF_MEMORY, outcome);
    component.EndSend(std::move(response), std::move(outcome));
    return false;
  }
  running_.push_back(std::move(entry));
  return true;
}

std::vector<std::unique_ptr<TransferLoop::Entry>> TransferLoop::TakeEnded() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    for (const std::unique_ptr<Entry>& entry : running_) {
      if (entry->component->curl_ == message->easy_handle) {
        entry->ended = true;
        entry->result = message->data.result;
        break;
      }
    }
  }
  std::vector<std::unique_ptr<Entry>> ended;
  for (std::unique_ptr<Entry>& entry : running_) {
    // An abort needs no data to arrive: it is looked at on every turn.
    if (!entry->ended && entry->transfer->Cancelled()) {
      entry->ended = true;
      entry->result = CURLE_ABORTED_BY_CALLBACK;
    }
    if (!entry->ended) continue;
    curl_multi_remove_handle(multi_, entry->component->curl_);
    ended.push_back(std::move(entry));
  }
  std::erase(running_, nullptr);
  return ended;
}

int32_t TransferLoop::Run(int32_t maxWaitMs) {
  if (multi_ == nullptr) return 0;
  // A transfer just added has a timer that has already expired, so the wait
  // ends at once and the perform below starts it.
  curl_multi_poll(multi_, nullptr, 0, std::max(maxWaitMs, 0), nullptr);
  int stillRunning = 0;
  curl_multi_perform(multi_, &stillRunning);
  // Each done may start the next transfer on this loop, so the ended ones
  // are out of running_ before any done runs.
  for (std::unique_ptr<Entry>& entry : TakeEnded()) {
    TransferOutcome outcome;
    HttpResponseData response =
        entry->component->Finish(*entry->transfer, entry->prepared, entry->result, outcome);
    entry->component->EndSend(std::move(response), std::move(outcome));
    std::function<void()> done = std::move(entry->done);
    entry.reset();
    if (done) done();
  }
  return Running();
}

void TransferLoop::Wake() {
  if (multi_ != nullptr) curl_multi_wakeup(multi_);
}

}  // namespace tarvik
