// The whole window as a user drives it: the Qt widgets on the offscreen
// platform, the crawl behind them, the demo site on loopback, real files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "crawler/control/crawl_control.h"
#include "crawler/state/crawl.h"
#include "demo/demo_site.h"
#include "mainwindow/control_ids.h"
#include "mainwindow/main_window.h"
#include "platform/encoding/encoding.h"
#include "platform/http/host_routing.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/qt_window.h"
#include "platform/window/window_model.h"
#include "support/demo_routing.h"
#include "support/modal_answer.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;

// Drives the Qt window with simulated clicks and key presses while a crawl fetches from a demo
// server, then checks widgets, model, crawl state and files on disk against each other. The
// fixture joins the window logic, the crawl and the Qt window through one shared WindowModel, and
// a test calls StartSite before it touches any of them. Helpers refresh the window before reading
// it, so that assertions see the model's present state. Waiting is done with the Qt event loop
// running, which lets the window keep working while the crawl goes on.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

using test::WhenModalOpens;

class WindowQtTest : public ::testing::Test {
 protected:
  // Builds the parts in the order they depend on each other: the handlers need the crawl, and the
  // toolkit's parent needs the window. A test may call it again for a site with other options,
  // provided TearDown has run in between.
  void StartSite(DemoOptions options) {
    site_ = test::ServeDemo(std::move(options));
    ASSERT_TRUE(site_);
    // The process id keeps test processes that run at the same time apart, and clearing the folder
    // first keeps pictures left under a reused id out of the counts.
    runDir_ = fs::temp_directory_path() / ("tarvik-window-" + std::to_string(::getpid()));
    fs::remove_all(runDir_);
    fs::create_directories(runDir_);
    main_ = std::make_unique<MainWindow>(model_, toolkit_, Utf8ToGbk(runDir_.string()));
    crawl_ = std::make_unique<Crawl>(model_, Utf8ToGbk(runDir_.string()));
    main_->SetCrawlHandlers(WindowCrawlHandlers(*crawl_));
    QtToolkit::InstallPump();
    window_ = std::make_unique<QtWindow>(model_);
    toolkit_.SetParent(window_.get());
    window_->show();
  }

  // The crawl goes first, while the model, the window and the site it works with still exist; the
  // site stops only after that. A test may also call this halfway, so it has to cope with a site
  // already reset, and with an empty runDir_ when StartSite never got that far.
  void TearDown() override {
    crawl_.reset();
    window_.reset();
    main_.reset();
    if (site_) site_->Stop();
    ClearHostRoutes();
    if (!runDir_.empty()) fs::remove_all(runDir_);
  }

  template <typename T = QWidget>
  T* Widget(const char* name) {
    // Gives null when the control is of another class than T, so the caller must name the type
    // that belongs to the control.
    return qobject_cast<T*>(window_->ControlWidget(name));
  }

  void Click(const char* button) {
    // Brings the button's enabled state up to date first, since a disabled button ignores the
    // click. The control's page must be the one on show.
    window_->Refresh();
    QTest::mouseClick(Widget<QPushButton>(button), Qt::LeftButton);
  }

  // The buttons a user can press now, among the four crawl-control ones.
  std::string Enabled() {
    // One digit per button in the order Start, Pause, Continue, Stop: "0101" means Pause and Stop
    // can be pressed, as in a running crawl.
    window_->Refresh();
    std::string enabled;
    for (const char* button : {kButtonStart, kButtonPause, kButtonContinue, kButtonStop}) {
      enabled += Widget(button)->isEnabled() ? "1" : "0";
    }
    return enabled;
  }

  bool WaitUntil(const std::function<bool()>& done, int seconds = 60) {
    // Handles events between the polls and returns as soon as done() holds, or false once the time
    // is up.
    return QTest::qWaitFor(done, seconds * 1000);
  }

  bool WaitForEnd() {
    // Both must hold: the thread has ended and the state no longer counts as busy. It is also true
    // before any crawl has begun, so start one first.
    return WaitUntil([&] { return !crawl_->crawlThread.IsRunning() && !IsCrawlBusy(*crawl_); });
  }

  // Counts the labels in the order they are found under the status bar, from 0. An index past the
  // last gives an empty string, so a missing pane fails the comparison instead of crashing.
  QString Pane(int pane) {
    window_->Refresh();
    auto labels = Widget<QStatusBar>(kStatusBar)->findChildren<QLabel*>();
    return pane < labels.size() ? labels[pane]->text() : QString();
  }

  // This is the status bar's passing message, which Qt keeps apart from the labels that Pane
  // reads.
  QString Message() {
    window_->Refresh();
    return Widget<QStatusBar>(kStatusBar)->currentMessage();
  }

