#include "crawler/stages/download_stage.h"

#include <optional>

#include "crawler/politeness/network_settings.h"
#include "crawler/stages/gallery_stage.h"
#include "crawler/stages/page_fetch.h"
#include "crawler/state/image_job.h"
#include "fetch/fetch_url.h"
#include "fetch/picture_check.h"
#include "mainwindow/control_ids.h"
#include "platform/fs/file_writer.h"
#include "platform/http/http_component.h"
#include "platform/language/catalogue.h"
#include "site/site_address.h"
#include "text/text.h"

namespace tarvik {
namespace {

// Pictures of one gallery answered 404 one after another before the rest of
// it is given up.
constexpr int32_t kMaxNotFoundInARow = 20;

// How one attempt at a picture ended: AttemptResult for the retry loop, and
// why it failed for the user.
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

// One attempt: the body streams into an unnamed file beside the picture's
// name, which it takes only once the answer proved to be a whole picture.
PictureAttempt FetchOnce(Crawl& g, const std::string& imageUrl, const std::string& galleryUrl,
                         const std::string& path, int attempt) {
  FileWriter writer(path);
  if (!writer.Ok()) return GaveUp(TrArgs("write failed: %1", {writer.Error()}));
  HttpComponent component;
  component.SetLimits(g.limits.picture);
  component.SetCancelFlag(g.stopFlag);
  ApplyNetwork(component, g.network);
  PictureCheck check;
  FetchResult fetched = FetchUrl(imageUrl, PictureHeaders(imageUrl, galleryUrl, g.network),
                                 component, [&writer, &check](std::string_view piece) {
                                   check.Feed(piece);
                                   return writer.Write(piece);
                                 });
  const TransferOutcome& outcome = fetched.outcome;
  if (outcome.code == TransferCode::kWriteFailed)
    return GaveUp(TrArgs("write failed: %1", {writer.Error()}));
  if (!outcome.Completed() || outcome.status != 200) {
    PictureAttempt failed = GaveUp(FailureReason(outcome, attempt));
    failed.result = {.ok = false,
                     .retry = outcome.WorthRetrying(),
                     .outcome = outcome,
                     .retryAfter = std::move(fetched.retryAfter)};
    return failed;
  }
  // The bytes decide, whatever the answer said it was: an error page or a
  // body cut short is never kept as a picture. A cut may not happen again.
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

}  // namespace

std::string PicturePath(std::string_view folder, int32_t number) {
  return std::string(folder) + "\\" + ToDecimal(number) + ".jpg";
}

void DownloadImageTask(Crawl& g) {
  std::string record;
  g.imageQueue.PopText(&record);
  // The job record carries its own picture number, queued with the gallery
  // it belongs to.
  std::optional<ImageJob> job = DecodeImageJob(record);
  if (!job) return;
  if (g.downloadPool.State() != PoolState::Running) return;
  std::optional<GalleryEntry> gallery = g.galleries.Get(job->gallery);
  if (!gallery) return;

  // Only missing pictures are queued (StartGallery looked): no second look
  // at the disk here.
  std::string path = PicturePath(gallery->folder, job->number);
  std::string imageUrl = ImageUrl(g.settings.ImageServer(), gallery->url, job->number);
  if (gallery->notFoundInARow >= kMaxNotFoundInARow) {
    // Its pictures are gone, or its count was wrong: the rest is not asked
    // for, and fails so that --retry-failed can try again.
    const std::string reason =
        TrArgs("not fetched: the gallery's last %1 pictures were not found (404)",
               {ToDecimal(kMaxNotFoundInARow)});
    g.counters.failedImageCount.fetch_add(1);
    g.report.Add(ReportKind::kPictureFailed, imageUrl, reason);
    g.events.Add(PictureFailedEvent(imageUrl, gallery->url, job->number, reason));
    g.ledger.RecordFailure(gallery->url, job->number, reason, 0);
    return;
  }

  PictureAttempt last;
  RetryRun run = g.retry.Run(imageUrl, &g.counters.activeDownloadTasks, [&](int attempt) {
    last = FetchOnce(g, imageUrl, gallery->url, path, attempt);
    return last.result;
  });
  if (!last.result.ok) {
    // A picture Stop interrupted is not a failure of the site.
    if (g.StopRequested() || (run.attempts == 0 && run.hostGivenUp.empty())) return;
    const std::string& reason = run.hostGivenUp.empty() ? last.reason : run.hostGivenUp;
    if (last.result.outcome.status == 404) g.galleries.AddNotFound(job->gallery);
    g.counters.failedImageCount.fetch_add(1);
    g.report.Add(ReportKind::kPictureFailed, imageUrl, reason);
    g.events.Add(PictureFailedEvent(imageUrl, gallery->url, job->number, reason));
    g.ledger.RecordFailure(gallery->url, job->number, reason, run.attempts);
    return;
  }
  SetProgressCell(g, job->row, g.galleries.AddOnDisk(job->gallery), gallery->announced);
  g.ledger.ClearFailure(gallery->url, job->number);
  g.counters.downloadedCount.fetch_add(1);
  g.events.Add(PictureSavedEvent(imageUrl, gallery->url, job->number, path));
}

}  // namespace tarvik
