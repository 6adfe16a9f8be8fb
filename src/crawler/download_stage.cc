#include "crawler/download_stage.h"

#include <optional>

#include "crawler/active_task.h"
#include "crawler/crawl_globals.h"
#include "crawler/gallery_stage.h"
#include "crawler/image_job.h"
#include "crawler/page_fetch.h"
#include "crawler/retry.h"
#include "mainwindow/control_ids.h"
#include "platform/fs/file_system.h"
#include "platform/fs/file_writer.h"
#include "platform/http/http_component.h"
#include "text/text.h"

namespace tarvik {
namespace {

constexpr char kAccept[] = "*/*";
constexpr char kAcceptLanguage[] = "zh-cn";
constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// How one attempt at a picture ended.
struct Attempt {
  bool saved = false;
  bool retry = false;  // worth another attempt
  std::string reason;  // empty when saved
  TransferOutcome outcome;
  std::string retryAfter;  // the answer's Retry-After, if any
};

// An attempt that failed for good, for |reason|.
Attempt GaveUp(std::string reason) {
  Attempt result;
  result.reason = std::move(reason);
  return result;
}

// One attempt: the body streams into an unnamed file beside the picture's
// name, which it takes only once the answer proved to be a whole picture.
Attempt FetchOnce(const std::string& imageUrl, const std::string& galleryUrl,
                  const std::string& path, int attempt) {
  CrawlGlobals& g = Globals();
  FileWriter writer(path);
  if (!writer.Ok()) return GaveUp("write failed: " + writer.Error());
  HttpComponent component;
  component.SetLimits(g.limits.picture);
  component.SetCancelFlag(g.stopFlag);
  component.SetTimeouts(kResolveTimeoutMs, kConnectTimeoutMs, kStallTimeoutMs, kStallTimeoutMs);
  if (!component.Open("GET", imageUrl)) {
    return GaveUp(FailureReason(component.Outcome(), attempt));
  }
  ApplyNetwork(component, g.network);
  const std::string& userAgent = g.network.userAgent;
  component.SetRequestHeader("Referer", galleryUrl);
  component.SetRequestHeader("Accept", kAccept);
  component.SetRequestHeader("Accept-Language", kAcceptLanguage);
  component.SetRequestHeader("User-Agent", userAgent.empty() ? kUserAgent : userAgent);
  int64_t bytes = 0;
  component.SetBodySink([&](std::string_view piece) {
    bytes += static_cast<int64_t>(piece.size());
    return writer.Write(piece);
  });
  component.Send();
  TransferOutcome outcome = component.Outcome();
  if (outcome.code == TransferCode::kWriteFailed) return GaveUp("write failed: " + writer.Error());
  if (!outcome.Completed() || outcome.status != 200) {
    Attempt failed = GaveUp(FailureReason(outcome, attempt));
    failed.retry = outcome.WorthRetrying();
    failed.outcome = outcome;
    failed.retryAfter = component.GetResponseHeader("Retry-After");
    return failed;
  }
  if (bytes == 0) return GaveUp("an empty answer instead of a picture");
  // An error page served as 200 is not a picture.
  if (ContainsText(ToLowerAscii(component.GetResponseHeader("Content-Type")), "text/html")) {
    return GaveUp("an HTML page instead of a picture");
  }
  if (!writer.Commit()) return GaveUp("write failed: " + writer.Error());
  Attempt saved;
  saved.saved = true;
  return saved;
}

}  // namespace

std::string PicturePath(std::string_view folder, int32_t number) {
  return std::string(folder) + "\\" + ToDecimal(number) + ".jpg";
}

std::string ImageUrl(std::string_view imageBase, std::string_view galleryUrl, int32_t number) {
  std::string base(imageBase);
  if (!base.empty() && base.back() != '/') base += '/';
  std::string galleryNumber = TextBetween(TextBetween(galleryUrl, ".com/", "html"), "/", ".");
  return base + galleryNumber + "/" + ToDecimal(number) + ".jpg";
}

void DownloadImageTask(int32_t /*number*/, int32_t /*unused*/) {
  CrawlGlobals& g = Globals();
  std::string record;
  g.imageGalleryQueue.PopText(&record);
  // The job record carries its own picture number, queued with the gallery
  // it belongs to; the task's integer is the same number.
  std::optional<ImageJob> job = DecodeImageJob(record);
  if (!job) return;
  if (g.downloadPool.State() != PoolState::Running) return;
  std::optional<GalleryEntry> gallery = g.galleries.Get(job->gallery);
  if (!gallery) return;

  std::string path = PicturePath(gallery->folder, job->number);
  // Resuming a crawl: a picture already on disk is neither fetched nor
  // written again.
  if (PathExists(path)) {
    g.counters.skippedImageCount.fetch_add(1);
    SetProgressCell(job->row, g.galleries.AddOnDisk(job->gallery), gallery->announced);
    g.ledger.ClearFailure(gallery->url, job->number);
    return;
  }

  std::string imageUrl = ImageUrl(g.settings.ImageServer(), gallery->url, job->number);
  Attempt result;
  int attempts = 0;
  const std::string host = GateHost(imageUrl);
  const int maxAttempts = Attempts();
  for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
    // Waiting for the host's turn is not downloading: the task counts itself
    // only once its request goes out.
    std::optional<HostGate::Turn> turn = g.gate.Wait(host, *g.stopFlag);
    if (!turn) break;
    {
      ActiveTask active(g.counters.activeDownloadTasks);
      attempts = attempt;
      result = FetchOnce(imageUrl, gallery->url, path, attempt);
    }
    turn.reset();
    if (result.saved || !result.retry || attempt == maxAttempts) break;
    if (!PauseAfterFailure(attempt, host, result.outcome, result.retryAfter)) break;
  }
  if (!result.saved) {
    // A picture Stop interrupted is not a failure of the site.
    if (StopRequested()) return;
    g.counters.failedImageCount.fetch_add(1);
    g.report.Add(ReportKind::kPictureFailed, imageUrl, result.reason);
    g.ledger.RecordFailure(gallery->url, job->number, result.reason, attempts);
    return;
  }
  SetProgressCell(job->row, g.galleries.AddOnDisk(job->gallery), gallery->announced);
  g.ledger.ClearFailure(gallery->url, job->number);
  g.counters.downloadedCount.fetch_add(1);
}

}  // namespace tarvik
