// Crawl: everything one crawler shares between its thread, its three pools
// and the window's buttons: the queues between the stages, the pools, the
// counters, the ledger, the gate every request waits at. The window and the
// headless run each own one; it runs one crawl at a time, each Start
// beginning from zero, and two of them may run side by side in one process.
//
// Stage tasks are handed the object they belong to; nothing reaches it
// through a process-wide accessor.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "concurrency/critical_section.h"
#include "concurrency/memory_queue.h"
#include "concurrency/thread_object.h"
#include "concurrency/thread_pool.h"
#include "crawler/politeness/host_gate.h"
#include "crawler/politeness/network_settings.h"
#include "crawler/politeness/retry_policy.h"
#include "crawler/report/crawl_events.h"
#include "crawler/report/crawl_log.h"
#include "crawler/report/crawl_report.h"
#include "crawler/state/gallery_table.h"
#include "crawler/state/pace_estimate.h"
#include "ledger/ledger.h"
#include "mainwindow/crawl_settings.h"
#include "platform/http/http_component.h"
#include "platform/http/transfer_loop.h"
#include "platform/sync/event.h"
#include "platform/window/window_model.h"

namespace tarvik {

// The counters of the current crawl. Start sets them to zero (nextRowNumber
// to 1); the two active-task counts are never reset. Changed with atomic
// operations and read with plain loads.
struct CrawlCounters {
  std::atomic<int32_t> downloadedCount{0};      // pictures written
  std::atomic<int32_t> totalImageCount{0};      // pictures announced by galleries
  std::atomic<int32_t> activeCollectTasks{0};   // gallery tasks at work
  std::atomic<int32_t> activeDownloadTasks{0};  // download tasks writing a file
  std::atomic<int32_t> nextRowNumber{0};        // advanced under sharedLock
  // Not shown in the status bar; the headless summary reports them.
  std::atomic<int32_t> failedImageCount{0};   // pictures given up after retries
  std::atomic<int32_t> skippedImageCount{0};  // pictures already on disk
  std::atomic<int32_t> galleryCount{0};       // rows added
  std::atomic<int32_t> failedPageCount{0};    // pages given up after retries
  // The pages read and the time their exchanges took (politeness waits left
  // out): the speed an estimate measures.
  std::atomic<int32_t> pagesRead{0};
  std::atomic<int64_t> pageMilliseconds{0};
};

// The limits of the crawl's transfers. Written only while no crawl runs.
struct CrawlLimits {
  TransferLimits page{.totalMs = 120'000,
                      .lowSpeedBytesPerSecond = 1024,
                      .lowSpeedSeconds = 30,
                      .maxBodyBytes = int64_t{32} << 20};
  TransferLimits picture{.totalMs = 600'000,
                         .lowSpeedBytesPerSecond = 1024,
                         .lowSpeedSeconds = 30,
                         .maxBodyBytes = int64_t{200} << 20};
  // The pause before a second attempt; the third waits twice as long.
  int32_t retryDelayMs = 1000;
  // A crawl at least this long tells the desktop how it ended (when the
  // box asks for it): the user has likely turned to something else.
  int64_t desktopNoticeAfterMs = 30'000;
};

// Where the crawl is, as the buttons and the status bar's fourth pane show.
enum class CrawlState : int32_t { kIdle, kRunning, kPaused, kStopping, kStopped, kDone };

struct Crawl {
  // A crawler for the window whose controls it reads and writes;
  // |runDirectory| (GBK) holds the default picture root. Window thread.
  Crawl(WindowModel& window, std::string runDirectory);
  // Stops a running crawl (its transfers end at once, queued work is
  // dropped) and waits, handling window messages, until the crawl, every
  // task and the rule check have let go. Window thread.
  ~Crawl();
  Crawl(const Crawl&) = delete;
  Crawl& operator=(const Crawl&) = delete;

  // Raises the stop flag (every transfer ends within a tenth of a second),
  // stops the pools without running queued work, and waits, handling window
  // messages, until the crawl and every task have let go; then closes the
  // ledger as interrupted. Nothing is left running afterwards. Window thread.
  void StopAndWait();

  // True once Stop (or closing) has been asked for in this crawl.
  bool StopRequested() const { return stopFlag->load(); }

  // The counters now, as figures for the ledger.
  LedgerRunFigures CountersNow() const;

  // Records the run's figures in the ledger and closes it (the picture root
  // is free for another crawl); nothing when it is not open. Only once no
  // task of the crawl can run any more.
  void CloseLedger(bool interrupted);

