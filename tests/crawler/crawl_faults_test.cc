// Sites that fail in the ways real ones do: the crawl must end when asked,
// hold bounded memory, and count and report every failure with its reason.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "crawl_fixture.h"
#include "support/language_scope.h"
#include "support/local_server.h"

namespace tarvik {
namespace {

using SteadyClock = std::chrono::steady_clock;

class CrawlFaultsTest : public CrawlFixture {
 protected:
  // The reasons are checked as they are written, in English.
  test::LanguageScope english_{Language::kEnglish};

  std::vector<ReportEntry> Report() const {
    size_t next = 0;
    return crawl().report.Since(&next);
  }

  int FilesOnDisk() const {
    int files = 0;
    for (const std::string& file : FilesBelowRun()) files += file.ends_with(".jpg") ? 1 : 0;
    return files;
  }
};

// Peak resident memory of this process in kB.
int64_t PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6));
  }
  return 0;
}

// A picture server that accepts and stays silent, or sends one byte at a
// time: Stop returns within moments of the transfers' abort, every task has
// left (teardown used to free the objects under running tasks and crash),
// and the figures match the files on disk.
class StopTest : public CrawlFaultsTest {
 protected:
  void StopDuring(PictureFaultKind kind) {
    StartSite(SiteOf(1, 1, 2, 6, 6));
    std::vector<PictureFault> faults;
    for (const DemoGallery& gallery : site_->Galleries()) {
      for (int m = 3; m <= 6; ++m) faults.push_back({gallery.number, m, kind, 1, 20000});
    }
    site_->SetFaults(faults);
    window_.Click(kButtonStart);
    // Four pictures land; the other eight hang in their transfers.
    ASSERT_TRUE(WaitFor([&] { return crawl().counters.downloadedCount.load() == 4; }));
    ASSERT_TRUE(WaitFor([&] { return crawl().counters.activeDownloadTasks.load() == 8; }));

    auto start = SteadyClock::now();
    EXPECT_TRUE(window_.Click(kButtonStop));
    EXPECT_LT(SteadyClock::now() - start, std::chrono::milliseconds(1500));
    Crawl& g = crawl();
    EXPECT_EQ(g.categoryPool.State(), PoolState::Stopped);
    EXPECT_EQ(g.collectPool.State(), PoolState::Stopped);
    EXPECT_EQ(g.downloadPool.State(), PoolState::Stopped);
    EXPECT_EQ(g.counters.activeDownloadTasks.load(), 0);
    EXPECT_EQ(g.counters.downloadedCount.load(), FilesOnDisk());
    EXPECT_EQ(g.counters.failedImageCount.load(), 0) << "a stopped picture is not a failure";
    EXPECT_TRUE(Report().empty());
    ExpectNoPartialFiles();
  }
};

TEST_F(StopTest, StopEndsSilentTransfersAtOnce) { StopDuring(PictureFaultKind::kStall); }

TEST_F(StopTest, StopEndsTricklingTransfersAtOnce) { StopDuring(PictureFaultKind::kTrickle); }

// An endless body is cut at the picture cap while it streams to disk: no
// file, a reason, and memory that does not grow with the body.
TEST_F(CrawlFaultsTest, EndlessPictureStopsAtTheCapWithoutHoldingIt) {
  StartSite(SiteOf(1, 1, 1, 2, 2));
  const int gallery = site_->Galleries()[0].number;
  site_->SetFaults({{gallery, 1, PictureFaultKind::kEndless}});
  crawl().limits.picture.maxBodyBytes = int64_t{96} << 20;
  [[maybe_unused]] int64_t peakBefore = PeakRssKb();

  CrawlToEnd();

// The sanitizers keep freed memory (quarantine) and shadow every byte.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  EXPECT_LT(PeakRssKb() - peakBefore, 48 * 1024) << "the body was held in memory";
#endif
  EXPECT_EQ(crawl().counters.failedImageCount.load(), 1);
  EXPECT_EQ(crawl().counters.downloadedCount.load(), 1);
  EXPECT_EQ(FilesOnDisk(), 1);
  ExpectNoPartialFiles();
  std::vector<ReportEntry> report = Report();
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0].kind, ReportKind::kPictureFailed);
  EXPECT_NE(report[0].subject.find("/pic/" + std::to_string(gallery) + "/1.jpg"),
            std::string::npos);
  EXPECT_NE(report[0].reason.find("too large"), std::string::npos) << report[0].reason;
  EXPECT_NE(report[0].reason.find("1 attempt"), std::string::npos) << "a cap is not retried";
}

