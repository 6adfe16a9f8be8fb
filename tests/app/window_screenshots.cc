// Renders the main window offscreen after a real crawl of the in-process demo
// site (two of its pictures missing), for the docs:
//   main_window_home.png       the results at the window's first size
//   main_window_maximised.png  the same window grown to 1280 x 800
//   main_window_config.png     the settings page
//   main_window_log.png        the log page with the crawl's failures
//   rule_tester.png            the dialog of "测试规则"
// or, with "en", the window in English: english_home.png, english_config.png
// and english_log.png.
//   tarvik_window_screenshots DIR [en]
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "crawler/control/crawl_control.h"
#include "crawler/state/crawl.h"
#include "demo/demo_site.h"
#include "mainwindow/control_ids.h"
#include "mainwindow/main_window.h"
#include "platform/encoding/encoding.h"
#include "platform/http/host_routing.h"
#include "platform/language/language.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/qt_window.h"
#include "platform/window/headless_toolkit.h"
#include "support/demo_routing.h"

namespace {

// Runs one crawl through the same model, window logic and Qt window as the program's users see,
// then grabs page after page into PNG files. The crawl has to end before the first grab, and the
// model's changes are brought into the widgets with Refresh. A picture that cannot be written or a
// wait that runs out is noted in the exit status, 1 instead of 0, while the remaining pictures are
// still tried. Wrong arguments give 2.
bool Save(QWidget* widget, const QString& dir, const char* name) {
  QApplication::processEvents();
  if (widget->grab().save(dir + "/" + name)) return true;
  std::fprintf(stderr, "tarvik_window_screenshots: cannot write %s\n", name);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool english = argc == 3 && std::string(argv[2]) == "en";
  if (argc != 2 && !english) {
    std::fprintf(stderr, "usage: tarvik_window_screenshots DIR [en]\n");
    return 2;
  }
  if (english) tarvik::SetLanguage(tarvik::Language::kEnglish);
  const std::string prefix = english ? "english_" : "main_window_";
  // For the page "home" this gives "main_window_home.png", or "english_home.png" in English.
  auto name = [&](const char* page) { return prefix + page + ".png"; };
  // Qt reads this variable when QApplication is constructed, so it must be set before that. A
  // platform the caller has chosen is kept.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  app.setFont(QFont("WenQuanYi Micro Hei", 9));
  tarvik::InstallQtTranslations();
  const QString dir = QString::fromLocal8Bit(argv[1]);

  using namespace tarvik;
  DemoOptions options;
  options.categories = 3;
  options.listPagesPerCategory = 2;
  options.galleriesPerListPage = 6;
  // Picture 2 of gallery 1003 and picture 7 of gallery 1005 are not found, which gives the log
  // page something to show.
  options.faults = {{1003, 2, PictureFaultKind::kNotFound, 1, 0},
                    {1005, 7, PictureFaultKind::kNotFound, 1, 0}};
  std::unique_ptr<DemoSite> site = test::ServeDemo(options);
  if (!site) return 1;
  const std::filesystem::path runDir =
      std::filesystem::temp_directory_path() / ("tarvik-shots-" + std::to_string(::getpid()));
  std::filesystem::create_directories(runDir);

  // The block below ends the lives of the window, the crawl and the model before the site stops
  // and the folder is removed.
  int status = 0;
  {
    WindowModel model;
    HeadlessToolkit toolkit;  // no session is kept
    MainWindow mainWindow(model, toolkit, Utf8ToGbk(runDir.string()));
    Crawl crawl(model, Utf8ToGbk(runDir.string()));
    mainWindow.SetCrawlHandlers(WindowCrawlHandlers(crawl));
    QtToolkit::InstallPump();
    QtWindow window(model);
    window.show();

    model.Click(kButtonStart);
    // Keeps the event loop running for up to 120000 ms. After a timeout the pictures are taken all
    // the same, but the status stays 1.
    if (!QTest::qWaitFor([&] { return !IsCrawlBusy(crawl); }, 120000)) {
      std::fprintf(stderr, "window_screenshots: the crawl did not end within 120 s\n");
      status = 1;
    }
    window.Refresh();
    if (!Save(&window, dir, name("home").c_str())) status = 1;
    window.ShowPage(kConfigPage);
    if (!Save(&window, dir, name("config").c_str())) status = 1;
    window.ShowPage(kLogPage);
    window.Refresh();
    if (!Save(&window, dir, name("log").c_str())) status = 1;
    // The English set ends with these three pages, so this branch does its own clearing up before
    // it returns.
    if (english) {
      site->Stop();
      ClearHostRoutes();
      std::filesystem::remove_all(runDir);
      return status;
    }
    window.ShowPage(kHomePage);
    window.resize(1280, 800);
    if (!Save(&window, dir, "main_window_maximised.png")) status = 1;
    // Takes the window back from 1280 x 800 to its smallest size before the rule tester opens.
    window.resize(window.minimumSize());

    window.ShowPage(kConfigPage);
    model.Click(kButtonTestRules);
    QDialog* dialog = nullptr;
    // Polls for up to 30 s, refreshing each time, until a dialog exists as a child of the window.
    const bool shown = QTest::qWaitFor(
        [&] {
          window.Refresh();
          dialog = window.findChild<QDialog*>();
          return dialog != nullptr;
        },
        30000);
    if (!shown)
      std::fprintf(stderr, "window_screenshots: the rule tester did not open within 30 s\n");
    // The null check comes first, so Save is never handed a missing dialog.
    if (!dialog || !Save(dialog, dir, "rule_tester.png")) status = 1;
  }
  site->Stop();
  ClearHostRoutes();
  std::filesystem::remove_all(runDir);
  return status;
}
