// Crawls that remember: galleries in their own folder for ever, each handled
// once, finished ones skipped without a request, failures kept for a retry.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "crawler/crawl_fixture.h"
#include "ledger/ledger.h"
#include "platform/fs/folder_lock.h"

namespace tarvik {
namespace {

class CrawlLedgerTest : public CrawlFixture {
 protected:
  // Starts another demo site in place of the running one; the picture
  // folder, the window and its settings stay.
  void ReplaceSite(DemoOptions options) {
    site_->Stop();
    site_ = test::ServeDemo(std::move(options));
    ASSERT_TRUE(site_);
  }

  std::string RootGbk() const { return GbkFromFsPath(PictureRoot()); }

  // Each gallery's folder as the ledger gave it.
  std::map<int, fs::path> LedgerFolders() {
    Ledger ledger;
    EXPECT_EQ(ledger.Open(RootGbk(), LedgerAccess::kRead).status, LedgerStatus::kOpen);
    std::map<int, fs::path> folders;
    for (const DemoGallery& gallery : site_->Galleries()) {
      std::optional<LedgerGallery> known = ledger.Find(gallery.url);
      if (known) folders[gallery.number] = FsPath(RootGbk() + "\\" + known->folder);
    }
    return folders;
  }

  // Requests whose path starts with |prefix|, by path.
  std::map<std::string, int> Requests(const std::string& prefix) const {
    std::map<std::string, int> counts;
    for (const DemoRequest& request : site_->RequestLog()) {
      if (request.path.rfind(prefix, 0) == 0) ++counts[request.path];
    }
    return counts;
  }

  // Gallery pages asked for (paths ending in "<number>.html").
  int GalleryPageRequests() const {
    int count = 0;
    for (const DemoRequest& request : site_->RequestLog()) {
      if (site_->Catalog().FindGallery(
              std::atoi(request.path.substr(request.path.rfind('/') + 1).c_str())) != nullptr) {
        ++count;
      }
    }
    return count;
  }

  // Every picture of every gallery byte-exact in the gallery's ledger folder.
  void ExpectEveryPictureInItsOwnFolder() {
    std::map<int, fs::path> folders = LedgerFolders();
    std::set<fs::path> distinct;
    for (const DemoGallery& gallery : site_->Galleries()) {
      ASSERT_TRUE(folders.count(gallery.number)) << gallery.number;
      const fs::path& folder = folders[gallery.number];
      EXPECT_TRUE(distinct.insert(folder).second) << folder << " is shared";
      for (int m = 1; m <= gallery.pictureCount; ++m) {
        EXPECT_EQ(ReadFile(folder / (std::to_string(m) + ".jpg")),
                  site_->ExpectedPictureBytes(gallery.number, m))
            << folder << " " << m;
      }
      // Nothing of another gallery in it.
      int files = 0;
      for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file();
      EXPECT_EQ(files, gallery.pictureCount) << folder;
    }
  }

