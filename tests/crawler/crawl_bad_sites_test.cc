// Sites and settings that give the crawler nothing useful: every crawl must
// still end by itself, write no picture and leave nothing half-done.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "crawl_fixture.h"
#include "support/local_server.h"
#include "support/test_socket.h"

namespace tarvik {
namespace {

// Crawls sites and settings that yield no pictures and checks that the crawl ends with an empty
// result list. SetUp starts a small working demo site, plus a second local server whose three
// paths answer with a redirect, noise or an oversized page. The table-driven tests put one bad
// value in a window box, call ExpectEmptyEnd, read the report and put the old value back. The
// silent-socket test presses Start and Stop itself, because there the wait has to be cut short.
class BadSiteTest : public CrawlFixture {
 protected:
  void SetUp() override {
    DemoOptions options;
    options.categories = 1;
    options.listPagesPerCategory = 1;
    options.galleriesPerListPage = 2;
    options.minPictures = options.maxPictures = 2;
    StartSite(options);

    auto& server = bad_.server();
    // The target is the same path, so following the redirect never reaches a page.
    server.Get("/loop/", [](const httplib::Request&, httplib::Response& response) {
      response.status = 302;
      response.set_header("Location", "/loop/");
    });
    server.Get("/garbage/", [](const httplib::Request&, httplib::Response& response) {
      std::string bytes(1 << 20, '\0');
      // 251 is prime, so the values run through all of 0 to 250 before repeating, starting 0, 138,
      // 25. The body thus holds NULs and bytes above 127, and is the same on every run.
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) % 251);
      response.set_content(bytes, "text/html");
    });
    server.Get("/huge/", [](const httplib::Request&, httplib::Response& response) {
      // A menu area that never closes, with an endless run of half entries.
      std::string page = "\xCA\xD7\xD2\xB3";  // 首页
      while (page.size() < (32u << 20)) page += "<li><a href='";
      response.set_content(page, "text/html");
    });
    bad_.Start();
    ASSERT_TRUE(AddHostRoute("bad.example.com:80", "127.0.0.1:" + std::to_string(bad_.Port())));
  }

  // Crawls with the current settings; the crawl must end on its own.
  void ExpectEmptyEnd() {
    CrawlToEnd();
    EXPECT_EQ(window_.ListRowCount(kListResults), 0);
    for (const std::string& file : FilesBelowRun()) {
      EXPECT_NE(file.rfind(".jpg"), file.size() - 4) << file;
    }
    // Callers crawl several times within one test, so Start has to be usable again after each run.
    EXPECT_TRUE(window_.IsEnabled(kButtonStart));
  }

  test::LocalServer bad_;
};

TEST_F(BadSiteTest, RedirectLoopsGarbageAndHugePagesEndTheCrawl) {
  for (const char* path : {"/loop/", "/garbage/", "/huge/"}) {
    SCOPED_TRACE(path);
    window_.SetText(kEditSiteUrl, std::string("http://bad.example.com") + path);
    ExpectEmptyEnd();
    // With category mode off the address itself is crawled as a category, so the same bad body
    // reaches a different stage than the home page.
    window_.SetTicked(kCheckCategoryMode, false);  // and as the only category
    ExpectEmptyEnd();
    window_.SetTicked(kCheckCategoryMode, true);
  }
}

// A listening socket nobody accepts from: connections succeed, no byte comes.
TEST_F(BadSiteTest, ASiteThatNeverAnswersStopsAtOnceAndTheLogSaysWhy) {
  test::TestSocket silent = test::OpenTcpSocket();
  // Zeroed, so sin_port is 0 and bind picks a free port; getsockname then writes the chosen port
  // back into address.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(silent, 8), 0);
  socklen_t length = sizeof address;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
  window_.SetText(kEditSiteUrl,
                  "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");

  window_.Click(kButtonStart);
  // Gives the crawl time to connect and start waiting for the reply; an earlier Stop could end it
  // at another point, with another log text.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  auto before = std::chrono::steady_clock::now();
  window_.Click(kButtonStop);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
  // Closed only after the stop is timed, since closing it sooner could end the wait without Stop's
  // help.
  test::CloseSocket(silent);

  ASSERT_EQ(window_.ListRowCount(kListLog), 1);
  EXPECT_NE(window_.ListCell(kListLog, 0, 3).find("stopped while waiting for the home page"),
            std::string::npos)
      << window_.ListCell(kListLog, 0, 3);
  // rfind with position 0 tests for a prefix, leaving the rest of the message free.
  EXPECT_EQ(window_.StatusMessage().rfind(Utf8ToGbk("已停止：保存 0"), 0), 0u);
  EXPECT_TRUE(window_.IsEnabled(kButtonStart));
}

