#include "crawler/crawl_globals.h"

#include "mainwindow/control_ids.h"
#include "platform/sync/pump_messages.h"

namespace tarvik {
namespace {

std::unique_ptr<CrawlGlobals> globals;

}  // namespace

void CreateGlobalObjects(WindowModel& window, std::string runDirectory) {
  globals = std::make_unique<CrawlGlobals>(window, std::move(runDirectory));
  for (ThreadPool* pool : {&globals->categoryPool, &globals->collectPool, &globals->downloadPool}) {
    pool->SetIdleSignal(&globals->poolsIdle);
  }
  // Turning to the log page marks its entries as seen.
  window.SetChangeHandler(kTabPages, [] { Globals().log.PageTurned(); });
}

void StopCrawlAndWait() {
  CrawlGlobals& g = *globals;
  g.stopFlag->store(true);
  for (ThreadPool* pool : {&g.categoryPool, &g.collectPool, &g.downloadPool}) {
    pool->Stop(StopMode::DropNoWait);
  }
  g.crawlThread.WaitPumping();
  // No timer that frees the objects anyway: with every transfer aborted the
  // tasks leave within moments, and none may find its objects gone.
  while (g.categoryPool.State() != PoolState::Stopped ||
         g.collectPool.State() != PoolState::Stopped ||
         g.downloadPool.State() != PoolState::Stopped) {
    PumpMessages();
    g.poolsIdle.Wait(20);
  }
  CloseLedger(true);
}

LedgerRunFigures CountersNow() {
  const CrawlCounters& c = globals->counters;
  return {.galleries = c.galleryCount.load(),
          .images = c.totalImageCount.load(),
          .saved = c.downloadedCount.load(),
          .skipped = c.skippedImageCount.load(),
          .failed = c.failedImageCount.load(),
          .pagesFailed = c.failedPageCount.load()};
}

void CloseLedger(bool interrupted) {
  CrawlGlobals& g = *globals;
  if (!g.ledger.IsOpen()) return;
  LedgerRunFigures now = CountersNow();
  const LedgerRunFigures& start = g.countersAtStart;
  g.ledger.EndRun({.galleries = now.galleries - start.galleries,
                   .images = now.images - start.images,
                   .saved = now.saved - start.saved,
                   .skipped = now.skipped - start.skipped,
                   .failed = now.failed - start.failed,
                   .pagesFailed = now.pagesFailed - start.pagesFailed,
                   .interrupted = interrupted});
  g.ledger.Close();
}

void DestroyGlobalObjects() {
  if (!globals) return;
  StopCrawlAndWait();
  globals->ruleCancel->store(true);
  globals->ruleThread.WaitPumping();
  globals.reset();
}

CrawlGlobals& Globals() { return *globals; }

}  // namespace tarvik
