/*
 * Turns a page address into decoded text, or into a failure that is counted, recorded and worded
 * for the user. FetchPage runs FetchPageOnce under the crawl's retry policy and fills in the
 * attempt count and the given-up host once the run is over. A caller left with a failed result
 * hands it to ReportFailedPage, which drops it after Stop and otherwise passes the wording from
 * PageFailureReason on to FailPage.
 */
#include "crawler/stages/page_fetch.h"

#include "platform/encoding/encoding.h"
#include "platform/encoding/page_text.h"
#include "platform/language/catalogue.h"
#include "platform/sync/monotonic_clock.h"
#include "text/text.h"

namespace tarvik {

PageResult FetchPageOnce(HttpRequest& request, std::string_view url, const CrawlNetwork& network,
                         const TransferLimits& limits,
                         std::shared_ptr<const std::atomic<bool>> cancel) {
  PageResult result;
  request.Open(kPageMethod, url);
  if (!network.userAgent.empty()) request.SetUserAgent(network.userAgent);
  // Held across Send: the limits, cancel flag and cookie go in through it beforehand, and the
  // outcome is read from it afterwards.
  std::shared_ptr<HttpComponent> component = request.Component();
  component->SetLimits(limits);
  component->SetCancelFlag(std::move(cancel));
  ApplyNetwork(*component, network);
  // On the component itself: the request's own cookie handling stays out.
  if (std::string cookie = CookieFor(network, url); !cookie.empty()) {
    component->SetRequestHeader("Cookie", cookie);
  }
  request.Send();
  result.attempts = 1;
  result.outcome = component->Outcome();
  // A 404 that arrived whole counts as completed too, yet leaves ok false and text empty. Its
  // outcome still goes back, for the retry decision and the reason.
  if (result.outcome.Completed() && result.outcome.status == 200) {
    result.ok = true;
    result.text =
        DecodePageText(request.GetResponseBody(), request.GetResponseHeader("Content-Type"));
  }
  return result;
}

PageResult FetchPage(Crawl& g, HttpRequest& request, std::string_view url) {
  PageResult result;
  // Each attempt replaces the whole result, so after the run it holds the last one's text and
  // outcome.
  RetryRun run = g.retry.Run(url, nullptr, [&](int /*attempt*/) {
    // Started inside the attempt, so pauses between attempts stay out of the time. Failed attempts
    // add nothing, which keeps pageMilliseconds / pagesRead an average over pages that were read.
    const int64_t began = MonotonicMilliseconds();
    result = FetchPageOnce(request, url, g.network, g.limits.page, g.stopFlag);
    if (result.ok) {
      g.counters.pagesRead.fetch_add(1);
      g.counters.pageMilliseconds.fetch_add(MonotonicMilliseconds() - began);
    }
    return AttemptResult{.ok = result.ok,
                         .retry = result.outcome.WorthRetrying(),
                         .outcome = result.outcome,
                         .retryAfter = request.GetResponseHeader("Retry-After")};
  });
  // FetchPageOnce sets attempts to 1 each time; the run's own count replaces it here.
  result.attempts = run.attempts;
  result.hostGivenUp = std::move(run.hostGivenUp);
  return result;
}

void FailPage(Crawl& g, std::string_view url, PageKind kind, std::string reason) {
  g.counters.failedPageCount.fetch_add(1);
  // With the home page excluded, whatever is not kGallery is stored as a list page, and a new
  // PageKind would be too.
  if (kind != PageKind::kHome) {
    g.ledger.RecordPageFailure(
        url, kind == PageKind::kGallery ? LedgerPageKind::kGallery : LedgerPageKind::kList, reason);
  }
  g.events.Add(PageFailedEvent(std::string(url), reason));
  // The reason is moved only in this last use; the ledger and the event above still needed it.
  g.report.Add(ReportKind::kPageFailed, std::string(url), std::move(reason));
}

void ReportFailedPage(Crawl& g, std::string_view url, const PageResult& result, PageKind kind) {
  // The flag is read now, not when the fetch failed, so a page that failed by itself just before
  // Stop goes unreported as well.
  if (result.ok || g.StopRequested()) return;
  FailPage(g, url, kind, PageFailureReason(result));
}

std::string PageFailureReason(const PageResult& result) {
  if (!result.hostGivenUp.empty()) return result.hostGivenUp;
  return FailureReason(result.outcome, result.attempts);
}

namespace {

// TransferOutcome::Describe in the user's language: our word translated,
// the library's own detail as it gave it.
std::string DescribeOutcome(const TransferOutcome& outcome) {
  if (outcome.Completed()) return outcome.Describe();  // "HTTP 404" reads the same everywhere
  // An abort has no detail, as in Describe.
  if (outcome.code == TransferCode::kAborted || outcome.detail.empty()) {
    return Tr(outcome.Word());
  }
  return TrArgs("%1: %2", {Tr(outcome.Word()), outcome.detail});
}

}  // namespace

std::string FailureReason(const TransferOutcome& outcome, int attempts) {
  // Two whole templates, so that each can be translated as a phrase; 0 attempts takes the plural.
  std::string reason = TrArgs(attempts == 1 ? "%1 after %2 attempt" : "%1 after %2 attempts",
                              {DescribeOutcome(outcome), ToDecimal(attempts)});
  // Certificates are checked by default; say how to go on without it.
  if (outcome.code == TransferCode::kUnusable &&
      ToLowerAscii(outcome.detail).find("certificate") != std::string::npos) {
    reason +=
        Tr("; the site's certificate cannot be verified: --insecure, or unticking 验证TLS证书, "
           "crawls it without the check");
  }
  return reason;
}

}  // namespace tarvik
