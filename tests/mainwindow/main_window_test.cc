/*
 * Drives the main window without a screen. The tests set and click controls in a WindowModel,
 * MainWindow reacts to them, and HeadlessToolkit supplies dialog answers and records what was
 * asked, copied or opened. Results are read back from the model, from its notices or from the
 * files written to a temporary run folder. Sessions are tested by building a second window on the
 * same toolkit, since the toolkit knows the configuration folder. Notices pile up until
 * TakeNotices empties them, so tests that count them clear them first where earlier steps may have
 * left some.
 */
#include "mainwindow/main_window.h"
#include "mainwindow/crawl_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mainwindow/control_ids.h"
#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/fs/profile.h"
#include "platform/window/headless_toolkit.h"
#include "support/language_scope.h"
#include "support/temp_folder.h"
#include "text/text.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;

// The window keeps its texts in GBK while the literals here are UTF-8, so an expected Chinese text
// passes through this before it is compared.
std::string Gbk(const char* utf8) { return Utf8ToGbk(utf8); }

// Gives each test a window with its defaults in a run folder of its own. The window is built in
// SetUp because the run folder's path is not known before then.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runDir_ = folder_.path().string();
    main_ = std::make_unique<MainWindow>(window_, toolkit_, runDir_);
  }

  test::TempFolder folder_{"main_window_test"};
  std::string runDir_;
  WindowModel window_;
  HeadlessToolkit toolkit_;
  // Declared last and so destroyed first: the MainWindow works on window_ and toolkit_, which must
  // outlive it.
  std::unique_ptr<MainWindow> main_;
};

// The places themselves live in the window's definition; what must hold of
// them is that each control can be seen and clicked.
TEST_F(MainWindowTest, ControlsOfAPageNeitherOverlapNorLeaveTheWindow) {
  const Rect window = window_.Place();
  std::vector<ControlSpec> placed;
  for (int32_t i = 0; i < window_.ControlCount(); ++i) {
    ControlSpec spec = window_.Control(i);
    if (spec.tab < 0) continue;  // the tab control, the list's frame, the status bar
    SCOPED_TRACE(GbkToUtf8(spec.name));
    EXPECT_GT(spec.place.width, 0);
    EXPECT_LE(spec.place.x + spec.place.width, window.width);
    EXPECT_LE(spec.place.y + spec.place.height, window.height);
    // Each control is checked against those placed before it, so a pair is looked at once. Two
    // rectangles are apart when one ends at or before the other's start on either axis; touching
    // edges are allowed, as with x 10, width 20 and a neighbour at x 30.
    for (const ControlSpec& other : placed) {
      if (other.page != spec.page || spec.kind == ControlKind::kList) continue;
      bool apart = spec.place.x >= other.place.x + other.place.width ||
                   other.place.x >= spec.place.x + spec.place.width ||
                   spec.place.y >= other.place.y + other.place.height ||
                   other.place.y >= spec.place.y + spec.place.height;
      EXPECT_TRUE(apart) << "overlaps " << GbkToUtf8(other.name);
    }
    placed.push_back(spec);
  }
  // Keeps the test from passing on nothing, should the loop skip the controls.
  EXPECT_GT(placed.size(), 20u);
}

