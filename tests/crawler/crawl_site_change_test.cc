// Sites whose markup changed or whose counts are beyond belief: each broken
// page is reported with what was wrong with it and fails the run; the rest
// of the site is crawled as usual.
#include <string>
#include <vector>

#include "crawl_fixture.h"
#include "support/language_scope.h"

namespace tarvik {
namespace {

class SiteChangeTest : public CrawlFixture {
 protected:
  // The reasons are checked as they are written, in English.
  test::LanguageScope english_{Language::kEnglish};

  // The page failures of the finished crawl, as "subject | reason" in UTF-8.
  std::vector<std::string> PageFailures() {
    std::vector<std::string> failures;
    size_t next = 0;
    for (const ReportEntry& entry : crawl().report.Since(&next)) {
      if (entry.kind != ReportKind::kPageFailed) continue;
      failures.push_back(GbkToUtf8(entry.subject) + " | " + GbkToUtf8(entry.reason));
    }
    return failures;
  }

  static bool AnyHas(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(SiteChangeTest, PagesThePatternsNoLongerFitAreNamedWithTheirBox) {
  DemoOptions options = SiteOf(2, 2, 2, 2, 2);
  options.changedMarkup = true;
  StartSite(options);
  CrawlToEnd();
  std::vector<std::string> failures = PageFailures();
  ASSERT_EQ(failures.size(), 3u) << ::testing::PrintToString(failures);
  const std::string firstCategory = site_->Categories()[0].url;
  for (const std::string& page : {firstCategory, firstCategory + "list_"}) {
    EXPECT_TRUE(AnyHas(failures, page)) << page;
  }
  EXPECT_TRUE(AnyHas(failures, "the gallery pattern (Gallery regex) matches nothing"));
  EXPECT_TRUE(AnyHas(failures, "shows no picture count (\"共<N>页\")"));
  EXPECT_EQ(crawl().counters.failedPageCount.load(), 3);
  // The last category's three other galleries are crawled whole.
  EXPECT_EQ(crawl().counters.downloadedCount.load(), 6);
}

TEST_F(SiteChangeTest, CountsBeyondBeliefFailTheirPageInsteadOfBeingClamped) {
  DemoOptions options = SiteOf(2, 2, 2, 2, 2);
  options.hugeCounts = true;
  StartSite(options);
  CrawlToEnd();
  std::vector<std::string> failures = PageFailures();
  ASSERT_EQ(failures.size(), 3u) << ::testing::PrintToString(failures);
  EXPECT_TRUE(AnyHas(failures, "1001.html | the gallery page announces 999999999 pictures"));
  EXPECT_TRUE(AnyHas(failures, "the pager announces more than 100000 list pages"));
  EXPECT_TRUE(AnyHas(failures, "the list page has more than 1000 gallery entries"));
  for (const DemoRequest& request : site_->RequestLog()) {
    EXPECT_FALSE(request.path.starts_with("/pic/1001/")) << request.path;
    EXPECT_EQ(request.path.find("999999999"), std::string::npos) << request.path;
  }
  // The first category's three other galleries.
  EXPECT_EQ(crawl().counters.downloadedCount.load(), 6);
}

}  // namespace
}  // namespace tarvik
