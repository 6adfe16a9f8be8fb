/*
 * Ties the pools to one idle event, brings a crawl to a standstill and settles its ledger.
 * StopAndWait raises the flag, stops the pools, waits for the crawl thread and then for the pools,
 * and closes the ledger only after that. The destructor goes through it before ending the rule and
 * library checks.
 */
#include "crawler/state/crawl.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "mainwindow/control_ids.h"
#include "platform/sync/pump_messages.h"

namespace tarvik {

Crawl::Crawl(WindowModel& window, std::string runDirectory)
    : window(window), settings(window, std::move(runDirectory)), log(window) {
  for (ThreadPool* pool : {&categoryPool, &collectPool, &downloadPool}) {
    pool->SetIdleSignal(&poolsIdle);
  }
  // Turning to the log page marks its entries as seen.
  window.SetChangeHandler(kTabPages, [this] { log.PageTurned(); });
}

Crawl::~Crawl() {
  // Removed first: the handler captures this object, and the waits below go on handling window
  // messages.
  window.SetChangeHandler(kTabPages, nullptr);
  StopAndWait();
  ruleCancel->store(true);
  ruleThread.WaitPumping();
  verifyCancel.store(true);
  verifyThread.WaitPumping();
}

void Crawl::StopAndWait() {
  stopFlag->store(true);
  for (ThreadPool* pool : {&categoryPool, &collectPool, &downloadPool}) {
    pool->Stop(StopMode::DropNoWait);
  }
  crawlThread.WaitPumping();
  // No timer that frees the objects anyway: with every transfer aborted the
  // tasks leave within moments, and none may find its objects gone.
  while (categoryPool.State() != PoolState::Stopped || collectPool.State() != PoolState::Stopped ||
         downloadPool.State() != PoolState::Stopped) {
    PumpMessages();
    // At most 20 ms at a time: three pools share one auto-reset event, so signals can merge, and
    // messages need handling even when none comes.
    poolsIdle.Wait(20);
  }
  CloseLedger(true);
}

void Crawl::WakePictureLoops() {
  std::lock_guard lock(pictureLoopMutex);
  for (TransferLoop* loop : pictureLoops) {
    // An entry is null while its lane has no loop; the lock keeps a loop from clearing its entry
    // while it is being woken.
    if (loop != nullptr) loop->Wake();
  }
}

LedgerRunFigures Crawl::CountersNow() const {
  const CrawlCounters& c = counters;
  return {.galleries = c.galleryCount.load(),
          .images = c.totalImageCount.load(),
          .saved = c.downloadedCount.load(),
          .skipped = c.skippedImageCount.load(),
          .failed = c.failedImageCount.load(),
          .pagesFailed = c.failedPageCount.load()};
}

void Crawl::CloseLedger(bool interrupted) {
  // A second call finds the ledger closed and does nothing, so a run is recorded once.
  if (!ledger.IsOpen()) return;
  LedgerRunFigures now = CountersNow();
  // 500 saved now against 480 at the start is recorded as 20.
  const LedgerRunFigures& start = countersAtStart;
  ledger.EndRun({.galleries = now.galleries - start.galleries,
                 .images = now.images - start.images,
                 .saved = now.saved - start.saved,
                 .skipped = now.skipped - start.skipped,
                 .failed = now.failed - start.failed,
                 .pagesFailed = now.pagesFailed - start.pagesFailed,
                 .interrupted = interrupted});
  // Done before Close, while the failures can be read from the open ledger instead of opening it
  // again from crawlRoot.
  RememberFailedGalleries();
  ledger.Close();
}

void Crawl::RememberFailedGalleries() {
  std::vector<LedgerFailure> failures;
  if (ledger.IsOpen()) {
    failures = ledger.Failures();
  } else {
    Ledger reader;
    if (reader.Open(crawlRoot, LedgerAccess::kRead).status == LedgerStatus::kOpen) {
      failures = reader.Failures();
    }
  }
  std::unordered_set<std::string> urls;
  for (LedgerFailure& failure : failures) urls.insert(std::move(failure.galleryUrl));
  // A ledger that could not be opened leaves this set empty.
  galleries.NoteFailedGalleries(std::move(urls));
}

}  // namespace tarvik