// The bytes decide what is kept: an error page answered as 200 (typed or
// not) or a body cut short by a closed connection fails with its reason and
// leaves no file (each used to be saved as a picture); a picture compressed
// although nobody asked for it is decoded and saved as it is.
TEST_F(CrawlFaultsTest, OnlyWholePicturesAreKept) {
  struct Case {
    PictureFaultKind kind;
    const char* reason;  // nothing: saved
    int requests;
  };
  const Case cases[] = {
      {PictureFaultKind::kHtmlUntyped, "an HTML page instead of a picture", 1},
      {PictureFaultKind::kHtmlAsJpeg, "an HTML page instead of a picture", 1},
      {PictureFaultKind::kCutUnsized, "cut short: no JPEG end marker", 3},
      {PictureFaultKind::kGzipped, nullptr, 1},
  };
  StartSite(SiteOf(1, 1, 1, 4, 4));
  const int gallery = site_->Galleries()[0].number;
  std::vector<PictureFault> faults;
  for (int i = 0; i < 4; ++i) faults.push_back({gallery, i + 1, cases[i].kind, 1, 0});
  site_->SetFaults(faults);
  CrawlToEnd();

  std::vector<ReportEntry> report = Report();
  for (int i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i + 1);
    const std::string picture = "/pic/" + std::to_string(gallery) + "/" + std::to_string(i + 1);
    EXPECT_EQ(site_->RequestCount(picture + ".jpg"), c.requests);
    fs::path file = GalleryFolder(site_->Galleries()[0]) / (std::to_string(i + 1) + ".jpg");
    if (c.reason == nullptr) {
      ASSERT_TRUE(fs::exists(file));
      EXPECT_EQ(ReadFile(file), site_->ExpectedPictureBytes(gallery, i + 1));
      continue;
    }
    EXPECT_FALSE(fs::exists(file));
    auto entry = std::find_if(report.begin(), report.end(), [&](const ReportEntry& e) {
      return e.subject.find(picture) != std::string::npos;
    });
    ASSERT_NE(entry, report.end());
    EXPECT_NE(entry->reason.find(c.reason), std::string::npos) << entry->reason;
  }
  EXPECT_EQ(crawl().counters.failedImageCount.load(), 3);
  EXPECT_EQ(crawl().counters.downloadedCount.load(), 1);
  ExpectNoPartialFiles();
}

// A gallery whose pictures are gone is not asked for every one of them:
// after 20 answered 404 in a row the rest fail at once, with the reason.
TEST_F(CrawlFaultsTest, AGalleryStopsAfterTwentyPicturesNotFoundInARow) {
  constexpr int kPictures = 60;
  StartSite(SiteOf(1, 1, 1, kPictures, kPictures));
  const int gallery = site_->Galleries()[0].number;
  std::vector<PictureFault> faults;
  for (int m = 1; m <= kPictures; ++m) faults.push_back({gallery, m, PictureFaultKind::kNotFound});
  site_->SetFaults(faults);
  CrawlToEnd();

  EXPECT_EQ(crawl().counters.failedImageCount.load(), kPictures);
  // Twenty, and those already on their way when the twentieth answered.
  EXPECT_GE(PictureRequests(), 20);
  EXPECT_LE(PictureRequests(), 20 + crawl().settings.DownloadThreads());
  std::vector<ReportEntry> report = Report();
  ASSERT_EQ(report.size(), static_cast<size_t>(kPictures));
  EXPECT_TRUE(std::any_of(report.begin(), report.end(), [](const ReportEntry& entry) {
    return entry.reason == "not fetched: the gallery's last 20 pictures were not found (404)";
  }));
}

// Gallery pages answering 503 are tried again, then counted and reported;
// they leave no folder and no row, and the other galleries still land.
TEST_F(CrawlFaultsTest, FailingGalleryPagesAreRetriedCountedAndReported) {
  DemoOptions options = SiteOf(1, 1, 6, 2, 2);
  DemoSite probe(options);
  options.unavailableGalleries = {probe.Galleries()[1].number, probe.Galleries()[4].number};
  StartSite(options);

  CrawlToEnd();

  const CrawlCounters& c = crawl().counters;
  EXPECT_EQ(c.failedPageCount.load(), 2);
  EXPECT_EQ(c.galleryCount.load(), 4);
  EXPECT_EQ(window_.ListRowCount(kListResults), 4);
  EXPECT_EQ(c.downloadedCount.load(), 8);
  EXPECT_EQ(FilesOnDisk(), 8);
  for (int index : {1, 4}) {
    const DemoGallery& gallery = site_->Galleries()[index];
    EXPECT_FALSE(fs::exists(GalleryFolder(gallery))) << gallery.number;
    EXPECT_EQ(site_->RequestCount("/xinggan/" + std::to_string(gallery.number) + ".html"), 3);
  }
  std::vector<ReportEntry> report = Report();
  ASSERT_EQ(report.size(), 2u);
  for (const ReportEntry& entry : report) {
    EXPECT_EQ(entry.kind, ReportKind::kPageFailed);
    EXPECT_EQ(entry.reason, "HTTP 503 after 3 attempts");
  }
}

