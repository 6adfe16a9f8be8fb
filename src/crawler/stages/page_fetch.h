// Fetching one page of the gallery site as text.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "crawler/politeness/network_settings.h"
#include "crawler/state/crawl.h"
#include "http/http_request.h"
#include "platform/http/transfer_outcome.h"

namespace tarvik {

struct PageResult {
  bool ok = false;          // status 200, whole body
  std::string text;         // the page as GBK text; empty unless ok
  TransferOutcome outcome;  // of the last attempt
  int attempts = 0;
  std::string hostGivenUp;  // why no request went to the page's host, if so
};

// GETs |url| with |request| (a new exchange on the caller's object, within
// |crawl|'s page limits, ended at once by Stop), as its retry policy allows:
// each attempt in its host's turn at the gate, again while the failure may
// pass. The body is decoded by the charset the response or the
// page declares, else as UTF-8 when it is valid UTF-8, else as GBK. A status other than 200 is a
// failure: an error page's markers and links would mislead the stages.
PageResult FetchPage(Crawl& crawl, HttpRequest& request, std::string_view url);

// One GET of |url| with |request| (a new exchange on the caller's object)
// under |network|, |limits| and the crawl's time-outs, ended at once when
// *|cancel| (may be null) is raised; decoded and judged as FetchPage does.
// No gate, no second attempt; touches nothing of the crawl, so any thread
// may call it whether or not a crawl runs.
PageResult FetchPageOnce(HttpRequest& request, std::string_view url, const CrawlNetwork& network,
                         const TransferLimits& limits,
                         std::shared_ptr<const std::atomic<bool>> cancel);

// What a page is to the crawl.
enum class PageKind { kHome, kList, kGallery };

// Counts the page at |url| given up, reports it with |reason| and keeps it
// in the ledger (all but the home page), so that --report lists it.
void FailPage(Crawl& crawl, std::string_view url, PageKind kind, std::string reason);

// FailPage with the reason of |result|, unless Stop caused the failure
// (nothing is reported for what the user stopped).
void ReportFailedPage(Crawl& crawl, std::string_view url, const PageResult& result, PageKind kind);

// The reason of a failed page or picture for the user: "HTTP 503 after 3
// attempts", "timed out: ... after 1 attempt".
std::string FailureReason(const TransferOutcome& outcome, int attempts);

// The reason of the failed page |result|: why its host was given up, or
// FailureReason of its last attempt.
std::string PageFailureReason(const PageResult& result);

// Every page request of the crawl uses this method: servers refuse a
// lower-case method, so "get" would never read a list or gallery page.
inline constexpr char kPageMethod[] = "GET";

}  // namespace tarvik