  // Looks through all subfolders and counts only names ending in lower-case ".jpg", so other files
  // the crawl leaves there do not matter.
  int PicturesOnDisk() const {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(runDir_)) {
      if (entry.is_regular_file() && entry.path().extension() == ".jpg") ++count;
    }
    return count;
  }

  // Lists 2 x 2 x 3 = 12 gallery entries of 3 to 5 pictures each, enough for a crawl that ends
  // quickly. Tests that must catch it running add latency.
  static DemoOptions SmallSite() {
    DemoOptions options;
    options.categories = 2;
    options.listPagesPerCategory = 2;
    options.galleriesPerListPage = 3;
    options.minPictures = 3;
    options.maxPictures = 5;
    return options;
  }

  std::unique_ptr<DemoSite> site_;
  fs::path runDir_;
  // Declared ahead of the window logic, the Qt window and the crawl, which are all built on it, so
  // that it is destroyed after them.
  WindowModel model_;
  QtToolkit toolkit_;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<QtWindow> window_;
  std::unique_ptr<Crawl> crawl_;
};

TEST_F(WindowQtTest, ButtonsFollowTheCrawlAndStopsFiguresAreTheDisks) {
  DemoOptions options = SmallSite();
  options.galleriesPerListPage = 6;
  options.minPictures = 20;
  options.maxPictures = 20;
  options.latencyMs = 30;
  StartSite(options);
  // Idle: only Start; pressing the others does nothing.
  EXPECT_EQ(Enabled(), "1000");
  Click(kButtonPause);
  EXPECT_EQ(Enabled(), "1000");

  Click(kButtonStart);
  EXPECT_EQ(Enabled(), "0101");
  // Ten finished pictures make sure the pause falls in the middle of the work, and they give the
  // later count on disk its lower bound.
  ASSERT_TRUE(WaitUntil([&] { return crawl_->counters.downloadedCount.load() >= 10; }));
  Click(kButtonPause);
  EXPECT_EQ(Enabled(), "0011");
  EXPECT_TRUE(Pane(3).startsWith(Q("已暂停")));
  Click(kButtonContinue);
  EXPECT_EQ(Enabled(), "0101");
  EXPECT_TRUE(Pane(3).startsWith(Q("运行中")));

  Click(kButtonStop);  // returns once the crawl has let go
  EXPECT_EQ(Enabled(), "1000");
  // Can be counted right away because the stop has already finished. With 57 files, the first pane
  // must begin with "已下载图片：57/" and the message must name 57 as well.
  const int onDisk = PicturesOnDisk();
  EXPECT_GE(onDisk, 10);
  EXPECT_TRUE(Pane(0).startsWith(Q("已下载图片：%1/").arg(onDisk))) << Pane(0).toStdString();
  EXPECT_EQ(Pane(1), Q("正在采集任务数：0"));
  EXPECT_EQ(Pane(3), Q("已停止"));
  EXPECT_TRUE(Message().startsWith(Q("已停止：保存 %1，").arg(onDisk))) << Message().toStdString();
  QTest::qWait(300);  // nothing lands after the figures
  EXPECT_EQ(PicturesOnDisk(), onDisk);
}

TEST_F(WindowQtTest, EachCrawlCountsFromZero) {
  StartSite(SmallSite());
  const int total = site_->Catalog().TotalPictures();
  Click(kButtonStart);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_TRUE(Message().startsWith(Q("完成：保存 %1，跳过 0，失败 0，用时 ").arg(total)))
      << Message().toStdString();

  // The second crawl uses the same folder, so it finds every picture already there: nothing saved,
  // all skipped. Counters carried over from the first crawl would show up here as a saved figure
  // above 0.
  Click(kButtonStart);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(Pane(0), Q("已下载图片：0/%1").arg(total));
  EXPECT_TRUE(Message().startsWith(Q("完成：保存 0，跳过 %1，失败 0").arg(total)));
  // A finished gallery reads its full count; its row's tooltip is its first
  // picture.
  auto* list = Widget<QTableView>(kListResults);
  EXPECT_EQ(list->model()->index(0, 3).data().toString(),
            list->model()->index(0, 2).data().toString());
  const QString tooltip = list->model()->index(0, 1).data(Qt::ToolTipRole).toString();
  EXPECT_TRUE(tooltip.startsWith("<img src=\"")) << tooltip.toStdString();
  // Splits the tooltip at its quotes and takes the piece after the first one: <img src="/a/1.jpg">
  // gives /a/1.jpg.
  const QString picture = tooltip.section('"', 1, 1);
  EXPECT_TRUE(picture.endsWith("/1.jpg")) << picture.toStdString();
  EXPECT_TRUE(fs::exists(picture.toStdString()));
}