TEST_F(BadSiteTest, WrongMarkersFindNothingAndInvalidPatternsStopBeforeAnyRequest) {
  struct Case {
    const char* box;
    const char* value;
    bool refused;  // a setting the crawl refuses before its first request
  };
  const Case cases[] = {
      {kEditCategoryFront, "no such marker", false},
      {kEditCategoryRegex, "(unclosed", true},
      {kEditGalleryRegex, "([", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string saved = window_.GetText(c.box);
    window_.SetText(c.box, c.value);
    // The log grows over the cases, so a refused crawl is compared with the count just before it,
    // not with zero.
    size_t requestsBefore = site_->RequestLog().size();
    ExpectEmptyEnd();
    const CrawlReport& report = crawl().report;
    // Both refused cases expect exactly 1, so the report has to start empty at each crawl.
    EXPECT_EQ(report.Count(ReportKind::kSetting), c.refused ? 1 : 0);
    if (c.refused) {
      EXPECT_EQ(site_->RequestLog().size(), requestsBefore);
      size_t next = 0;
      std::vector<ReportEntry> entries = report.Since(&next);
      ASSERT_EQ(entries.size(), 1u);
      // The box by its caption, and the engine's own words.
      EXPECT_NE(entries[0].subject.find("\xD5\xFD\xD4\xF2"), std::string::npos);  // 正则
      EXPECT_NE(entries[0].reason.find("at offset"), std::string::npos) << entries[0].reason;
    }
    window_.SetText(c.box, saved);
  }
}

// Network settings that cannot work stop the crawl before its first request,
// naming the box, in the report and in a message box.
TEST_F(BadSiteTest, NetworkSettingsThatCannotWorkStopBeforeAnyRequest) {
  struct Case {
    const char* box;
    const char* value;
    const char* caption;  // UTF-8
  };
  // The proxies have a wrong scheme, no host, a port above 65535 or a space in the host. The
  // numbers are out of range or not plain integers. The cookie and agent contain a line break,
  // which would end the HTTP header early.
  const Case cases[] = {
      {kEditProxy, "ftp://proxy:21", "代理服务器"},
      {kEditProxy, "http://", "代理服务器"},
      {kEditProxy, "http://proxy:99999", "代理服务器"},
      {kEditProxy, "http://a b:8080", "代理服务器"},
      {kEditRate, "-1", "每秒请求数"},
      {kEditRate, "abc", "每秒请求数"},
      {kEditRate, "1e3", "每秒请求数"},
      {kEditRate, "1001", "每秒请求数"},
      {kEditAttempts, "0", "尝试次数"},
      {kEditAttempts, "1000", "尝试次数"},
      {kEditAttempts, "2.5", "尝试次数"},
      {kEditCookie, "a=1\r\nX-Injected: 1", "附加Cookie"},
      {kEditUserAgent, "agent\nX: 1", "浏览器标识"},
      {kEditPause, "-5", "请求间隔毫秒"},
      {kEditPause, "600001", "请求间隔毫秒"},
      {kEditMaxBackOff, "0", "最长等待秒"},
      {kEditMaxBackOff, "3601", "最长等待秒"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string saved = window_.GetText(c.box);
    window_.SetText(c.box, c.value);
    // Drops alerts left from before, so the one counted below belongs to this crawl.
    window_.TakeAlerts();
    size_t requestsBefore = site_->RequestLog().size();
    ExpectEmptyEnd();
    EXPECT_EQ(site_->RequestLog().size(), requestsBefore);
    size_t next = 0;
    std::vector<ReportEntry> entries = crawl().report.Since(&next);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, ReportKind::kSetting);
    EXPECT_EQ(GbkToUtf8(entries[0].subject), c.caption);
    std::vector<std::string> alerts = window_.TakeAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(GbkToUtf8(alerts[0]).find(c.caption), std::string::npos);
    // Several cases share a box, so without this the next one would save a bad value as the good
    // one.
    window_.SetText(c.box, saved);
  }
}

}  // namespace
}  // namespace tarvik