  // Tells the gallery table which galleries the ledger of crawlRoot lists
  // failed pictures for (the open ledger, else the one on disk), so the
  // window offers a retry only where there is something to retry.
  void RememberFailedGalleries();

  WindowModel& window;
  CrawlSettings settings;  // reads the controls at the moment of use
  CrawlLimits limits;
  // Raised by Stop and by closing: every transfer of the crawl ends within
  // a tenth of a second and the tasks leave. Lowered when a crawl starts.
  std::shared_ptr<std::atomic<bool>> stopFlag = std::make_shared<std::atomic<bool>>(false);
  // Raised when a pool runs dry or is torn down; declared before the pools,
  // which signal it until they are gone.
  Event poolsIdle{Event::ResetMode::Auto, false};
  CrawlReport report;
  CrawlLog log;            // the report, as the window's log page shows it
  CrawlEvents events;      // for a program following the crawl
  GalleryTable galleries;  // what image jobs refer to
  std::atomic<CrawlState> state{CrawlState::kIdle};
  // When the crawl started (on the gate's clock), for its time.
  std::atomic<int64_t> startedMs{0};
  // How fast pictures are fetched lately, for the time left.
  PaceEstimate pace;
  // Raised once every list and gallery page has been read: no gallery will
  // add to totalImageCount any more, so the time left is no longer a lower
  // bound.
  std::atomic<bool> totalSettled{false};
  // Hears how each crawl ended (the status bar's message, GBK). Set before
  // the first Start; runs on the thread that saw the end.
  std::function<void(const std::string&)> onEnd;
  // How the site is reached, read when the crawl starts; the gate every
  // request waits at and how a failed request is asked again.
  CrawlNetwork network;
  HostGate gate;
  RetryPolicy retry{gate, stopFlag};
  // Pictures fetched at once (the download threads setting), read when the
  // crawl starts.
  std::atomic<int32_t> downloadSlots{1};
  // Makes the picture loops that run look at the image queue now rather
  // than when their next transfer ends: a gallery's pictures were just
  // queued. Any thread.
  void WakePictureLoops();
  // Picture loops run at once, each on a thread of the download pool with
  // its share of downloadSlots. One loop keeps a remote site's pictures
  // coming at any speed a network gives; a second lets a fast site (or the
  // disk's work) use a second core.
  static constexpr int32_t kPictureLanes = 2;
  // The running picture loops' transfers, each in its lane; set and cleared
  // by the loops.
  std::mutex pictureLoopMutex;
  TransferLoop* pictureLoops[kPictureLanes] = {};  // guarded by pictureLoopMutex
  // The picture root of the running crawl, fixed when it starts (its ledger
  // and lock belong to it). Written by the crawl thread before any task.
  std::string crawlRoot;
  // The crawl's ledger: open from the crawl's start until every task of it
  // has ended.
  Ledger ledger;
  // The counters when the crawl began (they are never reset), so the ledger
  // records this run's own figures.
  LedgerRunFigures countersAtStart;
  // Set before Start: fetch only the pictures the ledger lists as failed
  // (only those of gallery |retryGalleryUrl| when it is not empty). The
  // crawl takes both when it starts.
  std::atomic<bool> retryFailedOnly{false};
  std::string retryGalleryUrl;
  // Set before Start: keep the ledger in memory only (measurements).
  std::atomic<bool> ledgerInMemory{false};
  // Set before Start: an estimate, a crawl that reads the home, list and
  // gallery pages only and writes nothing. The crawl takes it when it starts
  // into |dryRun|, which its tasks read.
  std::atomic<bool> dryRunOnly{false};
  bool dryRun = false;
  ThreadObject crawlThread;
  // The rule check of "测试规则", and what cancels it when the crawler goes.
  ThreadObject ruleThread;
  std::shared_ptr<std::atomic<bool>> ruleCancel = std::make_shared<std::atomic<bool>>(false);
  // The library check of "校验图片", and what ends it when the crawler goes.
  ThreadObject verifyThread;
  std::atomic<bool> verifyCancel{false};
  CriticalSection sharedLock;
  MemoryQueue categoryQueue;
  MemoryQueue listPageQueue;
  // One ImageJob record per picture: gallery, row and number travel together.
  MemoryQueue imageQueue;
  ThreadPool categoryPool;
  ThreadPool collectPool;
  ThreadPool downloadPool;
  CrawlCounters counters;
};

}  // namespace tarvik