  std::string ProgressOfRow(int row) { return GbkToUtf8(window_.ListCell(kListResults, row, 4)); }
};

TEST_F(CrawlLedgerTest, GalleriesSharingATitleOrListedTwiceEachGetTheirOwnFolder) {
  DemoOptions options = SiteOf(1, 2, 8, 2, 4);
  options.sharedTitles = true;
  options.relistGalleries = true;
  StartSite(options);
  CrawlToEnd();

  ExpectEveryPictureInItsOwnFolder();
  // The gallery listed on both pages was read and fetched once.
  for (const auto& [path, count] : Requests("/pic/")) EXPECT_EQ(count, 1) << path;
  EXPECT_EQ(static_cast<int>(Requests("/pic/").size()), site_->Catalog().TotalPictures());
  EXPECT_EQ(GalleryPageRequests(), 16);
  EXPECT_EQ(window_.ListRowCount(kListResults), 16);
  EXPECT_EQ(crawl().counters.failedImageCount.load(), 0);
  // Three galleries titled alike: the first to be claimed has the title, the
  // others their number.
  std::map<int, fs::path> folders = LedgerFolders();
  int bare = 0;
  for (int number : {1001, 1002, 1003}) {
    std::string name = test::U8Text(folders[number].filename());
    bare += name == "同名图集";
    EXPECT_TRUE(name == "同名图集" || name == "同名图集 (" + std::to_string(number) + ")") << name;
  }
  EXPECT_EQ(bare, 1);
}

TEST_F(CrawlLedgerTest, AFinishedSiteCostsNoRequestAndADeletedPictureOnlyItself) {
  StartSite(SiteOf(2, 2, 3, 2, 5));
  CrawlToEnd();
  ExpectEveryPictureInItsOwnFolder();
  const int total = site_->Catalog().TotalPictures();

  site_->ClearRequestLog();
  CrawlToEnd();
  EXPECT_EQ(GalleryPageRequests(), 0);
  EXPECT_TRUE(Requests("/pic/").empty());
  EXPECT_EQ(window_.ListRowCount(kListResults), 12);
  for (int row = 0; row < 12; ++row) {
    std::string count = window_.ListCell(kListResults, row, 2);
    EXPECT_EQ(ProgressOfRow(row), GbkToUtf8(count + "/" + count)) << row;
  }

  // A picture deleted by hand is fetched again, alone.
  const DemoGallery& victim = site_->Galleries()[4];
  fs::path deleted = LedgerFolders()[victim.number] / "2.jpg";
  ASSERT_TRUE(fs::remove(deleted));
  site_->ClearRequestLog();
  int32_t savedBefore = crawl().counters.downloadedCount.load();
  CrawlToEnd();
  EXPECT_EQ(Requests("/pic/"),
            (std::map<std::string, int>{{"/pic/" + std::to_string(victim.number) + "/2.jpg", 1}}));
  EXPECT_LE(GalleryPageRequests(), 1);
  EXPECT_EQ(crawl().counters.downloadedCount.load() - savedBefore, 1);
  EXPECT_EQ(ReadFile(deleted), site_->ExpectedPictureBytes(victim.number, 2));
  EXPECT_GT(total, 0);
}

// "校验图片" in the window: a picture cut short on disk is moved aside and
// listed on the log page, the message box sums up, and the next crawl
// fetches it again.
TEST_F(CrawlLedgerTest, VerifyInTheWindowFindsADamagedPictureForTheNextCrawl) {
  StartSite(SiteOf(1, 1, 2, 3, 3));
  CrawlToEnd();
  const DemoGallery& victim = site_->Galleries()[1];
  fs::path damaged = LedgerFolders()[victim.number] / "2.jpg";
  fs::resize_file(damaged, fs::file_size(damaged) / 2);
  window_.TakeAlerts();
  window_.Click(kButtonVerify);
  std::vector<std::string> alerts;
  ASSERT_TRUE(WaitFor([&] {
    toolkit_->RunPending();
    std::vector<std::string> taken = window_.TakeAlerts();
    alerts.insert(alerts.end(), taken.begin(), taken.end());
    return !alerts.empty();
  }));
  EXPECT_NE(GbkToUtf8(alerts[0]).find("2 个图集中的 6 张图片，完好 5，损坏 1"), std::string::npos)
      << GbkToUtf8(alerts[0]);
  EXPECT_TRUE(fs::exists(fs::path(damaged) += ".damaged"));
  ASSERT_GE(window_.ListRowCount(kListLog), 1);
  EXPECT_NE(GbkToUtf8(window_.ListCell(kListLog, 0, 3)).find("不完整：没有 JPEG 结束标记"),
            std::string::npos);
  site_->ClearRequestLog();
  CrawlToEnd();
  EXPECT_EQ(Requests("/pic/"),
            (std::map<std::string, int>{{"/pic/" + std::to_string(victim.number) + "/2.jpg", 1}}));
  EXPECT_EQ(ReadFile(damaged), site_->ExpectedPictureBytes(victim.number, 2));
}

TEST_F(CrawlLedgerTest, UpdateModeStopsAfterTheFirstListPageOfFinishedGalleries) {
  DemoOptions options = SiteOf(2, 4, 3, 1, 2);
  StartSite(options);
  CrawlToEnd();

  options.newGalleries = 2;
  ReplaceSite(options);
  window_.SetTicked(kCheckUpdateOnly, true);
  CrawlToEnd();

  std::set<std::string> expectedPictures;
  for (const DemoGallery& gallery : site_->Galleries()) {
    if (!gallery.added) continue;
    for (int m = 1; m <= gallery.pictureCount; ++m) {
      expectedPictures.insert("/pic/" + std::to_string(gallery.number) + "/" + std::to_string(m) +
                              ".jpg");
    }
  }
  std::set<std::string> fetched;
  for (const auto& [path, count] : Requests("/pic/")) fetched.insert(path);
  EXPECT_EQ(fetched, expectedPictures);
  EXPECT_EQ(GalleryPageRequests(), 4);  // the new galleries' pages only
  // Per category: the first page (new galleries) and the second (all
  // finished), never the third or fourth.
  for (const DemoCategory& category : site_->Categories()) {
    std::string base = "/" + category.slug + "/";
    EXPECT_EQ(site_->RequestCount(base + "list_" + category.listPrefix + "_2.html"), 1);
    EXPECT_EQ(site_->RequestCount(base + "list_" + category.listPrefix + "_3.html"), 0);
    EXPECT_EQ(site_->RequestCount(base + "list_" + category.listPrefix + "_4.html"), 0);
  }
  ExpectEveryPictureInItsOwnFolder();
}

TEST_F(CrawlLedgerTest, FailedPicturesAreKeptWithTheirReasonAndRetriedAlone) {
  StartSite(SiteOf(1, 1, 3, 3, 3));
  const int broken = site_->Galleries()[1].number;
  const int other = site_->Galleries()[2].number;
  site_->SetFaults({{broken, 2, PictureFaultKind::kNotFound},
                    {broken, 3, PictureFaultKind::kNotFound},
                    {other, 1, PictureFaultKind::kNotFound}});
  CrawlToEnd();
  {
    Ledger ledger;
    ASSERT_EQ(ledger.Open(RootGbk(), LedgerAccess::kRead).status, LedgerStatus::kOpen);
    std::vector<LedgerFailure> failures = ledger.Failures();
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].number, 2);
    EXPECT_NE(failures[0].reason.find("404"), std::string::npos) << failures[0].reason;
    EXPECT_EQ(failures[0].attempts, 1);  // a 404 is not worth a second attempt
  }
  site_->SetFaults({});

