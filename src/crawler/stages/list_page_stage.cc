#include "crawler/stages/list_page_stage.h"

#include <string>
#include <vector>

#include "crawler/stages/gallery_stage.h"
#include "crawler/stages/page_fetch.h"
#include "http/http_request.h"
#include "site/site_markup.h"
#include "text/text.h"

namespace tarvik {
namespace {

// A line of decimal sizes, then the texts one after another.
std::string EncodeTexts(const std::vector<std::string_view>& texts, std::string numbers) {
  for (std::string_view text : texts) {
    numbers += ' ';
    numbers += ToDecimal(static_cast<int32_t>(text.size()));
  }
  std::string record = std::move(numbers) + "\n";
  for (std::string_view text : texts) record += text;
  return record;
}

// The numbers before the sizes and the texts of a record EncodeTexts made
// with |texts| texts; nothing for anything else.
std::optional<std::pair<std::vector<std::string>, std::vector<std::string>>> DecodeTexts(
    std::string_view record, size_t numbers, size_t texts) {
  size_t line = record.find('\n');
  if (line == std::string_view::npos) return std::nullopt;
  std::vector<std::string> fields = SplitText(record.substr(0, line), " ", EmptyPieces::kKeepAll);
  if (fields.size() != numbers + texts) return std::nullopt;
  std::string_view rest = record.substr(line + 1);
  std::vector<std::string> decoded;
  size_t at = 0;
  for (size_t i = numbers; i < fields.size(); ++i) {
    int32_t size = ToInt(fields[i]);
    if (size < 0 || fields[i] != ToDecimal(size) || at + static_cast<size_t>(size) > rest.size()) {
      return std::nullopt;
    }
    decoded.emplace_back(rest.substr(at, static_cast<size_t>(size)));
    at += static_cast<size_t>(size);
  }
  if (at != rest.size()) return std::nullopt;
  fields.resize(numbers);
  return std::make_pair(std::move(fields), std::move(decoded));
}

}  // namespace

std::string EncodeCategoryJob(const CategoryJob& job) {
  return EncodeTexts({job.url, job.folder}, "C");
}

std::optional<CategoryJob> DecodeCategoryJob(std::string_view record) {
  auto fields = DecodeTexts(record, 1, 2);
  if (!fields || fields->first[0] != "C" || fields->second[0].empty()) return std::nullopt;
  return CategoryJob{std::move(fields->second[0]), std::move(fields->second[1])};
}

std::string EncodeListPageJob(const ListPageJob& job) {
  return EncodeTexts(
      {job.categoryUrl, job.categoryFolder, job.prefix, job.pageText},
      ToDecimal(job.page) + " " + ToDecimal(job.total) + " " + (job.walk ? "1" : "0"));
}

std::optional<ListPageJob> DecodeListPageJob(std::string_view record) {
  auto fields = DecodeTexts(record, 3, 4);
  if (!fields) return std::nullopt;
  ListPageJob job;
  job.page = ToInt(fields->first[0]);
  job.total = ToInt(fields->first[1]);
  job.walk = fields->first[2] == "1";
  job.categoryUrl = std::move(fields->second[0]);
  job.categoryFolder = std::move(fields->second[1]);
  job.prefix = std::move(fields->second[2]);
  job.pageText = std::move(fields->second[3]);
  if (job.page < 1 || job.total < job.page || job.categoryUrl.empty()) return std::nullopt;
  return job;
}

void EnumerateListPagesTask(Crawl& g) {
  HttpRequest request;
  std::string record;
  g.categoryQueue.PopBytes(&record);
  std::optional<CategoryJob> category = DecodeCategoryJob(record);
  if (!category) return;
  if (g.categoryPool.State() != PoolState::Running) return;

  PageResult result = FetchPage(g, request, category->url);
  if (!result.ok) {
    ReportFailedPage(g, category->url, result, PageKind::kList);
    return;
  }
  g.ledger.ClearPageFailure(category->url);
  const std::string& page = result.text;
  ListPagePlan plan =
      ReadListPageCount(page, g.settings.PageCountFrontMarker(), g.settings.PageCountBackMarker())
          .plan;
  if (plan.beyondCap) {
    // A pager beyond belief is a broken page: the page in hand is read, no
    // other, and the report says why.
    FailPage(g, category->url, PageKind::kList,
             "the pager announces more than " + ToDecimal(kMaxListPages) +
                 " list pages; only the first is read");
    plan.total = 1;
  }

  // Update mode walks the pages one after another from the newest.
  bool walk = g.settings.UpdateOnly();
  int32_t queued = walk ? 1 : plan.total;
  for (int32_t k = 1; k <= queued; ++k) {
    // The first page is the one just read.
    g.listPageQueue.PushBytes(EncodeListPageJob({category->url, category->folder, plan.prefix, k,
                                                 plan.total, walk, k == 1 ? page : std::string()}));
    // After Stop nothing more can run: stop queueing what would be thrown away.
    if (!g.collectPool.Post<CollectGalleriesTask>(g)) break;
  }
}

}  // namespace tarvik
