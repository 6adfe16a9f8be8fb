// Whole crawls against the demo site: the stages, the buttons, the files.
#include <algorithm>
#include <atomic>

#include "crawl_fixture.h"
#include "crawler/stages/gallery_stage.h"
#include "platform/fs/file_system.h"

namespace tarvik {
namespace {

using CrawlTest = CrawlFixture;

TEST_F(CrawlTest, ThirtyGalleriesLandByteExactWithRowsAndCounters) {
  DemoOptions options = SiteOf(1, 5, 6, 12, 12);
  StartSite(options);
  window_.SetText(kEditDownloadThreads, "10");
  const CrawlCounters& c = crawl().counters;
  int32_t downloadedBefore = c.downloadedCount.load();

  CrawlToEnd();

  ExpectPicturesOnDisk();
  ExpectNoPartialFiles();
  ASSERT_EQ(window_.ListRowCount(kListResults), 30);
  std::set<std::string> titles;
  for (int row = 0; row < 30; ++row) {
    EXPECT_EQ(window_.ListCell(kListResults, row, 0), std::to_string(row + 1));
    EXPECT_EQ(window_.ListCell(kListResults, row, 2), "12");
    EXPECT_FALSE(window_.ListCell(kListResults, row, 3).empty());
    titles.insert(window_.ListCell(kListResults, row, 1));
  }
  EXPECT_EQ(titles.size(), 30u);
  EXPECT_EQ(c.downloadedCount.load() - downloadedBefore, 360);
  EXPECT_EQ(c.failedImageCount.load(), 0);
  EXPECT_EQ(c.activeDownloadTasks.load(), 0);
  EXPECT_EQ(c.activeCollectTasks.load(), 0);
  // At the end only Start is enabled; the status bar says how it ended and
  // every row reads its full count.
  EXPECT_TRUE(window_.IsEnabled(kButtonStart));
  for (const char* button : {kButtonPause, kButtonContinue, kButtonStop}) {
    EXPECT_FALSE(window_.IsEnabled(button));
  }
  EXPECT_NE(window_.StatusText(0).find("360/360"), std::string::npos);
  EXPECT_EQ(window_.StatusText(3), Utf8ToGbk("完成"));
  EXPECT_EQ(window_.StatusMessage().rfind(Utf8ToGbk("完成：保存 360，跳过 0，失败 0，用时 "), 0),
            0u)
      << GbkToUtf8(window_.StatusMessage());
  EXPECT_EQ(window_.ListCell(kListResults, 0, 3), "12");
  EXPECT_EQ(window_.ListCell(kListResults, 0, 4), "12/12");

  // A row opens its gallery's folder (double-click, 打开文件夹) and copies
  // its address (复制图集地址).
  std::optional<ResultRowInfo> row = DescribeResultRow(crawl(), 0);
  ASSERT_TRUE(row);
  EXPECT_TRUE(fs::is_directory(FsPath(row->folder)));
  EXPECT_TRUE(fs::exists(FsPath(row->firstPicture)));
  ASSERT_TRUE(window_.RowAction(kListResults, WindowModel::kRowActivated, 0));
  ASSERT_TRUE(window_.RowAction(kListResults, 0, 0));
  EXPECT_EQ(toolkit_->Opened(), (std::vector<std::string>{row->folder, row->folder}));
  ASSERT_TRUE(window_.RowAction(kListResults, 1, 0));
  EXPECT_EQ(toolkit_->Copied(), row->url);
}

// One category's pages come in UTF-8: its menu-free list pages, entries,
// titles and picture counts must read as well as the GBK ones, and its
// pictures land in folders named after the same titles.
TEST_F(CrawlTest, CategoryServedInUtf8LandsLikeTheGbkOnes) {
  DemoOptions options = SiteOf(3, 3, 3, 2, 3);
  options.utf8Category = 1;
  StartSite(options);
  ASSERT_TRUE(site_->Categories()[1].utf8);

  CrawlToEnd();

  ExpectPicturesOnDisk();
  ASSERT_EQ(window_.ListRowCount(kListResults), 27);
  std::set<std::string> titles;
  for (int row = 0; row < 27; ++row) titles.insert(window_.ListCell(kListResults, row, 1));
  for (const DemoGallery& gallery : site_->Galleries()) {
    EXPECT_EQ(titles.count(SafeFolderName(gallery.title)), 1u) << gallery.number;
  }
}

TEST_F(CrawlTest, SecondCrawlFetchesNoPictureAlreadyOnDisk) {
  DemoOptions options = SiteOf(2, 2, 2, 2, 4);
  StartSite(options);
  CrawlToEnd();
  ExpectPicturesOnDisk();
  int pictures = PictureRequests();
  EXPECT_EQ(pictures, site_->Catalog().TotalPictures());

  CrawlToEnd();
  EXPECT_EQ(PictureRequests(), pictures);
  // The figures are this crawl's own, not the sum since start-up.
  const CrawlCounters& c = crawl().counters;
  EXPECT_EQ(c.skippedImageCount.load(), pictures);
  EXPECT_EQ(c.downloadedCount.load(), 0);
  EXPECT_EQ(window_.StatusText(0), Utf8ToGbk("已下载图片：0/") + std::to_string(pictures));
  // The list was emptied at Start: row k is again at index k - 1, and a
  // gallery already on disk reads its full count.
  EXPECT_EQ(window_.ListRowCount(kListResults), static_cast<int>(site_->Galleries().size()));
  EXPECT_EQ(window_.ListCell(kListResults, 0, 0), "1");
  EXPECT_EQ(window_.ListCell(kListResults, 0, 3), window_.ListCell(kListResults, 0, 2));
}

// However the download threads are shared out among the loops that fetch
// pictures, the site never answers more picture requests at once than the
// setting allows, and it answers that many while there is work for all.
TEST_F(CrawlTest, PicturesAtOnceFollowTheDownloadThreadsSetting) {
  for (const char* threads : {"3", "1"}) {
    SCOPED_TRACE(threads);
    StartSite(SiteOf(1, 1, 3, 10, 10));
    site_->SetLatencyMs(50);
    window_.SetText(kEditDownloadThreads, threads);
    CrawlToEnd();
    ExpectPicturesOnDisk();
    EXPECT_EQ(site_->MostPicturesAtOnce(), std::stoi(threads));
    TearDown();
  }
}

TEST_F(CrawlTest, PauseHoldsEveryPictureRequestAndContinueFinishes) {
  DemoOptions options = SiteOf(1, 2, 4, 10, 10);
  options.latencyMs = 20;
  StartSite(options);
  // Nothing to pause before a crawl: the button is off and stays usable.
  EXPECT_FALSE(window_.Click(kButtonPause));
  window_.Click(kButtonStart);
  ASSERT_TRUE(WaitFor([&] { return PictureRequests() >= 5; }));

  ASSERT_TRUE(window_.Click(kButtonPause));
  EXPECT_FALSE(window_.IsEnabled(kButtonPause));
  EXPECT_TRUE(window_.IsEnabled(kButtonContinue));
  EXPECT_TRUE(window_.IsEnabled(kButtonStop));
  EXPECT_FALSE(window_.IsEnabled(kButtonStart));
  EXPECT_EQ(window_.StatusText(3), Utf8ToGbk("已暂停"));
  // Tasks already running finish; after that nothing new may start.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int held = PictureRequests();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_EQ(PictureRequests(), held);
  EXPECT_TRUE(crawl().crawlThread.IsRunning()) << "a paused crawl must not look finished";

  window_.Click(kButtonContinue);
  EXPECT_TRUE(window_.IsEnabled(kButtonPause));
  EXPECT_FALSE(window_.IsEnabled(kButtonContinue));
  WaitForCrawl();
  ExpectPicturesOnDisk();
}

TEST_F(CrawlTest, StopInMidCrawlReturnsSoonAndLeavesOnlyWholeFiles) {
  DemoOptions options = SiteOf(3, 3, 6, 8, 20);
  options.latencyMs = 20;
  StartSite(options);
  window_.Click(kButtonStart);
  ASSERT_TRUE(WaitFor([&] { return crawl().counters.downloadedCount.load() >= 10; }));

  auto before = std::chrono::steady_clock::now();
  window_.Click(kButtonStop);  // returns once RunCrawl has returned
  auto took = std::chrono::steady_clock::now() - before;
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_TRUE(window_.IsEnabled(kButtonStart));
  EXPECT_FALSE(window_.IsEnabled(kButtonPause));
  EXPECT_FALSE(window_.IsEnabled(kButtonStop));
  WaitForPoolsStopped();

  ExpectNoPartialFiles();
  int saved = CheckPicturesOnDisk(false);
  EXPECT_GE(saved, 10);
  EXPECT_LT(saved, site_->Catalog().TotalPictures());
  // The final figures are those of the disk, and nothing is still at work.
  const std::string figures = window_.StatusText(0);
  EXPECT_EQ(figures.substr(0, figures.find('/')),
            Utf8ToGbk("已下载图片：") + std::to_string(saved));
  EXPECT_EQ(window_.StatusText(1), Utf8ToGbk("正在采集任务数：0"));
  EXPECT_EQ(window_.StatusText(2), Utf8ToGbk("正在下载的任务数：0"));
  EXPECT_EQ(window_.StatusText(3), Utf8ToGbk("已停止"));
  EXPECT_EQ(window_.StatusMessage().rfind(Utf8ToGbk("已停止：保存 ") + std::to_string(saved), 0),
            0u);
}

// Stop pressed while the crawl is still starting (before its pools exist)
// must still stop everything and hand the buttons back.
TEST_F(CrawlTest, StopRightAfterStartLetsGoEveryTime) {
  DemoOptions options = SiteOf(1, 1, 3, 5, 5);
  options.latencyMs = 20;
  StartSite(options);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    window_.Click(kButtonStart);
    auto before = std::chrono::steady_clock::now();
    window_.Click(kButtonStop);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    WaitForCrawl();
    EXPECT_TRUE(window_.IsEnabled(kButtonStart));
    EXPECT_FALSE(window_.IsEnabled(kButtonStop));
    EXPECT_EQ(window_.StatusMessage().rfind(Utf8ToGbk("已停止："), 0), 0u);
  }
}

TEST_F(CrawlTest, CategoryModeOffCrawlsTheSiteAddressAsTheOnlyCategory) {
  DemoOptions options = SiteOf(2, 2, 2, 2, 2);
  StartSite(options);
  const DemoCategory& second = site_->Categories()[1];
  window_.SetText(kEditSiteUrl, second.url);
  window_.SetTicked(kCheckCategoryMode, false);

  CrawlToEnd();

  for (const DemoGallery& gallery : site_->Galleries()) {
    bool inSecond = gallery.category == 1;
    EXPECT_EQ(fs::exists(GalleryFolder(gallery) / "1.jpg"), inSecond) << gallery.number;
  }
  EXPECT_EQ(window_.ListRowCount(kListResults), 4);
}

// Galleries of a category the slug table does not know go to the folder the
// menu names (they used to land in the picture root itself); a category
// whose galleries all fail leaves no empty folder behind.
TEST_F(CrawlTest, EveryGalleryLandsInItsCategorysFolderAndNoFolderIsLeftEmpty) {
  DemoOptions options = SiteOf(2, 1, 2, 2, 2);
  options.newSlugs = true;
  DemoSite probe(options);  // the catalog, to learn the second category's galleries
  for (const DemoGallery& gallery : probe.Galleries()) {
    if (gallery.category == 1) options.unavailableGalleries.push_back(gallery.number);
  }
  StartSite(options);
  CrawlToEnd();

  const DemoCategory& first = site_->Categories()[0];
  ASSERT_EQ(CategoryFolder(first.url, first.name), first.name);  // not in the table
  for (const DemoGallery& gallery : site_->Galleries()) {
    bool saved = gallery.category == 0;
    EXPECT_EQ(fs::exists(GalleryFolder(gallery) / "1.jpg"), saved) << gallery.number;
  }
  std::set<std::string> top;
  for (const auto& entry : fs::directory_iterator(PictureRoot())) {
    if (entry.is_directory()) top.insert(test::U8Text(entry.path().filename()));
  }
  EXPECT_EQ(top, std::set<std::string>{GbkToUtf8(first.name)});
}

// Each crawler is its own object: two of them crawl side by side in one
// process, each into its own folder with its own figures.
TEST_F(CrawlTest, TwoCrawlersRunSideBySideInOneProcess) {
  StartSite(SiteOf(2, 2, 3, 3, 5));
  fs::path otherRun = runDir_ / "other";
  fs::create_directories(otherRun);
  WindowModel otherWindow;
  MainWindow otherMain(otherWindow, *toolkit_, GbkFromFsPath(otherRun));
  {
    Crawl other(otherWindow, GbkFromFsPath(otherRun));
    otherMain.SetCrawlHandlers(WindowCrawlHandlers(other));
    otherWindow.SetTicked(kCheckCategoryMode, false);
    otherWindow.SetText(kEditSiteUrl, site_->Categories()[1].url);

    window_.Click(kButtonStart);
    otherWindow.Click(kButtonStart);
    WaitForCrawl();
    ASSERT_TRUE(WaitFor([&] { return !other.crawlThread.IsRunning(); }));
    other.StopAndWait();

    int all = 0;
    int second = 0;
    for (const DemoGallery& gallery : site_->Galleries()) {
      all += gallery.pictureCount;
      if (gallery.category == 1) second += gallery.pictureCount;
    }
    ExpectPicturesOnDisk();
    EXPECT_EQ(crawl().counters.downloadedCount.load(), all);
    EXPECT_EQ(other.counters.downloadedCount.load(), second);
    EXPECT_EQ(otherWindow.ListRowCount(kListResults), 6);
    EXPECT_EQ(window_.ListRowCount(kListResults), 12);
  }
  EXPECT_TRUE(
      fs::exists(otherRun / test::U8Path("\xE7\x88\xAC\xE8\x99\xAB\xE5\x9B\xBE\xE7\x89\x87") /
                 FsPath(site_->Categories()[1].name)));
}

TEST_F(CrawlTest, FailedPicturesLeaveNoFileAndRetriesRescueAServerError) {
  DemoOptions options = SiteOf(1, 1, 2, 4, 4);
  StartSite(options);
  const int first = site_->Galleries()[0].number;
  const int second = site_->Galleries()[1].number;
  site_->SetFaults({
      {first, 1, PictureFaultKind::kNotFound},
      {first, 2, PictureFaultKind::kTruncatedBody},
      {second, 3, PictureFaultKind::kServerErrorFirst, 2},
      {second, 4, PictureFaultKind::kResetConnection},
  });
  int32_t failedBefore = crawl().counters.failedImageCount.load();

  CrawlToEnd();

  ExpectPicturesOnDisk({{first, 1}, {first, 2}, {second, 4}});
  ExpectNoPartialFiles();
  EXPECT_EQ(crawl().counters.failedImageCount.load() - failedBefore, 3);
  // The 404 is not tried again; the 500s are, until the third attempt works.
  EXPECT_EQ(site_->RequestCount("/pic/" + std::to_string(first) + "/1.jpg"), 1);
  EXPECT_EQ(site_->RequestCount("/pic/" + std::to_string(second) + "/3.jpg"), 3);
}

TEST_F(CrawlTest, HostileTitlesWriteNothingOutsideThePictureRoot) {
  DemoOptions options = SiteOf(1, 1, 8, 1, 1);
  options.hostileTitles = true;
  StartSite(options);

  CrawlToEnd();

  const std::string root = test::U8Text(fs::relative(PictureRoot(), runDir_)) + "/";
  int pictures = 0;
  for (const std::string& file : FilesBelowRun()) {
    if (file.rfind("data/", 0) == 0) continue;  // the settings folder
    EXPECT_EQ(file.rfind(root, 0), 0u) << file;
    if (file.rfind(root + ".tarvik.", 0) == 0) continue;  // the ledger and its lock
    // root / category / gallery / file: exactly four levels.
    EXPECT_EQ(std::count(file.begin(), file.end(), '/'), 3) << file;
    ++pictures;
  }
  EXPECT_EQ(pictures, 8);
  EXPECT_FALSE(fs::exists(runDir_.parent_path() / "x"));
}

}  // namespace
}  // namespace tarvik

