#include "crawler/stages/download_stage.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "concurrency/active_task.h"
#include "crawler/politeness/network_settings.h"
#include "crawler/stages/gallery_stage.h"
#include "crawler/stages/page_fetch.h"
#include "crawler/state/image_job.h"
#include "fetch/fetch_url.h"
#include "fetch/picture_check.h"
#include "mainwindow/control_ids.h"
#include "platform/fs/file_writer.h"
#include "platform/http/http_component.h"
#include "platform/http/transfer_loop.h"
#include "platform/language/catalogue.h"
#include "site/site_address.h"
#include "text/text.h"

namespace tarvik {
namespace {

// Pictures of one gallery answered 404 one after another before the rest of
// it is given up.
constexpr int32_t kMaxNotFoundInARow = 20;
// The longest the loop waits for the network before it looks at Stop, Pause
// and the queue again.
constexpr int32_t kLoopTurnMs = 50;

// How one attempt at a picture ended: AttemptResult for the retry policy,
// and why it failed for the user.
struct PictureAttempt {
  AttemptResult result;
  std::string reason;  // empty when saved
};

PictureAttempt GaveUp(std::string reason) {
  PictureAttempt failed;
  failed.reason = std::move(reason);
  return failed;
}

// The header text of a picture request: the gallery page as Referer, then
// what the settings add; FetchUrl appends the default lines.
std::string PictureHeaders(const std::string& imageUrl, const std::string& galleryUrl,
                           const CrawlNetwork& network) {
  std::string headers = "Referer:" + galleryUrl;
  if (!network.userAgent.empty()) headers += "\r\nUser-Agent: " + network.userAgent;
  if (std::string cookie = CookieFor(network, imageUrl); !cookie.empty()) {
    headers += "\r\nCookie: " + cookie;
  }
  return headers;
}

// One picture from its job to its end, across its attempts.
struct Picture {
  ImageJob job;
  GalleryEntry gallery;
  std::string path;
  std::string imageUrl;
  std::string host;
  int attempt = 0;          // attempts started
  int64_t notBeforeMs = 0;  // the next attempt's earliest time, on the gate's clock
  bool inFlight = false;
  bool ended = false;  // saved, failed or dropped: leaves the loop
  // The attempt in flight: its turn at the gate, its count in the status
  // bar, its request, and the unnamed file its body streams into.
  std::optional<HostGate::Turn> turn;
  std::optional<ActiveTask> busy;
  std::unique_ptr<HttpComponent> component;
  std::unique_ptr<FileWriter> writer;
  PictureCheck check;
};

// How an attempt's answer is judged: only a whole picture answered 200 is
// kept, and the bytes decide, whatever the answer said it was: an error page
// or a body cut short never takes the picture's name.
PictureAttempt Judge(const FetchResult& fetched, FileWriter& writer, const PictureCheck& check,
                     int attempt) {
  const TransferOutcome& outcome = fetched.outcome;
  if (outcome.code == TransferCode::kWriteFailed)
    return GaveUp(TrArgs("write failed: %1", {writer.Error()}));
  if (!outcome.Completed() || outcome.status != 200) {
    PictureAttempt failed = GaveUp(FailureReason(outcome, attempt));
    failed.result = {.ok = false,
                     .retry = outcome.WorthRetrying(),
                     .outcome = outcome,
                     .retryAfter = fetched.retryAfter};
    return failed;
  }
  // A cut may not happen again.
  if (std::string problem = check.Problem(); !problem.empty()) {
    PictureAttempt failed = GaveUp(problem + " (" + FailureReason(outcome, attempt) + ")");
    failed.result.retry = check.CutShort();
    failed.result.outcome = outcome;
    return failed;
  }
  if (!writer.Commit()) return GaveUp(TrArgs("write failed: %1", {writer.Error()}));
  PictureAttempt saved;
  saved.result.ok = true;
  return saved;
}

// Fetches the crawl's queued pictures, its lane's share of the download
// threads at once, from the one thread it runs on: every transfer moves on
// one TransferLoop, and each picture takes its host's turn at the gate and
// follows the retry policy without holding a thread while it waits.
class PictureLoop {
 public:
  // Takes a free lane of |g| and that lane's share of the download slots.
  explicit PictureLoop(Crawl& g) : g_(g) {
    std::lock_guard lock(g_.pictureLoopMutex);
    // The pool runs no more loops than there are lanes.
    while (lane_ + 1 < Crawl::kPictureLanes && g_.pictureLoops[lane_] != nullptr) ++lane_;
    g_.pictureLoops[lane_] = &loop_;
    const int32_t all = std::max(g_.downloadSlots.load(), 1);
    const int32_t lanes = std::min(all, Crawl::kPictureLanes);
    // The first lanes take what does not divide evenly.
    slots_ = static_cast<size_t>(std::max(1, (all + lanes - 1 - lane_) / lanes));
  }
  ~PictureLoop() {
    std::lock_guard lock(g_.pictureLoopMutex);
    if (g_.pictureLoops[lane_] == &loop_) g_.pictureLoops[lane_] = nullptr;
  }
  PictureLoop(const PictureLoop&) = delete;
  PictureLoop& operator=(const PictureLoop&) = delete;