  // "重试失败的图片" is offered only on rows whose gallery has failures.
  auto rowOf = [&](int number) {
    for (int row = 0; DescribeResultRow(crawl(), row); ++row) {
      if (DescribeResultRow(crawl(), row)->url == site_->Catalog().FindGallery(number)->url) {
        return row;
      }
    }
    return -1;
  };
  const int row = rowOf(broken);
  ASSERT_GE(row, 0) << "no row for gallery " << broken;
  const int whole = rowOf(site_->Galleries()[0].number);
  EXPECT_FALSE(window_.RowActionEnabled(kListResults, 2, whole));
  EXPECT_FALSE(window_.RowAction(kListResults, 2, whole));
  EXPECT_TRUE(window_.RowActionEnabled(kListResults, 2, rowOf(other)));

  // Choosing it fetches that gallery's failures only and updates its row;
  // the other rows stay as they were.
  auto rows = [&] {
    std::vector<std::string> cells;
    for (int r = 0; r < window_.ListRowCount(kListResults); ++r) {
      for (int c = 0; c < 5; ++c) cells.push_back(GbkToUtf8(window_.ListCell(kListResults, r, c)));
    }
    return cells;
  };
  std::vector<std::string> before = rows();
  site_->ClearRequestLog();
  ASSERT_TRUE(window_.RowAction(kListResults, 2, row));
  WaitForCrawl();
  EXPECT_EQ(Requests("/pic/"),
            (std::map<std::string, int>{{"/pic/" + std::to_string(broken) + "/2.jpg", 1},
                                        {"/pic/" + std::to_string(broken) + "/3.jpg", 1}}));
  EXPECT_EQ(static_cast<int>(site_->RequestLog().size()), 2);  // not one page
  std::vector<std::string> after = rows();
  ASSERT_EQ(after.size(), before.size());
  before[static_cast<size_t>(row) * 5 + 3] = "3";
  before[static_cast<size_t>(row) * 5 + 4] = "3/3";
  EXPECT_EQ(after, before);
  EXPECT_FALSE(window_.RowActionEnabled(kListResults, 2, row));  // nothing left to retry