TEST_F(MainWindowTest, EveryControlStartsAsDefined) {
  struct Expected {
    // Compared by address further down, not by its characters, so a row must use the named
    // constant and not a literal with the same text.
    const char* name;
    ControlKind kind;
    const char* text;  // UTF-8
    int32_t page;
  };
  const Expected expected[] = {
      {kButtonStart, ControlKind::kButton, "开始爬", 0},
      {kButtonPause, ControlKind::kButton, "暂停爬", 0},
      {kButtonContinue, ControlKind::kButton, "继续爬", 0},
      {kButtonStop, ControlKind::kButton, "停止爬", 0},
      {kEditSiteUrl, ControlKind::kEdit, "http://www.example.com/", 1},
      {kCheckCategoryMode, ControlKind::kCheckBox, "是否有图片分类", 1},
      {kCheckDefaultFolder, ControlKind::kCheckBox, "默认图片存放位置", 1},
      {kEditPictureFolder, ControlKind::kEdit, "", 1},
      {kButtonBrowse, ControlKind::kButton, "打开", 1},
      {kEditCollectThreads, ControlKind::kSpinEdit, "5", 1},
      {kEditCategoryFront, ControlKind::kEdit, "首页", 1},
      {kEditCategoryBack, ControlKind::kEdit, "</div>", 1},
      {kEditCategoryRegex, ControlKind::kEdit, "<li><a href='(.*?)'>(.*?)</a></li>", 1},
      {kEditPageCountFront, ControlKind::kEdit, "下一页</a><a href='", 1},
      {kEditPageCountBack, ControlKind::kEdit, "' class=\"page-en\">末页", 1},
      {kEditGalleryRegex, ControlKind::kEdit,
       "<a target=\"_blank\" href=\"(.*?)\"><img src=\"(.*?)\" alt=\"(.*?)\" width=\".*?\" "
       "height=\".*?\" />(.*?)</a>",
       1},
      {kEditDownloadThreads, ControlKind::kSpinEdit, "10", 1},
      {kButtonSaveSettings, ControlKind::kButton, "保存配置", 1},
      {kButtonLoadSettings, ControlKind::kButton, "读取配置", 1},
      {kEditImageServer, ControlKind::kEdit, "http://img.example.com/pic/", 1},
      {kCheckUpdateOnly, ControlKind::kCheckBox, "只抓新图集", 1},
      {kEditProxy, ControlKind::kEdit, "", 1},
      {kEditUserAgent, ControlKind::kEdit, "", 1},
      {kEditCookie, ControlKind::kEdit, "", 1},
      {kEditRate, ControlKind::kEdit, "0", 1},
      {kEditAttempts, ControlKind::kEdit, "3", 1},
      {kCheckVerifyTls, ControlKind::kCheckBox, "验证TLS证书", 1},
      {kEditPause, ControlKind::kEdit, "0", 1},
      {kEditMaxBackOff, ControlKind::kEdit, "120", 1},
  };
  // A control on a page carries the index of the tab control it belongs to; controls outside the
  // pages have a negative one.
  const int32_t tab = window_.IndexOf(kTabPages);
  for (const Expected& e : expected) {
    SCOPED_TRACE(GbkToUtf8(e.name));
    ControlSpec spec = window_.Control(window_.IndexOf(e.name));
    EXPECT_EQ(spec.kind, e.kind);
    EXPECT_EQ(spec.text, Gbk(e.text));
    EXPECT_EQ(spec.tab, tab);
    EXPECT_EQ(spec.page, e.page);
    // Before a crawl only Start has something to do.
    bool idleButton = e.name == kButtonPause || e.name == kButtonContinue || e.name == kButtonStop;
    EXPECT_EQ(spec.enabled, !idleButton);
    if (e.kind == ControlKind::kCheckBox) {
      // Update mode is off until chosen: a first crawl walks everything.
      EXPECT_EQ(spec.ticked, e.name != kCheckUpdateOnly);  // certificates verified by default
    }
  }
  // The same limits that CrawlSettings applies to the text of both boxes, tested at the end.
  // Change one side and the other has to follow.
  EXPECT_EQ(window_.Control(window_.IndexOf(kEditCollectThreads)).spinMin, 1);
  EXPECT_EQ(window_.Control(window_.IndexOf(kEditCollectThreads)).spinMax, 100);
  EXPECT_EQ(window_.Control(window_.IndexOf(kEditDownloadThreads)).spinMin, 1);
  EXPECT_EQ(window_.Control(window_.IndexOf(kEditDownloadThreads)).spinMax, 100);

  EXPECT_EQ(window_.Title(), Gbk("Tarvik爬虫"));
  EXPECT_EQ(window_.Place().x, 50);
  EXPECT_EQ(window_.Place().width, 630);
  EXPECT_EQ(window_.Place().height, 415);
  // The order counts: the page numbers in the table above are positions in this list, 0 for the
  // buttons and 1 for the settings.
  EXPECT_EQ(window_.Control(tab).pages,
            (std::vector<std::string>{Gbk("主页"), Gbk("配置"), Gbk("日志")}));
  ControlSpec log = window_.Control(window_.IndexOf(kListLog));
  EXPECT_EQ(log.page, kLogPage);
  EXPECT_TRUE(log.newestFirst);
  EXPECT_EQ(window_.GetText(kButtonTestRules), Gbk("测试规则"));
  // The picture root in use is shown, greyed.
  EXPECT_FALSE(window_.IsEnabled(kLabelPictureRoot));
  // The default folder box starts ticked, so the root lies under the run folder although the
  // folder box is empty.
  EXPECT_EQ(window_.GetText(kLabelPictureRoot),
            Gbk("图片保存到：") + ShownPath(runDir_ + Gbk("\\爬虫图片")));

  ControlSpec list = window_.Control(window_.IndexOf(kListResults));
  ASSERT_EQ(list.columns.size(), 5u);
  EXPECT_EQ(list.columns[1].title, Gbk("目录名称"));
  EXPECT_EQ(list.columns[4].title, Gbk("进度"));
  EXPECT_EQ(list.columns[1].width, 190);
  EXPECT_EQ(window_.ListRowCount(kListResults), 0);

  ControlSpec status = window_.Control(window_.IndexOf(kStatusBar));
  ASSERT_EQ(status.panes.size(), 4u);
  EXPECT_EQ(status.panes[3].width, 0);  // the state pane takes the rest
  EXPECT_EQ(window_.StatusText(0), Gbk("已下载图片："));
  EXPECT_EQ(window_.StatusText(1), Gbk("正在采集任务数："));
  EXPECT_EQ(window_.StatusText(2), Gbk("正在下载的任务数："));

  // The test of the save button walks this same list, so a box missing from it would escape that
  // check too. A new edit box means a new count here.
  EXPECT_EQ(window_.FindEditBoxes().size(), 19u);
  // The labels are looked up by numbered names; IndexOf gives a negative number for a name it
  // doesn't know.
  for (int n = 1; n <= 11; ++n) {
    EXPECT_GE(window_.IndexOf(Gbk("标签") + std::to_string(n)), 0) << n;
  }
  EXPECT_EQ(window_.GetText(Gbk("标签11")), Gbk("图片服务器地址"));
}

