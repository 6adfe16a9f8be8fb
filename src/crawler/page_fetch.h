// Fetching one page of the gallery site as text.
#pragma once

#include <string>
#include <string_view>

#include "http/http_request.h"
#include "platform/http/transfer_outcome.h"

namespace tarvik {

struct PageResult {
  bool ok = false;          // status 200, whole body
  std::string text;         // the page as GBK text; empty unless ok
  TransferOutcome outcome;  // of the last attempt
  int attempts = 0;
};

// GETs |url| with |request| (a new exchange on the caller's object, within
// the crawl's page limits, ended at once by Stop), up to Attempts() times, each in its host's turn
// at the gate while the failure may pass. The body is decoded by the charset the response or the
// page declares, else as UTF-8 when it is valid UTF-8, else as GBK. A status other than 200 is a
// failure: an error page's markers and links would mislead the stages.
PageResult FetchPage(HttpRequest& request, std::string_view url);

// Counts a page given up and reports it with its reason, unless Stop caused
// the failure (nothing is reported for what the user stopped).
void ReportFailedPage(std::string_view url, const PageResult& result);

// The reason of a failed page or picture for the user: "HTTP 503 after 3
// attempts", "timed out: ... after 1 attempt".
std::string FailureReason(const TransferOutcome& outcome, int attempts);

// Every page request of the crawl uses this method: servers refuse a
// lower-case method, so "get" would never read a list or gallery page.
inline constexpr char kPageMethod[] = "GET";

}  // namespace tarvik
