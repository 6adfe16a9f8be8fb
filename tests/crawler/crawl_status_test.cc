// The status bar's pace and time left, on a scripted crawl driven by a
// clock the test moves: galleries keep announcing pictures for a while,
// pictures already on disk are skipped at once, and the pace changes.
#include "crawler/state/crawl_status.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "crawler/state/crawl.h"
#include "mainwindow/main_window_controls.h"
#include "platform/encoding/encoding.h"
#include "support/manual_clock.h"

namespace tarvik {
namespace {

// What the fourth pane says of the time left.
struct TimeLeft {
  int64_t seconds = 0;
  bool lowerBound = false;  // "剩余至少"
};

std::optional<TimeLeft> ShownTimeLeft(const std::string& pane) {
  for (const auto& [marker, lowerBound] :
       {std::pair{std::string("剩余至少 "), true}, std::pair{std::string("剩余 "), false}}) {
    size_t at = pane.find(marker);
    if (at == std::string::npos) continue;
    int minutes = 0;
    int seconds = 0;
    if (std::sscanf(pane.c_str() + at + marker.size(), "%d:%d", &minutes, &seconds) != 2) break;
    return TimeLeft{minutes * 60 + seconds, lowerBound};
  }
  return std::nullopt;
}

class CrawlStatusTest : public ::testing::Test {
 protected:
  CrawlStatusTest() {
    AddMainWindowControls(window_);
    crawl_.gate.SetClock(clock_);
    crawl_.state.store(CrawlState::kRunning);
    crawl_.startedMs.store(clock_.NowMs());
  }

  // One second of the script: |fetched| more pictures saved, |announced|
  // more announced; the crawl's tick samples and shows them.
  void Second(int32_t fetched, int32_t announced) {
    clock_.Advance(1000);
    crawl_.counters.downloadedCount.fetch_add(fetched);
    crawl_.counters.totalImageCount.fetch_add(announced);
    NotePace(crawl_);
    RefreshStatusBar(crawl_);
  }

  std::string Pane() { return GbkToUtf8(window_.StatusText(3)); }

  test::ManualClock clock_;
  WindowModel window_;
  Crawl crawl_{window_, ""};
};

TEST_F(CrawlStatusTest, TimeLeftFollowsTheRecentPaceOfFetchedPicturesOnly) {
  // A resume: 150 pictures are found on disk at once, then 4 a second are
  // fetched while galleries announce 10 more a second for 30 seconds. The
  // 300 to fetch take 75 s in all.
  CrawlCounters& c = crawl_.counters;
  c.totalImageCount.store(150);
  c.skippedImageCount.store(150);
  NotePace(crawl_);
  for (int t = 1; t <= 10; ++t) Second(4, 10);
  // Still finding galleries: only a lower bound, never more than the truth.
  std::optional<TimeLeft> shown = ShownTimeLeft(Pane());
  ASSERT_TRUE(shown) << Pane();
  EXPECT_TRUE(shown->lowerBound);
  EXPECT_LE(shown->seconds, 75 - 10);
  // The pace counts fetched pictures, not the skipped ones.
  EXPECT_NE(Pane().find(" 4.0张/秒"), std::string::npos) << Pane();

  for (int t = 11; t <= 30; ++t) Second(4, 10);
  crawl_.totalSettled.store(true);
  for (int t = 31; t <= 40; ++t) Second(4, 0);
  shown = ShownTimeLeft(Pane());
  ASSERT_TRUE(shown) << Pane();
  EXPECT_FALSE(shown->lowerBound);
  EXPECT_NEAR(shown->seconds, 75 - 40, 2);

  // The site slows to 2 a second: once the window has passed, the estimate
  // is the new truth (100 left at 2 a second), not the crawl's average.
  for (int t = 41; t <= 60; ++t) Second(2, 0);
  shown = ShownTimeLeft(Pane());
  ASSERT_TRUE(shown) << Pane();
  EXPECT_NEAR(shown->seconds, 50, 3);
  EXPECT_NE(Pane().find(" 2.0张/秒"), std::string::npos) << Pane();

  // Paused and continued: the pause is not part of the pace, and no
  // estimate is made from a moment of samples.
  crawl_.pace.Reset();
  Second(2, 0);
  EXPECT_FALSE(ShownTimeLeft(Pane())) << Pane();
}

TEST_F(CrawlStatusTest, ASkippingResumeShowsNoSpeedAndNoTimeLeft) {
  crawl_.counters.totalImageCount.store(5000);
  crawl_.counters.skippedImageCount.store(5000);
  for (int t = 1; t <= 5; ++t) Second(0, 0);
  EXPECT_EQ(Pane(), "运行中 0.0张/秒") << Pane();
}

}  // namespace
}  // namespace tarvik