TEST_F(MainWindowTest, BrowseSetsThePictureFolderAndCancelChangesNothing) {
  window_.SetText(kEditPictureFolder, "old");
  // Queues one answer, which the first click uses up. The later clicks find none, and the toolkit
  // then acts as if the user had cancelled. The bytes are GBK and must reach the box unchanged.
  toolkit_.AddBrowseAnswer("/pictures/\xD6\xD0");
  ASSERT_TRUE(window_.Click(kButtonBrowse));
  EXPECT_EQ(window_.GetText(kEditPictureFolder), "/pictures/\xD6\xD0");
  EXPECT_FALSE(window_.GetTicked(kCheckDefaultFolder));
  EXPECT_EQ(window_.GetText(kLabelPictureRoot),
            Gbk("图片保存到：") + ShownPath("/pictures/\xD6\xD0" + Gbk("/爬虫图片")));
  // A folder dialog, opened at the folder in the box.
  EXPECT_EQ(toolkit_.Asked().at(0).title, Gbk("选择保存目录"));
  EXPECT_FALSE(toolkit_.Asked().at(0).showFiles);
  EXPECT_EQ(toolkit_.Asked().at(0).startAt, "old");

  // Cancel keeps the box and the tick as they were; an empty box never
  // becomes a root at the top of the file system.
  for (const char* folder : {"/pictures/\xD6\xD0", ""}) {
    // Both values are set afresh in each round, because the successful choice above has already
    // cleared the tick.
    window_.SetText(kEditPictureFolder, folder);
    window_.SetTicked(kCheckDefaultFolder, true);
    window_.Click(kButtonBrowse);
    EXPECT_EQ(window_.GetText(kEditPictureFolder), folder);
    EXPECT_TRUE(window_.GetTicked(kCheckDefaultFolder));
  }
  // The last round had an empty box, so the dialog had to fall back to the run folder.
  EXPECT_EQ(toolkit_.Asked().back().startAt, runDir_);

  // Typing a folder means using it, as choosing one does.
  window_.SetText(kEditPictureFolder, "/typed");
  // SetText only puts the text there. This call reports it as the user's own edit, which is what
  // the window reacts to by clearing the tick and showing the new root.
  window_.UserChanged(kEditPictureFolder);
  EXPECT_FALSE(window_.GetTicked(kCheckDefaultFolder));
  EXPECT_EQ(window_.GetText(kLabelPictureRoot),
            Gbk("图片保存到：") + ShownPath(Gbk("/typed/爬虫图片")));
}

