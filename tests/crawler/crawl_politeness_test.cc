// A crawl as a site and its network see it: no faster than the rate allows
// on the gate's clock, held off a host that asked for a pause, through the proxy it was given,
// with the cookie and user agent it was told to send.
#include <httplib.h>

#include <string>
#include <vector>

#include "crawler/crawl_fixture.h"
#include "support/manual_clock.h"
#include "support/raw_http_server.h"

namespace tarvik {
namespace {

class CrawlPolitenessTest : public CrawlFixture {
 protected:
  test::ManualClock clock_;
};

// The crawl waits at the gate on the gate's clock: a rate of five holds 100
// requests to at least 19 seconds of that clock, and a site's Retry-After
// holds every thread off its host, whatever the real time they take.
TEST_F(CrawlPolitenessTest, TheCrawlKeepsTheRateOnTheGatesClock) {
  StartSite(SiteOf(1, 1, 1, 97, 97));  // 3 pages and 97 pictures: 100 requests
  crawl().gate.SetClock(clock_);
  window_.SetText(kEditRate, "5");
  window_.SetText(kEditDownloadThreads, "4");
  const int64_t start = clock_.NowMs();
  CrawlToEnd();
  ExpectPicturesOnDisk();
  ASSERT_EQ(site_->RequestLog().size(), 100u);
  // 97 picture requests at five a second, the first five at once.
  EXPECT_GE(clock_.NowMs() - start, (97 - 5) / 5 * 1000);
}

TEST_F(CrawlPolitenessTest, RetryAfterHoldsTheHostOnTheGatesClockThenThePictureIsSaved) {
  StartSite(SiteOf(1, 1, 1, 40, 40));
  crawl().gate.SetClock(clock_);
  site_->SetFaults({{1001, 3, PictureFaultKind::kRateLimited, 1, 30000}});
  window_.SetText(kEditDownloadThreads, "4");
  const int64_t start = clock_.NowMs();
  auto realStart = std::chrono::steady_clock::now();
  CrawlToEnd();
  ExpectPicturesOnDisk();
  EXPECT_EQ(site_->RequestCount("/pic/1001/3.jpg"), 2);
  // The site asked for 30 s; the gate's clock waited them, the test did not.
  EXPECT_GE(clock_.NowMs() - start, 30000);
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(25));
}

TEST_F(CrawlPolitenessTest, TheCookieAndUserAgentGoWithEveryPageAndPicture) {
  StartSite(SiteOf(1, 1, 2, 2, 2));
  window_.SetText(kEditCookie, "age_ok=1; sid=abc");
  window_.SetText(kEditUserAgent, "TestAgent/1.0");
  CrawlToEnd();
  ExpectPicturesOnDisk();
  ASSERT_EQ(site_->RequestLog().size(), 2u + 2 + 4);
  for (const DemoRequest& request : site_->RequestLog()) {
    EXPECT_EQ(request.cookie, "age_ok=1; sid=abc") << request.path;
    EXPECT_EQ(request.userAgent, "TestAgent/1.0") << request.path;
  }
}

// A forward proxy of a few lines: it takes each absolute-form request, asks
// the demo site for it and hands the answer back.
TEST_F(CrawlPolitenessTest, AProxyCarriesEveryRequest) {
  StartSite(SiteOf(1, 1, 2, 2, 2));
  const int sitePort = site_->Port();
  test::RawHttpServer proxy([sitePort](const std::string& request) {
    std::string line = request.substr(0, request.find("\r\n"));
    std::string target = line.substr(line.find(' ') + 1);
    target = target.substr(0, target.find(' '));
    std::string host = target.substr(7, target.find('/', 7) - 7);
    std::string path = target.substr(7 + host.size());
    httplib::Headers headers{{"Host", host}};
    for (const char* name : {"Referer", "Cookie", "User-Agent"}) {
      std::string key = std::string("\r\n") + name + ": ";
      size_t at = request.find(key);
      if (at == std::string::npos) continue;
      at += key.size();
      headers.emplace(name, request.substr(at, request.find("\r\n", at) - at));
    }
    httplib::Client client("127.0.0.1", sitePort);
    httplib::Result answer = client.Get(path, headers);
    if (!answer) return test::RawReply{test::RawResponse("502 Bad Gateway", "", "")};
    return test::RawReply{test::RawResponse(
        std::to_string(answer->status) + " X",
        "Content-Type: " + answer->get_header_value("Content-Type") + "\r\n", answer->body)};
  });
  ClearHostRoutes();  // only the proxy knows the way
  window_.SetText(kEditProxy, "http://127.0.0.1:" + std::to_string(proxy.Port()));
  CrawlToEnd();
  ExpectPicturesOnDisk();
  std::vector<std::string> seen = proxy.Requests();
  EXPECT_EQ(seen.size(), site_->RequestLog().size());
  EXPECT_EQ(seen.size(), 2u + 2 + 4);
  for (const std::string& request : seen)
    EXPECT_TRUE(request.find(" http://") != std::string::npos) << request;
}

// A proxy nobody listens on fails the crawl with the reason; one that takes
// the connection and never answers keeps it waiting until Stop, which ends
// it at once.
TEST_F(CrawlPolitenessTest, AProxyThatRefusesOrNeverAnswersEndsTheCrawlWithTheReason) {
  StartSite(SiteOf(1, 1, 1, 1, 1));
  window_.SetText(kEditProxy, "http://127.0.0.1:1");
  crawl().limits.retryDelayMs = 1;
  CrawlToEnd();
  size_t next = 0;
  std::vector<ReportEntry> entries = crawl().report.Since(&next);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().kind, ReportKind::kSite);
  EXPECT_NE(entries.back().reason.find("proxy"), std::string::npos) << entries.back().reason;
  EXPECT_TRUE(site_->RequestLog().empty());

  test::RawHttpServer silent([](const std::string&) {
    test::RawReply reply{test::RawResponse("200 OK", "", "")};
    reply.stallMs = 60000;
    return reply;
  });
  window_.SetText(kEditProxy, "http://127.0.0.1:" + std::to_string(silent.Port()));
  window_.Click(kButtonStart);
  ASSERT_TRUE(WaitFor([&] { return silent.Requests().size() == 1; }));
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(window_.Click(kButtonStop));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(crawl().crawlThread.IsRunning(), false);
}

}  // namespace
}  // namespace tarvik
