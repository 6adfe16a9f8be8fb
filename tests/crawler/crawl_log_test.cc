// The log page past the report's cap: one row says how many entries were
// not kept, and keeps counting.
#include "crawler/report/crawl_log.h"

#include <gtest/gtest.h>

#include <string>

#include "mainwindow/control_ids.h"
#include "mainwindow/main_window_controls.h"

namespace tarvik {
namespace {

// Fills a report five entries past its cap and publishes it to the window's list, then checks that
// one extra row stands for the rest, that a second publish updates that row, and that clearing
// both report and log starts again from nothing.
TEST(CrawlLogTest, PastTheCapOneRowCountsWhatIsNotListed) {
  WindowModel window;
  AddMainWindowControls(window);
  CrawlReport report;
  CrawlLog log(window);
  const auto kept = static_cast<int32_t>(CrawlReport::kMaxEntries);
  for (int32_t i = 0; i < kept + 5; ++i) report.Add(ReportKind::kPictureFailed, "u", "HTTP 404");
  EXPECT_EQ(report.NotKept(), 5);
  log.Publish(report);
  ASSERT_EQ(window.ListRowCount(kListLog), kept + 1);
  EXPECT_TRUE(window.ListCell(kListLog, kept, 3).starts_with("5 more entries are not listed"))
      << window.ListCell(kListLog, kept, 3);
  // 5 + 3 = 8 entries are now over the cap, but the list must stay at kept + 1 rows, so the second
  // Publish has to rewrite the closing row.
  for (int i = 0; i < 3; ++i) report.Add(ReportKind::kPictureFailed, "u", "HTTP 404");
  log.Publish(report);
  EXPECT_EQ(window.ListRowCount(kListLog), kept + 1);
  EXPECT_TRUE(window.ListCell(kListLog, kept, 3).starts_with("8 more entries"));
  report.Clear();
  log.Clear();
  EXPECT_EQ(report.NotKept(), 0);
  report.Add(ReportKind::kSite, "u", "no answer");
  log.Publish(report);
  EXPECT_EQ(window.ListRowCount(kListLog), 1);
}

}  // namespace
}  // namespace tarvik