namespace tarvik {
namespace {

// A site behind an age check: every request must carry its cookie, which
// the user has only in the cookies.txt their browser exported.
TEST_F(CrawlTest, ASiteBehindACookieIsCrawledWithTheBrowsersCookiesFile) {
  DemoOptions options = SiteOf(1, 1, 3, 2, 3);
  options.requiredCookie = "age_ok=1";
  StartSite(options);
  CrawlToEnd();
  EXPECT_EQ(CheckPicturesOnDisk(false), 0);  // refused at the home page

  const fs::path cookies = runDir_ / "cookies.txt";
  struct Case {
    const char* text;
    bool works;
  };
  const Case cases[] = {
      // A line that is not a cookie refuses the start, naming the line.
      {"# Netscape HTTP Cookie File\n.example.com\tTRUE\t/\tFALSE\tsoon\tage_ok\t1\n", false},
      {"# Netscape HTTP Cookie File\n.example.com\tTRUE\t/\tFALSE\t0\tage_ok\t1\n"
       "other.org\tTRUE\t/\tFALSE\t0\tnot_sent\t1\n",
       true},
  };
  window_.SetText(kEditCookieFile, GbkFromFsPath(cookies));
  for (const Case& c : cases) {
    std::ofstream(cookies, std::ios::binary) << c.text;
    site_->ClearRequestLog();
    window_.TakeAlerts();
    CrawlToEnd();
    if (!c.works) {
      EXPECT_TRUE(site_->RequestLog().empty());
      EXPECT_NE(GbkToUtf8(window_.StatusMessage()).find("Cookie文件"), std::string::npos);
      const std::vector<std::string> alerts = window_.TakeAlerts();
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_NE(GbkToUtf8(alerts[0]).find("第 2 行：过期时间“soon”"), std::string::npos)
          << GbkToUtf8(alerts[0]);
      continue;
    }
    ExpectPicturesOnDisk();
    for (const DemoRequest& request : site_->RequestLog()) {
      EXPECT_EQ(request.cookie, "age_ok=1") << request.path;
    }
  }
  EXPECT_EQ(ReadFile(cookies), cases[1].text);  // only read, never written
}

}  // namespace
// A long crawl tells the desktop how it ended, for a user looking at
// another window; a short one, or a user who unticked the box, is left alone.
TEST_F(CrawlTest, ALongCrawlTellsTheDesktopHowItEndedUnlessTheBoxSaysNo) {
  StartSite(SiteOf(1, 1, 2, 2, 2));
  struct Case {
    bool ticked;
    int64_t afterMs;
    bool told;
  } cases[] = {{true, 0, true}, {false, 0, false}, {true, 3'600'000, false}};
  for (const Case& c : cases) {
    window_.SetTicked(kCheckNotify, c.ticked);
    crawl().limits.desktopNoticeAfterMs = c.afterMs;
    window_.TakeNotices();
    CrawlToEnd();
    std::vector<Notice> told;
    for (Notice& notice : window_.TakeNotices()) {
      if (notice.kind == NoticeKind::kDesktop) told.push_back(std::move(notice));
    }
    ASSERT_EQ(told.size(), c.told ? 1u : 0u) << c.ticked << " " << c.afterMs;
    if (c.told) {
      EXPECT_EQ(told[0].text, window_.StatusMessage());
    }
  }
}

// 预估 reads the pages as a crawl does but writes nothing: no folder, no
// ledger, no picture; it counts what a crawl would fetch and what is there.
TEST_F(CrawlTest, AnEstimateReadsThePagesAndWritesNothing) {
  StartSite(SiteOf(2, 2, 2, 2, 4));
  const int pictures = site_->Catalog().TotalPictures();
  const fs::path root = PictureRoot();
  auto countPictures = [&] {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      count += entry.path().extension() == ".jpg" ? 1 : 0;
    }
    return count;
  };
  window_.Click(kButtonEstimate);
  WaitForCrawl();
  EXPECT_FALSE(fs::exists(root)) << "an estimate made the picture folder";
  EXPECT_EQ(PictureRequests(), 0);
  EXPECT_EQ(window_.StatusMessage().rfind(
                Utf8ToGbk("预估：图集 ") + std::to_string(site_->Galleries().size()), 0),
            0u)
      << GbkToUtf8(window_.StatusMessage());
  EXPECT_EQ(window_.ListRowCount(kListResults), static_cast<int>(site_->Galleries().size()));

  // After a crawl, what is on disk is counted, and the ledger is left as it was.
  CrawlToEnd();
  fs::remove_all(root / fs::path(*fs::directory_iterator(root)).filename());
  const int onDisk = countPictures();
  const auto ledgerTime = fs::last_write_time(root / ".tarvik.sqlite");
  window_.Click(kButtonEstimate);
  WaitForCrawl();
  EXPECT_EQ(crawl().counters.skippedImageCount.load(), onDisk);
  EXPECT_EQ(crawl().counters.totalImageCount.load(), pictures);
  EXPECT_EQ(countPictures(), onDisk);
  EXPECT_EQ(fs::last_write_time(root / ".tarvik.sqlite"), ledgerTime);
  EXPECT_NE(
      window_.StatusMessage().find(Utf8ToGbk("，待下载 ") + std::to_string(pictures - onDisk)),
      std::string::npos)
      << GbkToUtf8(window_.StatusMessage());
  // The next Start is a crawl again.
  CrawlToEnd();
  EXPECT_EQ(countPictures(), pictures);
}

}  // namespace tarvik
