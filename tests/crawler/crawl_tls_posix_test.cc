// Certificates: with 验证TLS证书 ticked a crawl refuses a site whose
// certificate nobody vouches for; unticked (the default) it reads it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "crawler/control/crawl_control.h"
#include "crawler/state/crawl.h"
#include "mainwindow/control_ids.h"
#include "mainwindow/main_window.h"
#include "platform/encoding/encoding.h"
#include "platform/window/headless_toolkit.h"
#include "support/tls_server.h"
#include "text/text.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;

// Runs the same crawl twice against a TLS server with a self-signed certificate, first with
// verification ticked and then without, and judges each run by its report. The Start click reaches
// the crawl through the handlers set on the main window; the crawl then works on its own thread
// while the loop runs the toolkit's pending work. The report is read only after StopAndWait.
TEST(CrawlTlsTest, VerifyingRefusesASelfSignedSiteAndNotVerifyingReadsIt) {
  test::TlsServer site("<html>no menu here</html>");
  fs::path runDir = fs::temp_directory_path() / ("tarvik-tls-run-" + std::to_string(::getpid()));
  fs::create_directories(runDir);
  WindowModel window;
  HeadlessToolkit toolkit;
  toolkit.InstallPump();
  MainWindow mainWindow(window, toolkit, Utf8ToGbk(runDir.string()));
  Crawl crawl(window, Utf8ToGbk(runDir.string()));
  crawl.limits.retryDelayMs = 1;
  mainWindow.SetCrawlHandlers(WindowCrawlHandlers(crawl));
  window.SetText(kEditSiteUrl, site.Url());
  EXPECT_TRUE(window.GetTicked(kCheckVerifyTls)) << "certificates are verified by default";

  for (bool verify : {true, false}) {
    SCOPED_TRACE(verify ? "verifying" : "not verifying");
    window.SetTicked(kCheckVerifyTls, verify);
    window.Click(kButtonStart);
    while (crawl.crawlThread.IsRunning()) {
      toolkit.RunPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    crawl.StopAndWait();
    // Both passes share one Crawl, so the 0 of the second pass holds only if its Start drops the
    // site entry the first pass left.
    EXPECT_EQ(crawl.report.Count(ReportKind::kSite), verify ? 1 : 0);
    size_t next = 0;
    for (const ReportEntry& entry : crawl.report.Since(&next)) {
      if (entry.kind != ReportKind::kSite) continue;
      EXPECT_NE(ToLowerAscii(entry.reason).find("certificate"), std::string::npos) << entry.reason;
      EXPECT_NE(entry.reason.find("--insecure"), std::string::npos) << entry.reason;
    }
  }
  fs::remove_all(runDir);
}

}  // namespace
}  // namespace tarvik