  // A start refused for a bad setting changes nothing but the message.
  window_.SetText(kEditRate, "abc");
  CrawlToEnd();
  EXPECT_EQ(rows(), after);
  EXPECT_NE(GbkToUtf8(window_.StatusMessage()).find("未开始"), std::string::npos);
  window_.TakeAlerts();
  window_.SetText(kEditRate, "0");

  // "重试全部失败的图片" from any row: every failure left, the other gallery's.
  site_->ClearRequestLog();
  ASSERT_TRUE(window_.RowAction(kListResults, 3, whole));
  WaitForCrawl();
  EXPECT_FALSE(crawl().retryFailedOnly.load());  // asked for one crawl only
  EXPECT_EQ(Requests("/pic/"),
            (std::map<std::string, int>{{"/pic/" + std::to_string(other) + "/1.jpg", 1}}));
  EXPECT_EQ(static_cast<int>(site_->RequestLog().size()), 1);
  EXPECT_EQ(window_.ListRowCount(kListResults), 3);
  EXPECT_FALSE(window_.RowActionEnabled(kListResults, 3, whole));  // none left anywhere
  ExpectEveryPictureInItsOwnFolder();
  Ledger ledger;
  ASSERT_EQ(ledger.Open(RootGbk(), LedgerAccess::kRead).status, LedgerStatus::kOpen);
  EXPECT_TRUE(ledger.Failures().empty());
}

TEST_F(CrawlLedgerTest, ALedgerThatCannotBeUsedStopsTheCrawlWithAMessage) {
  StartSite(SiteOf(1, 1, 2, 1, 1));
  fs::create_directories(PictureRoot());
  const std::string garbage(4096, 'x');
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* message;
  };
  FolderLock otherCrawl;
  const std::vector<Case> cases = {
      {"held by another crawl", [&] { otherCrawl.TryLock(RootGbk() + "\\" + Ledger::kLockName); },
       "另一个爬取"},
      {"damaged",
       [&] {
         otherCrawl.Release();
         std::ofstream(PictureRoot() / Ledger::kFileName, std::ios::binary) << garbage;
       },
       "已损坏"},
  };
  for (const Case& c : cases) {
    c.arrange();
    site_->ClearRequestLog();
    CrawlToEnd();
    EXPECT_TRUE(site_->RequestLog().empty()) << c.what;
    std::string status = GbkToUtf8(window_.StatusMessage());
    EXPECT_NE(status.find(c.message), std::string::npos) << c.what << ": " << status;
    EXPECT_EQ(crawl().report.Count(ReportKind::kSetting), 1) << c.what;
    EXPECT_TRUE(window_.IsEnabled(kButtonStart)) << c.what;
    // The window also says it in a message box.
    std::vector<std::string> alerts = window_.TakeAlerts();
    ASSERT_EQ(alerts.size(), 1u) << c.what;
    EXPECT_NE(GbkToUtf8(alerts[0]).find(c.message), std::string::npos) << c.what;
  }
  EXPECT_EQ(ReadFile(PictureRoot() / Ledger::kFileName), garbage);  // never emptied
}

}  // namespace
}  // namespace tarvik
