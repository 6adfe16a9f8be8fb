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

ListPageCount ReadListPageCount(std::string_view page, std::string_view front,
                                std::string_view back) {
  ListPageCount count;
  count.link = FindBetween(page, front, back);
  if (count.link) {
    std::string_view link = page.substr(count.link->begin, count.link->end - count.link->begin);
    count.countText = TextBetween(link, "list_", ".html");
    // Markers that enclose the bare number work as well.
    if (count.countText.empty()) count.countText = std::string(link);
  }
  count.plan = PlanListPages(count.countText);
  count.fromPager = count.plan.total >= 1;
  // A category small enough for one page has no pager: the page it was read
  // from is its only list page.
  if (!count.fromPager) count.plan = {"", 1};
  return count;
}

std::string ListPageUrl(const ListPageJob& job) {
  if (job.page <= 1) return job.categoryUrl;
  return job.categoryUrl + "list_" + job.prefix + "_" + ToDecimal(job.page) + ".html";
}

std::string EncodeListPageJob(const ListPageJob& job) {
  // A line of numbers, then the texts by length, the address last.
  return ToDecimal(job.page) + " " + ToDecimal(job.total) + " " + (job.walk ? "1" : "0") + " " +
         ToDecimal(static_cast<int32_t>(job.prefix.size())) + " " +
         ToDecimal(static_cast<int32_t>(job.pageText.size())) + "\n" + job.prefix + job.pageText +
         job.categoryUrl;
}

std::optional<ListPageJob> DecodeListPageJob(std::string_view record) {
  size_t line = record.find('\n');
  if (line == std::string_view::npos) return std::nullopt;
  std::vector<std::string> numbers = SplitText(record.substr(0, line), " ", EmptyPieces::kKeepAll);
  if (numbers.size() != 5) return std::nullopt;
  ListPageJob job;
  job.page = ToInt(numbers[0]);
  job.total = ToInt(numbers[1]);
  job.walk = numbers[2] == "1";
  int32_t prefixSize = ToInt(numbers[3]);
  int32_t textSize = ToInt(numbers[4]);
  std::string_view rest = record.substr(line + 1);
  if (prefixSize < 0 || textSize < 0 ||
      static_cast<size_t>(prefixSize) + static_cast<size_t>(textSize) > rest.size()) {
    return std::nullopt;
  }
  job.prefix = std::string(rest.substr(0, static_cast<size_t>(prefixSize)));
  job.pageText =
      std::string(rest.substr(static_cast<size_t>(prefixSize), static_cast<size_t>(textSize)));
  job.categoryUrl =
      std::string(rest.substr(static_cast<size_t>(prefixSize) + static_cast<size_t>(textSize)));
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
  ListPagePlan plan =
      ReadListPageCount(page, g.settings.PageCountFrontMarker(), g.settings.PageCountBackMarker())
          .plan;

  // Update mode walks the pages one after another from the newest.
  bool walk = g.settings.UpdateOnly();
  int32_t queued = walk ? 1 : plan.total;
  for (int32_t k = 1; k <= queued; ++k) {
    // The first page is the one just read.
    g.listPageQueue.PushBytes(
        EncodeListPageJob({url, plan.prefix, k, plan.total, walk, k == 1 ? page : std::string()}));
    // After Stop nothing more can run: stop queueing what would be thrown away.
    if (!g.collectPool.Post(CollectGalleriesTask)) break;
  }
}

}  // namespace tarvik