// A category small enough for one page has no pager: its page is its only
// list page (such categories used to be skipped in silence).
TEST_F(CrawlFaultsTest, CategoryWithoutPagerIsItsOwnListPage) {
  StartSite(SiteOf(2, 1, 3, 2, 3));
  CrawlToEnd();
  ExpectPicturesOnDisk();
  EXPECT_EQ(window_.ListRowCount(kListResults), 6);
  EXPECT_TRUE(Report().empty());
}

// Titles of a page whose pattern runs into the engine's limits: the entries
// before the runaway part still become galleries, and the cut is reported.
TEST_F(CrawlFaultsTest, ListPageCutShortKeepsTheEntriesBeforeTheCut) {
  StartSite(SiteOf(1, 1, 2, 2, 2));
  test::LocalServer server;
  std::string page = "<ul>";
  for (const DemoGallery& gallery : site_->Galleries()) {
    page += "<li><a target=\"_blank\" href=\"" + gallery.url +
            "\"><img src=\"t.jpg\" alt=\"a\" width=\"1\" height=\"1\" />" + gallery.title +
            "</a></li>";
  }
  for (int i = 0; i < 900; ++i) {
    page += "<li><a target=\"_blank\" href=\"/g/" + std::to_string(i) +
            ".html\"><img src=\"t.jpg\" alt=\"a\" width=\"1\" height=\"1\" />x</li>";
  }
  server.server().Get("/limit/", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(page + "</ul>", "text/html; charset=gbk");
  });
  server.Start();
  ASSERT_TRUE(AddHostRoute("bad.example.com:80", "127.0.0.1:" + std::to_string(server.Port())));
  window_.SetTicked(kCheckCategoryMode, false);
  window_.SetText(kEditSiteUrl, "http://bad.example.com/limit/");

  CrawlToEnd();

  EXPECT_EQ(window_.ListRowCount(kListResults), 2);
  EXPECT_EQ(crawl().counters.downloadedCount.load(), 4);
  std::vector<ReportEntry> report = Report();
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0].kind, ReportKind::kCutShort);
  EXPECT_NE(report[0].reason.find("2 matches"), std::string::npos) << report[0].reason;
}

// Settings that cannot work stop the crawl before its first request, each
// with a message that names the box.
TEST_F(CrawlFaultsTest, PictureFoldersThatCannotWorkAreRefusedFirst) {
  StartSite(SiteOf(1, 1, 1, 1, 1));
  const fs::path file = runDir_ / "a-file";
  std::ofstream(file) << "x";
  const std::string cases[] = {"", GbkFromFsPath(file)};
  int logRows = 0;
  for (const std::string& folder : cases) {
    SCOPED_TRACE(folder);
    window_.SetTicked(kCheckDefaultFolder, false);
    window_.SetText(kEditPictureFolder, folder);
    CrawlToEnd();
    EXPECT_TRUE(site_->RequestLog().empty());
    std::vector<ReportEntry> report = Report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].kind, ReportKind::kSetting);
    EXPECT_EQ(GbkToUtf8(report[0].subject), "Picture folder");
    // The window says so too: in the status bar and in the log page, below
    // what the log already held.
    EXPECT_NE(GbkToUtf8(window_.StatusMessage()).find("Not started: setting: Picture folder"),
              std::string::npos)
        << GbkToUtf8(window_.StatusMessage());
    ASSERT_EQ(window_.ListRowCount(kListLog), ++logRows);
    EXPECT_EQ(GbkToUtf8(window_.ListCell(kListLog, logRows - 1, 2)), "Picture folder");
  }
  EXPECT_FALSE(fs::exists(test::U8Path("/\xE7\x88\xAC\xE8\x99\xAB\xE5\x9B\xBE\xE7\x89\x87")))
      << "an empty folder box must never mean the file-system root";
}

}  // namespace
}  // namespace tarvik