TEST_F(MainWindowTest, EveryBoxAndCheckBoxComesBackInTheNextSession) {
  toolkit_.SetConfigFolder(runDir_ + "\\config");
  // With no handlers set, the click on Start below saves the session but begins no crawl.
  main_->SetCrawlHandlers({});
  window_.SetText(kEditSiteUrl, "http://www.other.net/");
  window_.SetText(kEditDownloadThreads, "42");
  window_.SetTicked(kCheckCategoryMode, false);
  window_.SetTicked(kCheckDefaultFolder, false);
  window_.SetTicked(kCheckUpdateOnly, true);
  window_.SetText(kEditImageServer, "");     // emptied by the user, it stays empty
  ASSERT_TRUE(window_.Click(kButtonStart));  // each start keeps the session
  // The folder was given with a backslash and is looked up with a slash; both have to lead to the
  // same place, on Linux as well.
  ASSERT_TRUE(fs::exists(runDir_ + "/config/session.ini"));

  // A fresh model holds the defaults, so the values below can only have come from the session
  // file.
  WindowModel next;
  MainWindow nextMain(next, toolkit_, runDir_);
  nextMain.RestoreSession();
  EXPECT_EQ(next.GetText(kEditSiteUrl), "http://www.other.net/");
  EXPECT_EQ(next.GetText(kEditDownloadThreads), "42");
  EXPECT_FALSE(next.GetTicked(kCheckCategoryMode));
  EXPECT_FALSE(next.GetTicked(kCheckDefaultFolder));
  EXPECT_TRUE(next.GetTicked(kCheckUpdateOnly));
  EXPECT_EQ(next.GetText(kEditImageServer), "");
  // The session file is not one of the user's settings files.
  EXPECT_FALSE(fs::exists(runDir_ + "/data"));

  // Without a configuration folder nothing is kept or restored.
  HeadlessToolkit bare;
  WindowModel third;
  MainWindow thirdMain(third, bare, runDir_);
  thirdMain.RestoreSession();
  // Having nowhere to save is not a failure: the call returns true, and a user without a
  // configuration folder gets no complaint.
  EXPECT_TRUE(thirdMain.SaveSession());
  EXPECT_EQ(third.GetText(kEditSiteUrl), "http://www.example.com/");

  // A configuration folder that cannot be made: Start still starts, and says
  // the settings were not kept.
  { std::ofstream(runDir_ + "/blocked") << "a file"; }
  // The path leads through "blocked", which is a plain file, so no folder can be made below it.
  toolkit_.SetConfigFolder(runDir_ + "\\blocked\\tarvik");
  // Drops what earlier steps left, so the single notice counted below belongs to this click.
  window_.TakeNotices();
  ASSERT_TRUE(window_.Click(kButtonStart));
  std::vector<Notice> notices = window_.TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text,
            Gbk("设置无法保存到：") + ShownPath(runDir_ + "/blocked/tarvik/session.ini"));
}

// The box "English" is the language of the next start: it shows the
// language in use, says what a change will do, and the session keeps it for
// the program to read before it makes the window.
TEST_F(MainWindowTest, TheLanguageChosenIsKeptForTheNextStart) {
  toolkit_.SetConfigFolder(runDir_ + "\\config");
  main_->SetCrawlHandlers({});
  // SavedLanguage needs only the toolkit and no window, so it can be asked before one exists.
  // Without a session it returns an empty value instead of a default language.
  EXPECT_FALSE(MainWindow::SavedLanguage(toolkit_)) << "no session yet: the locale decides";
  EXPECT_FALSE(window_.GetTicked(kCheckEnglish));  // made in Chinese, the default
  EXPECT_EQ(window_.GetText(kButtonStart), Gbk("开始爬"));

  window_.TakeNotices();
  window_.SetTicked(kCheckEnglish, true);
  // The notice comes in the language just chosen, English here, though the window itself stays
  // Chinese until the next start.
  window_.UserChanged(kCheckEnglish);
  const std::vector<Notice> notices = window_.TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "The window will speak English from its next start.");
  ASSERT_TRUE(main_->SaveSession());
  EXPECT_EQ(MainWindow::SavedLanguage(toolkit_), Language::kEnglish);

  // The next start, in English: captions in English, the box ticked.
  const test::LanguageScope english(Language::kEnglish);
  // Made only after the language scope is in force, because a window takes its captions from the
  // language current when it is built.
  WindowModel next;
  MainWindow nextMain(next, toolkit_, runDir_);
  nextMain.RestoreSession();
  EXPECT_EQ(next.GetText(kButtonStart), "Start");
  EXPECT_TRUE(next.GetTicked(kCheckEnglish));
  // The site's own texts are never translated.
  EXPECT_EQ(next.GetText(kEditCategoryFront), Gbk("首页"));
}