TEST_F(WindowQtTest, KeysStartStopAndMoveOn) {
  DemoOptions options = SmallSite();
  // Slows the replies so that the crawl is still going when the Esc questions are asked.
  options.latencyMs = 100;
  StartSite(options);
  // Shortcuts reach only the active window, so the key press has to wait for activation.
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  QTest::keyClick(window_.get(), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(IsCrawlBusy(*crawl_)) << "Ctrl+Enter starts";
  // Esc asks first; No leaves the crawl running, Yes stops it.
  bool asked = false;
  // Set up before the key press, because the question box holds up keyClick until it is answered.
  // That is also why the flag can be checked on the next line.
  WhenModalOpens<QMessageBox>([&](QMessageBox* box) {
    asked = true;
    box->button(QMessageBox::No)->click();
  });
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(IsCrawlBusy(*crawl_));
  window_->activateWindow();  // the offscreen platform gives it back only when asked
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  WhenModalOpens<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_TRUE(Message().startsWith(Q("已停止："))) << Message().toStdString();

  // Enter clicks the focused button.
  auto* start = Widget<QPushButton>(kButtonStart);
  start->setFocus();
  QTest::keyClick(start, Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return IsCrawlBusy(*crawl_); }, 5));
  Click(kButtonStop);
  // Tab leaves the list instead of walking its cells.
  auto* list = Widget<QTableView>(kListResults);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Tab);
  EXPECT_FALSE(list->hasFocus());
}

TEST_F(WindowQtTest, CancelledFolderDialogChangesNothingAndAnEmptyFolderIsRefused) {
  StartSite(SmallSite());
  // Neither the default folder nor one of the user's own is left, which is the state the later
  // start must refuse.
  model_.SetTicked(kCheckDefaultFolder, false);
  model_.SetText(kEditPictureFolder, "");
  window_->ShowPage(kConfigPage);
  WhenModalOpens<QFileDialog>([](QFileDialog* dialog) {
    // A folder dialog: files cannot be chosen as the folder.
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    dialog->reject();
  });
  Click(kButtonBrowse);
  EXPECT_EQ(model_.GetText(kEditPictureFolder), "");
  EXPECT_FALSE(model_.GetTicked(kCheckDefaultFolder));

  // A picture folder joined to an empty path would land at the file system's root. Noting
  // beforehand whether one is there keeps an older folder from failing the test.
  const bool rootExisted = fs::exists("/" + GbkToUtf8(Utf8ToGbk("爬虫图片")));
  QString alert;
  WhenModalOpens<QMessageBox>([&](QMessageBox* box) {
    alert = box->text();
    box->accept();
  });
  Click(kButtonStart);
  ASSERT_TRUE(WaitForEnd());
  // The alert may come after the crawl thread has ended, so its text is waited for separately.
  ASSERT_TRUE(WaitUntil([&] { return !alert.isEmpty(); }, 10));
  EXPECT_TRUE(alert.contains(Q("图片存放位置"))) << alert.toStdString();
  EXPECT_TRUE(Message().startsWith(Q("未开始："))) << Message().toStdString();
  EXPECT_EQ(Enabled(), "1000");
  if (!rootExisted) {
    EXPECT_FALSE(fs::exists("/爬虫图片"));
  }
}

TEST_F(WindowQtTest, FailuresShowInTheLogPageNewestFirst) {
  DemoOptions options = SmallSite();
  StartSite(options);
  // The gallery's number is known only once a site is being served. So the site is started once to
  // read it, taken down, and served again with the same options plus faults on that gallery's
  // first two pictures.
  const int gallery = site_->Galleries().front().number;
  site_.reset();
  options.faults = {{gallery, 1, PictureFaultKind::kNotFound, 1, 0},
                    {gallery, 2, PictureFaultKind::kNotFound, 1, 0}};
  TearDown();
  StartSite(options);

  auto* tabs = Widget<QTabWidget>(kTabPages);
  auto captionRed = [&] { return tabs->tabBar()->tabTextColor(kLogPage) == QColor(Qt::red); };
  Click(kButtonStart);
  // The caption turns red as the failures come in and flashes a few times,
  // however long the crawl goes on after them; then it stays red.
  ASSERT_TRUE(WaitUntil(captionRed));
  // Seeing the caption lose its red proves that it flashes; the later wait for red proves that it
  // settles there.
  EXPECT_TRUE(WaitUntil([&] { return !captionRed(); }, 3));
  ASSERT_TRUE(WaitForEnd());
  window_->Refresh();
  EXPECT_EQ(tabs->tabText(kLogPage), Q("日志 (2)"));
  EXPECT_TRUE(WaitUntil(captionRed, 6));
  EXPECT_TRUE(Message().contains(Q("失败 2"))) << Message().toStdString();
  auto* log = Widget<QTableView>(kListLog);
  ASSERT_EQ(log->model()->rowCount(), 2);
  // Newest on top: the rows come in the order the failures happened, reversed.
  EXPECT_EQ(log->model()->index(0, 1).data().toString(), Q("图片失败"));
  EXPECT_TRUE(log->model()->index(0, 3).data().toString().contains("404"));
  // The model keeps the failures in the order they came and the view turns them round, so with two
  // rows the view's row 0 is the model's row 1. The model holds GBK text, hence the conversion.
  EXPECT_EQ(model_.ListCell(kListLog, 1, 2),
            Utf8ToGbk(log->model()->index(0, 2).data().toString().toStdString()));

  // Showing the page marks its failures as seen, which takes the "(2)" off the caption.
  window_->ShowPage(kLogPage);  // seen
  window_->Refresh();
  EXPECT_EQ(tabs->tabText(kLogPage), Q("日志"));
}

