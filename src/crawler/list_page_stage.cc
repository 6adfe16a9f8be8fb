#include "crawler/list_page_stage.h"

#include <algorithm>
#include <string>
#include <vector>

#include "crawler/crawl_globals.h"
#include "crawler/gallery_stage.h"
#include "crawler/page_fetch.h"
#include "http/http_request.h"
#include "text/text.h"

namespace tarvik {

ListPagePlan PlanListPages(std::string_view countText) {
  ListPagePlan plan;
  if (ContainsText(countText, "_")) {
    std::vector<std::string> pieces = SplitText(countText, "_");
    // "6_" has no second piece: no pages, as for a count without digits.
    if (pieces.size() < 2) return plan;
    plan.prefix = pieces[0];
    plan.total = ToInt(pieces[1]);
  } else {
    plan.total = ToInt(countText);
  }
  plan.total = std::clamp(plan.total, 0, kMaxListPages);
  return plan;
}

namespace {

constexpr char kFieldSeparator = '\x1F';

}  // namespace

std::string ListPageUrl(const ListPageJob& job) {
  if (job.page <= 1) return job.categoryUrl;
  return job.categoryUrl + "list_" + job.prefix + "_" + ToDecimal(job.page) + ".html";
}

std::string EncodeListPageJob(const ListPageJob& job) {
  // The address goes last: whatever it holds stays part of it.
  return ToDecimal(job.page) + " " + ToDecimal(job.total) + " " + (job.walk ? "1" : "0") +
         kFieldSeparator + job.prefix + kFieldSeparator + job.categoryUrl;
}

std::optional<ListPageJob> DecodeListPageJob(std::string_view record) {
  size_t first = record.find(kFieldSeparator);
  if (first == std::string_view::npos) return std::nullopt;
  size_t second = record.find(kFieldSeparator, first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  std::vector<std::string> numbers = SplitText(record.substr(0, first), " ", EmptyPieces::kKeepAll);
  if (numbers.size() != 3) return std::nullopt;
  ListPageJob job;
  job.page = ToInt(numbers[0]);
  job.total = ToInt(numbers[1]);
  job.walk = numbers[2] == "1";
  job.prefix = std::string(record.substr(first + 1, second - first - 1));
  job.categoryUrl = std::string(record.substr(second + 1));
  if (job.page < 1 || job.total < job.page || job.categoryUrl.empty()) return std::nullopt;
  return job;
}

void EnumerateListPagesTask(int32_t /*unused*/, int32_t /*unused2*/) {
  CrawlGlobals& g = Globals();
  HttpRequest request;
  std::string url;
  g.categoryQueue.PopText(&url);
  if (url.empty()) return;
  if (g.categoryPool.State() != PoolState::Running) return;

  PageResult result = FetchPage(request, url);
  if (!result.ok) {
    ReportFailedPage(url, result);
    return;
  }
  const std::string& page = result.text;
  std::string segment =
      TextBetween(page, g.settings.PageCountFrontMarker(), g.settings.PageCountBackMarker());
  std::string countText = TextBetween(segment, "list_", ".html");
  if (countText.empty()) {
    // Markers that enclose the bare number work as well.
    countText =
        TextBetween(page, g.settings.PageCountFrontMarker(), g.settings.PageCountBackMarker());
  }
  ListPagePlan plan = PlanListPages(countText);
  // A category small enough for one page has no pager: the page it was read
  // from is its only list page.
  if (plan.total < 1) plan = {"", 1};

  // Update mode walks the pages one after another from the newest.
  bool walk = g.settings.UpdateOnly();
  int32_t queued = walk ? 1 : plan.total;
  for (int32_t k = 1; k <= queued; ++k) {
    g.listPageQueue.PushText(EncodeListPageJob({url, plan.prefix, k, plan.total, walk}));
    // After Stop nothing more can run: stop queueing what would be thrown away.
    if (!g.collectPool.Post(CollectGalleriesTask)) break;
  }
}

}  // namespace tarvik