TEST_F(MainWindowTest, SaveButtonWritesEveryEditBoxToTheSiteFile) {
  ASSERT_TRUE(window_.Click(kButtonSaveSettings));
  const std::string path = runDir_ + "/data/example.ini";
  ASSERT_TRUE(fs::exists(path));
  // It says where.
  std::vector<Notice> notices = window_.TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, NoticeKind::kStatus);
  EXPECT_EQ(notices[0].text, Gbk("配置已保存到：") + ShownPath(path));
  const std::string section = Gbk("编辑框");
  for (const std::string& box : window_.FindEditBoxes()) {
    EXPECT_EQ(ReadProfileString(section, box, "<none>", path), window_.GetText(box));
  }
  EXPECT_EQ(ReadProfileString(section, kEditImageServer, "", path), "http://img.example.com/pic/");
}

TEST_F(MainWindowTest, CrawlButtonsRunTheirHandlers) {
  std::vector<std::string> clicked;
  // Each handler only notes its name, so the list shows which ones ran and in what order. Those
  // left empty must be tolerated.
  main_->SetCrawlHandlers(
      {.onStart = [&] { clicked.push_back("start"); },
       .onPause = [&] { clicked.push_back("pause"); },
       .onContinue = [&] { clicked.push_back("continue"); },
       .onStop = [&] { clicked.push_back("stop"); },
       .onTestRules = [&] { clicked.push_back("rules"); },
       .onVerify = [&] { clicked.push_back("verify"); },
       .onEstimate = [&] { clicked.push_back("estimate"); },
       .describeRow = {},
       .onRetryRow = [&](int32_t row) { clicked.push_back("retry " + std::to_string(row)); },
       .canRetryRow = [](int32_t row) { return row == 0; },
       .onRetryAll = {},
       .canRetryAll = {},
       .isBusy = {}});
  // Disabled until a crawl gives them something to do.
  for (const char* button : {kButtonStop, kButtonContinue, kButtonPause}) {
    // A disabled button refuses the click and runs nothing: each name turns up just once in the
    // final list, from the clicks made after enabling.
    EXPECT_FALSE(window_.Click(button));
    window_.SetEnabled(button, true);
  }
  for (const char* button : {kButtonStop, kButtonStart, kButtonContinue, kButtonPause,
                             kButtonTestRules, kButtonVerify, kButtonEstimate}) {
    window_.Click(button);
  }
  // Two rows, so the retry can be allowed for row 0 and refused for row 1. In RowAction the second
  // argument picks the action, 2 being the retry, and the third picks the row.
  window_.ListAppendRow(kListResults);
  window_.ListAppendRow(kListResults);
  EXPECT_TRUE(window_.RowAction(kListResults, 2, 0));
  // A row with nothing to retry neither offers nor runs the retry.
  EXPECT_FALSE(window_.RowActionEnabled(kListResults, 2, 1));
  EXPECT_FALSE(window_.RowAction(kListResults, 2, 1));
  EXPECT_TRUE(window_.RowActionEnabled(kListResults, 1, 1));
  // Holds one retry only, which shows that the refused one for row 1 never reached its handler.
  EXPECT_EQ(clicked, (std::vector<std::string>{"stop", "start", "continue", "pause", "rules",
                                               "verify", "estimate", "retry 0"}));
  // Rows the crawl cannot describe open nothing.
  EXPECT_TRUE(window_.RowAction(kListResults, WindowModel::kRowActivated, 0));
  EXPECT_TRUE(toolkit_.Opened().empty());
}