  void Run();

 private:
  bool TakeJob();
  void StartDue();
  void StartAttempt(Picture& p);
  void AttemptEnded(Picture& p, const FetchResult& fetched);
  void Saved(Picture& p);
  void Failed(Picture& p, const std::string& reason, int attempts);
  int32_t InFlight() const;
  int64_t EarliestWaitingMs() const;
  std::unique_ptr<HttpComponent> TakeComponent();

  Crawl& g_;
  int32_t lane_ = 0;
  size_t slots_ = 1;
  std::vector<std::unique_ptr<Picture>> pictures_;  // at most slots_, waiting or in flight
  std::vector<std::unique_ptr<HttpComponent>> idle_;
  // Last, so that it lets go of any transfer before the components go.
  TransferLoop loop_;
};

void PictureLoop::Run() {
  while (true) {
    const bool stopping = g_.StopRequested() || g_.downloadPool.State() != PoolState::Running;
    const bool paused = !stopping && g_.downloadPool.WaitUntilResumed(0) != 1;
    if (stopping) {
      // A picture Stop interrupted is not a failure of the site.
      for (const std::unique_ptr<Picture>& p : pictures_) p->ended |= !p->inFlight;
    } else if (!paused) {
      while (pictures_.size() < slots_ && TakeJob()) {
      }
      StartDue();
    }
    std::erase_if(pictures_, [](const std::unique_ptr<Picture>& p) { return p->ended; });
    if (pictures_.empty()) {
      // A loop leaves no job behind, paused or not: jobs queued after it
      // ends come with a task of their own.
      if (stopping || g_.imageQueue.Count() == 0) return;
      if (!paused) continue;
    }
    if (InFlight() > 0) {
      Clock& clock = g_.gate.GetClock();
      const int64_t untilDue = EarliestWaitingMs() - clock.NowMs();
      loop_.Run(static_cast<int32_t>(std::clamp<int64_t>(untilDue, 0, kLoopTurnMs)));
    } else if (paused) {
      g_.downloadPool.WaitUntilResumed(kLoopTurnMs);
    } else {
      // Every picture waits for its time: on the gate's clock, which a test
      // may drive.
      Clock& clock = g_.gate.GetClock();
      const int64_t now = clock.NowMs();
      clock.SleepUntil(std::min(EarliestWaitingMs(), now + kLoopTurnMs), *g_.stopFlag);
    }
    std::erase_if(pictures_, [](const std::unique_ptr<Picture>& p) { return p->ended; });
  }
}

// Pops one job: true when there was one, whether or not it became a picture
// to fetch.
bool PictureLoop::TakeJob() {
  std::string record;
  if (g_.imageQueue.PopText(&record) == 0) return false;
  // The job record carries its own picture number, queued with the gallery
  // it belongs to.
  std::optional<ImageJob> job = DecodeImageJob(record);
  if (!job) return true;
  std::optional<GalleryEntry> gallery = g_.galleries.Get(job->gallery);
  if (!gallery) return true;
  auto p = std::make_unique<Picture>();
  p->job = *job;
  // Only missing pictures are queued (StartGallery looked): no second look
  // at the disk here.
  p->path = PicturePath(gallery->folder, job->number);
  p->imageUrl = ImageUrl(g_.settings.ImageServer(), gallery->url, job->number);
  p->host = HostKey(p->imageUrl);
  p->gallery = std::move(*gallery);
  if (p->gallery.notFoundInARow >= kMaxNotFoundInARow) {
    // Its pictures are gone, or its count was wrong: the rest is not asked
    // for, and fails so that --retry-failed can try again.
    Failed(*p,
           TrArgs("not fetched: the gallery's last %1 pictures were not found (404)",
                  {ToDecimal(kMaxNotFoundInARow)}),
           0);
    return true;
  }
  pictures_.push_back(std::move(p));
  return true;
}

void PictureLoop::StartDue() {
  const int64_t now = g_.gate.GetClock().NowMs();
  for (size_t i = 0; i < pictures_.size(); ++i) {
    Picture& p = *pictures_[i];
    if (!p.inFlight && !p.ended && p.notBeforeMs <= now) StartAttempt(p);
  }
}

void PictureLoop::StartAttempt(Picture& p) {
  HostGate::Try answer = g_.gate.TryTake(p.host);
  if (answer.givenUp) {
    Failed(p, g_.gate.GivenUp(p.host), p.attempt);
    return;
  }
  if (!answer.turn) {
    p.notBeforeMs = answer.askAgainAtMs;
    return;
  }
  p.turn.emplace(std::move(*answer.turn));
  ++p.attempt;
  // The body streams into an unnamed file beside the picture's name, which
  // it takes only once the answer proved to be a whole picture.
  p.writer = std::make_unique<FileWriter>(p.path);
  if (!p.writer->Ok()) {
    p.turn.reset();
    Failed(p, TrArgs("write failed: %1", {p.writer->Error()}), p.attempt);
    return;
  }
  p.check = PictureCheck();
  p.component = TakeComponent();
  p.busy.emplace(g_.counters.activeDownloadTasks);
  p.inFlight = true;
  Picture* picture = &p;
  const bool started = FetchUrl(
      p.imageUrl, PictureHeaders(p.imageUrl, p.gallery.url, g_.network), *p.component,
      [picture](std::string_view piece) {
        picture->check.Feed(piece);
        return picture->writer->Write(piece);
      },
      loop_, [this, picture](const FetchResult& fetched) { AttemptEnded(*picture, fetched); });
  if (!started) {
    FetchResult refused;
    refused.outcome = p.component->Outcome();
    AttemptEnded(p, refused);
  }
}

void PictureLoop::AttemptEnded(Picture& p, const FetchResult& fetched) {
  p.inFlight = false;
  PictureAttempt attempt = Judge(fetched, *p.writer, p.check, p.attempt);
  p.writer.reset();
  p.busy.reset();
  p.turn.reset();
  idle_.push_back(std::move(p.component));
  if (attempt.result.ok) {
    Saved(p);
    return;
  }
  if (g_.StopRequested()) {
    p.ended = true;
    return;
  }
  RetryPolicy::Next next = g_.retry.AfterFailure(p.attempt, p.host, attempt.result);
  if (next.again) {
    p.notBeforeMs = next.atMs;
    return;
  }
  if (attempt.result.outcome.status == 404) g_.galleries.AddNotFound(p.job.gallery);
  std::string givenUp = g_.gate.GivenUp(p.host);
  Failed(p, givenUp.empty() ? attempt.reason : givenUp, p.attempt);
}

void PictureLoop::Saved(Picture& p) {
  p.ended = true;
  SetProgressCell(g_, p.job.row, g_.galleries.AddOnDisk(p.job.gallery), p.gallery.announced);
  g_.ledger.ClearFailure(p.gallery.url, p.job.number);
  g_.counters.downloadedCount.fetch_add(1);
  g_.events.Add(PictureSavedEvent(p.imageUrl, p.gallery.url, p.job.number, p.path));
}

void PictureLoop::Failed(Picture& p, const std::string& reason, int attempts) {
  p.ended = true;
  if (g_.StopRequested()) return;
  g_.counters.failedImageCount.fetch_add(1);
  g_.report.Add(ReportKind::kPictureFailed, p.imageUrl, reason);
  g_.events.Add(PictureFailedEvent(p.imageUrl, p.gallery.url, p.job.number, reason));
  g_.ledger.RecordFailure(p.gallery.url, p.job.number, reason, attempts);
}

int32_t PictureLoop::InFlight() const {
  return static_cast<int32_t>(
      std::count_if(pictures_.begin(), pictures_.end(), [](const auto& p) { return p->inFlight; }));
}

int64_t PictureLoop::EarliestWaitingMs() const {
  int64_t earliest = INT64_MAX;
  for (const std::unique_ptr<Picture>& p : pictures_) {
    if (!p->inFlight && !p->ended) earliest = std::min(earliest, p->notBeforeMs);
  }
  return earliest;
}

// A request component set up for pictures, reused from one to the next.
std::unique_ptr<HttpComponent> PictureLoop::TakeComponent() {
  if (!idle_.empty()) {
    std::unique_ptr<HttpComponent> component = std::move(idle_.back());
    idle_.pop_back();
    return component;
  }
  auto component = std::make_unique<HttpComponent>();
  component->SetLimits(g_.limits.picture);
  component->SetCancelFlag(g_.stopFlag);
  ApplyNetwork(*component, g_.network);
  return component;
}

}  // namespace

std::string PicturePath(std::string_view folder, int32_t number) {
  return std::string(folder) + "\\" + ToDecimal(number) + ".jpg";
}

void DownloadImageTask(Crawl& g) {
  // Most tasks find their job already taken by a loop that ran before them:
  // they end without setting one up.
  if (g.imageQueue.Count() == 0) return;
  PictureLoop(g).Run();
}

}  // namespace tarvik