TEST_F(WindowQtTest, TheLayoutGrowsWithTheWindowAndKeepsItsSmallestSize) {
  StartSite(SmallSite());
  auto* list = Widget(kListResults);
  auto* start = Widget(kButtonStart);
  auto* pattern = Widget(kEditGalleryRegex);
  auto* server = Widget(kEditImageServer);
  // Positions are noted before any resizing, since every later check is a difference from them.
  const QRect listAt = list->geometry();
  const QRect startAt = start->geometry();
  const QRect verifyAt = Widget(kButtonVerify)->geometry();
  const QRect patternAt = pattern->geometry();
  const QRect serverAt = server->geometry();
  const QSize first = window_->size();

  auto* results = Widget<QTableView>(kListResults);
  const int namesWidth = results->columnWidth(1);
  const int progressWidth = results->columnWidth(4);

  window_->resize(first + QSize(400, 300));
  QApplication::processEvents();
  EXPECT_EQ(list->geometry().size(), listAt.size() + QSize(400, 300));
  // The folder names take the room, not the progress.
  EXPECT_EQ(results->columnWidth(1), namesWidth + 400);
  EXPECT_EQ(results->columnWidth(4), progressWidth);
  EXPECT_EQ(start->geometry().topLeft(), startAt.topLeft() + QPoint(400, 300));
  EXPECT_EQ(Widget(kButtonVerify)->geometry().topLeft(), verifyAt.topLeft() + QPoint(0, 300));
  EXPECT_EQ(pattern->width(), patternAt.width() + 400);
  EXPECT_EQ(server->width(), serverAt.width() + 400);

  // Qt holds a resize to the window's minimum size, so asking for 100 x 100 must lead back to the
  // first size and the first layout.
  window_->resize(100, 100);
  QApplication::processEvents();
  EXPECT_EQ(window_->size(), first);  // every control stays visible
  EXPECT_EQ(list->geometry(), listAt);

  // Six-digit counts fit the status bar's first pane.
  auto* firstPane = Widget<QStatusBar>(kStatusBar)->findChildren<QLabel*>().front();
  EXPECT_GE(firstPane->width(),
            firstPane->fontMetrics().horizontalAdvance(Q("已下载图片：123456/234567")));
  // Three digits fit the thread boxes.
  for (const char* box : {kEditCollectThreads, kEditDownloadThreads}) {
    auto* spin = Widget<QSpinBox>(box);
    EXPECT_GE(spin->width(), spin->fontMetrics().horizontalAdvance("100") + 16);
  }
}

TEST_F(WindowQtTest, RuleTesterShowsWhatEachRuleFound) {
  StartSite(SmallSite());
  window_->ShowPage(kConfigPage);
  Click(kButtonTestRules);
  QTextBrowser* document = nullptr;
  // The dialog appears only when the rules have been tried, so each poll refreshes the window and
  // looks for the text view by its object name.
  ASSERT_TRUE(WaitUntil([&] {
    window_->Refresh();
    document = window_->findChild<QTextBrowser*>("document");
    return document != nullptr;
  }));
  const QString text = document->toPlainText();
  EXPECT_TRUE(text.contains(Q("正则图片分类"))) << text.toStdString();
  EXPECT_TRUE(text.contains(Q("正则每页目录"))) << text.toStdString();
  EXPECT_FALSE(text.contains("NOT FOUND")) << text.toStdString();
  EXPECT_TRUE(Widget(kButtonTestRules)->isEnabled());
}

TEST_F(WindowQtTest, ClosingDuringACrawlAsksFirst) {
  DemoOptions options = SmallSite();
  options.latencyMs = 200;
  StartSite(options);
  Click(kButtonStart);
  ASSERT_TRUE(IsCrawlBusy(*crawl_));
  WhenModalOpens<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
  // close() returns false when the window turns the close event down, which is what answering No
  // must lead to.
  EXPECT_FALSE(window_->close());
  EXPECT_TRUE(IsCrawlBusy(*crawl_));
  WhenModalOpens<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  EXPECT_TRUE(window_->close());
}

}  // namespace
}  // namespace tarvik