TEST_F(MainWindowTest, LogEntriesCopyAndShowWhole) {
  // Long enough to show up any shortening, both in the copied text and in the full view.
  const std::string longReason(600, 'r');
  for (const char* object : {"first", "second"}) {
    // Rows are numbered in the order they were appended, so "first" is row 0 and "second" row 1,
    // although the log is set to show the newest first.
    int32_t row = window_.ListAppendRow(kListLog);
    window_.ListSetCell(kListLog, row, 0, "12:00:00");
    window_.ListSetCell(kListLog, row, 1, Gbk("图片失败"));
    window_.ListSetCell(kListLog, row, 2, object);
    window_.ListSetCell(kListLog, row, 3, longReason + "<&>");
  }
  const std::string line = "12:00:00\t" + Gbk("图片失败") + "\tsecond\t" + longReason + "<&>\n";
  ASSERT_TRUE(window_.RowAction(kListLog, 0, 1));  // 复制
  EXPECT_EQ(toolkit_.Copied(), line);
  ASSERT_TRUE(window_.RowAction(kListLog, 1, 1));  // 复制全部, oldest first
  // Both entries differ only in their object, so the older line is made from the newer one by
  // swapping that word, then put in front of it.
  EXPECT_EQ(toolkit_.Copied(), ReplaceAll(line, "second", "first") + line);
  window_.TakeNotices();
  // A double-click shows the whole entry, its markup as text.
  ASSERT_TRUE(window_.RowAction(kListLog, WindowModel::kRowActivated, 0));
  std::vector<Notice> notices = window_.TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, NoticeKind::kDocument);
  // The entry goes into a document with markup, so the characters that mean something there must
  // arrive escaped.
  EXPECT_NE(notices[0].text.find(longReason + "&lt;&amp;&gt;"), std::string::npos);
  EXPECT_NE(notices[0].text.find("first"), std::string::npos);
}

TEST_F(MainWindowTest, CrawlSettingsReadTheControlsAtEachCall) {
  // Made once and kept for the whole test: the later changes to the controls must show through
  // this same object.
  CrawlSettings settings(window_, runDir_);
  EXPECT_EQ(settings.CollectThreads(), 5);
  EXPECT_EQ(settings.DownloadThreads(), 10);
  struct Case {
    const char* text;
    int32_t threads;
  };
  // The boxes show the number the crawl uses (a settings file once held
  // 100000, shown as 100 and used as 3000).
  for (const Case& c : {Case{"0", 1}, Case{"-3", 1}, Case{"abc", 1}, Case{"", 1}, Case{"12abc", 12},
                        Case{" 7", 7}, Case{"200", 100}, Case{"100000", 100}}) {
    window_.SetText(kEditCollectThreads, c.text);
    window_.SetText(kEditDownloadThreads, c.text);
    // A leading number counts and the rest is ignored, so "12abc" gives 12; text without one gives
    // 1. The result is then held between 1 and 100, which turns "-3" into 1 and "200" into 100.
    EXPECT_EQ(settings.CollectThreads(), c.threads) << c.text;
    EXPECT_EQ(settings.DownloadThreads(), c.threads) << c.text;
    // Asking for the number also corrects the box, so "0" now reads "1". The box must therefore be
    // read after the getter has run, as here.
    EXPECT_EQ(window_.GetText(kEditCollectThreads), std::to_string(c.threads)) << c.text;
    EXPECT_EQ(window_.GetText(kEditDownloadThreads), std::to_string(c.threads)) << c.text;
  }

  EXPECT_TRUE(settings.CategoryMode());
  EXPECT_EQ(settings.PictureRoot(), runDir_ + Gbk("\\爬虫图片"));
  window_.SetText(kEditPictureFolder, "/mnt/pics");
  window_.SetTicked(kCheckDefaultFolder, false);
  // The picture folder's name is joined on with a backslash even when the chosen folder is written
  // with slashes, so code using this root must cope with both.
  EXPECT_EQ(settings.PictureRoot(), Gbk("/mnt/pics\\爬虫图片"));
  window_.SetText(kEditPageCountFront, "new");
  EXPECT_EQ(settings.PageCountFrontMarker(), "new");
  EXPECT_EQ(settings.ImageServer(), "http://img.example.com/pic/");
}

}  // namespace
}  // namespace tarvik
