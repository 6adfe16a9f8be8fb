// --progress=json: a crawl as one JSON object per line on stdout, for a
// script or another program to follow. docs/json.md describes every event.
#pragma once

#include <cstdint>
#include <string>

#include "crawler/report/crawl_events.h"
#include "crawler/report/crawl_report.h"
#include "crawler/state/crawl_estimate.h"

namespace tarvik {

// The figures the last line gives; the same as the human summary's.
struct CrawlSummary {
  int32_t galleries = 0;
  int32_t pictures = 0;
  int32_t saved = 0;
  int32_t skipped = 0;
  int32_t failed = 0;
  int32_t pagesFailed = 0;
  double seconds = 0;
};

// Each returns one line of JSON, its newline included; texts come in as GBK
// (paths as the crawl keeps them) and go out as UTF-8.
std::string JsonStarted(const std::string& site, const std::string& folder);
std::string JsonEvent(const CrawlEvent& event);
// What the report says that no event covers: a setting refused, a site
// that does not answer, the ledger, a warning, a search cut short. Empty for
// the kinds an event covers.
std::string JsonProblem(const ReportEntry& entry);
// |status|: "done", "incomplete", "stopped" or "refused"; |exitStatus| the
// program's; |estimate| that of a --dry-run, or null.
std::string JsonFinished(const CrawlSummary& summary, const std::string& status, int exitStatus,
                         const CrawlEstimate* estimate);

}  // namespace tarvik
