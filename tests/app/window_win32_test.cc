// The Windows window as a user drives it: the native controls (under Wine,
// on a virtual display) over a real crawl of the demo site on loopback, real
// threads and real files. Only the file dialogs of 保存配置 and 读取配置 are
// answered by a script.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "crawler/control/crawl_control.h"
#include "crawler/state/crawl.h"
#include "demo/demo_site.h"
#include "mainwindow/control_ids.h"
#include "mainwindow/main_window.h"
#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/http/host_routing.h"
#include "platform/win32/win32_control.h"
#include "platform/win32/win32_toolkit.h"
#include "platform/win32/win32_window.h"
#include "platform/window/headless_toolkit.h"
#include "platform/window/window_model.h"
#include "support/demo_routing.h"
#include "support/test_paths.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;

std::wstring W(const char* utf8) { return WideFromGbk(Utf8ToGbk(utf8)); }

class WindowWin32Test : public ::testing::Test {
 protected:
  void StartSite() {
    DemoOptions options;
    options.categories = 2;
    options.listPagesPerCategory = 2;
    options.galleriesPerListPage = 6;
    options.minPictures = 3;
    options.maxPictures = 5;
    site_ = test::ServeDemo(options);
    ASSERT_TRUE(site_);
    runDir_ = fs::temp_directory_path() /
              test::U8Path("tarvik-window \xE7\xAA\x97\xE5\x8F\xA3-" +  // 窗口
                           std::to_string(GetCurrentProcessId()));
    fs::remove_all(runDir_);
    fs::create_directories(runDir_);
    main_ = std::make_unique<MainWindow>(model_, toolkit_, GbkFromFsPath(runDir_));
    crawl_ = std::make_unique<Crawl>(model_, GbkFromFsPath(runDir_));
    main_->SetCrawlHandlers(WindowCrawlHandlers(*crawl_));
    window_ = std::make_unique<Win32Window>(model_);
    ASSERT_TRUE(window_->Ok());
    Win32Toolkit::InstallPump(window_.get());
    window_->Show(SW_SHOWNOACTIVATE);
  }

  void TearDown() override {
    crawl_.reset();
    Win32Toolkit::InstallPump(nullptr);
    window_.reset();
    main_.reset();
    if (site_) site_->Stop();
    ClearHostRoutes();
    if (!runDir_.empty()) fs::remove_all(runDir_);
  }

  // Handles the window's messages for |ms| milliseconds.
  void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) quitSeen_ = true;
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
  }

  bool WaitUntil(const std::function<bool()>& done, int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Pump(20);
    }
    return true;
  }

  HWND Control(const char* name) { return window_->ControlHandle(name); }

  // A click as the mouse makes it: a disabled button ignores it.
  void Click(const char* button) {
    window_->Refresh();
    SendMessageW(Control(button), BM_CLICK, 0, 0);
  }

  // The buttons a user can press now, among the four crawl-control ones.
  std::string Enabled() {
    window_->Refresh();
    std::string enabled;
    for (const char* button : {kButtonStart, kButtonPause, kButtonContinue, kButtonStop}) {
      enabled += IsWindowEnabled(Control(button)) ? "1" : "0";
    }
    return enabled;
  }

  // What the status bar shows over its panes, empty while it shows them.
  std::wstring StatusMessage() {
    window_->Refresh();
    HWND bar = Control(kStatusBar);
    if (!SendMessageW(bar, SB_ISSIMPLE, 0, 0)) return {};
    // Windows names the simple text SB_SIMPLEID; Wine gives it for any part.
    for (WPARAM part : {WPARAM{SB_SIMPLEID}, WPARAM{0}}) {
      std::wstring text(LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, part, 0)) + 1, L'\0');
      const auto length =
          LOWORD(SendMessageW(bar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text.data())));
      text.resize(std::min<size_t>(length, text.size() - 1));
      if (!text.empty()) return text;
    }
    return {};
  }

  bool WaitForEnd() {
    return WaitUntil([&] { return !crawl_->crawlThread.IsRunning() && !IsCrawlBusy(*crawl_); });
  }

  int FilesNamed(const std::string& extension) const {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(runDir_)) {
      if (entry.is_regular_file() && entry.path().extension() == extension) ++count;
    }
    return count;
  }

  std::unique_ptr<DemoSite> site_;
  fs::path runDir_;
  WindowModel model_;
  HeadlessToolkit toolkit_;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<Crawl> crawl_;
  std::unique_ptr<Win32Window> window_;
  bool quitSeen_ = false;
};

TEST_F(WindowWin32Test, CrawlsToTheEndFollowingTheNewestRowThenPausesAndStops) {
  StartSite();
  // The controls carry the window's Chinese captions.
  EXPECT_EQ(WindowText(Control(kButtonStart)), W("开始爬"));
  EXPECT_EQ(Enabled(), "1000");

  Click(kButtonStart);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(StatusMessage().rfind(W("完成：保存 "), 0), 0u);
  const int pictures = FilesNamed(".jpg");
  EXPECT_GT(pictures, 0);
  EXPECT_EQ(FilesNamed(".part"), 0);
  EXPECT_EQ(Enabled(), "1000");
  // Every gallery has its row, and the list shows the newest one.
  HWND list = Control(kListResults);
  const int rows = ListView_GetItemCount(list);
  EXPECT_EQ(rows, model_.ListRowCount(kListResults));
  EXPECT_GE(ListView_GetTopIndex(list) + ListView_GetCountPerPage(list), rows);
  wchar_t cell[64] = {};
  ListView_GetItemText(list, rows - 1, 4, cell, 64);
  EXPECT_EQ(GbkFromWide(cell), model_.ListCell(kListResults, rows - 1, 4));

  // A slow site, so the crawl can be caught running.
  site_->Stop();
  DemoOptions slow;
  slow.latencyMs = 150;
  site_ = test::ServeDemo(slow);
  ASSERT_TRUE(site_);
  fs::remove_all(runDir_ / test::U8Path("\xE7\x88\xAC\xE8\x99\xAB\xE5\x9B\xBE\xE7\x89\x87"));
  Click(kButtonStart);
  ASSERT_TRUE(WaitUntil([&] { return crawl_->counters.downloadedCount.load() > 0; }));
  Click(kButtonPause);
  EXPECT_EQ(Enabled(), "0011");
  Click(kButtonContinue);
  EXPECT_EQ(Enabled(), "0101");
  Click(kButtonStop);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(StatusMessage().rfind(W("已停止："), 0), 0u);
  EXPECT_EQ(FilesNamed(".part"), 0);
  EXPECT_EQ(Enabled(), "1000");
}

// Like a terminal, the results list follows its newest row while the user
// leaves it at the bottom, whatever pages they turn, and stays where they
// scrolled to otherwise.
TEST_F(WindowWin32Test, TheListFollowsTheNewestRowOnlyFromTheBottom) {
  StartSite();
  HWND list = Control(kListResults);
  auto addRows = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const int row = model_.ListAppendRow(kListResults);
      model_.ListSetCell(kListResults, row, 0, std::to_string(row + 1));
      model_.ListShowRow(kListResults, row);
    }
    window_->Refresh();
  };
  auto lastRowVisible = [&] {
    return ListView_GetTopIndex(list) + ListView_GetCountPerPage(list) >=
           ListView_GetItemCount(list);
  };
  addRows(60);
  EXPECT_TRUE(lastRowVisible());
  window_->ShowPage(1);  // rows arrive while the list is hidden
  addRows(30);
  window_->ShowPage(0);
  window_->Refresh();
  EXPECT_TRUE(lastRowVisible());

  ListView_Scroll(list, 0, -100000);  // the user goes to the top to read
  ASSERT_EQ(ListView_GetTopIndex(list), 0);
  window_->ShowPage(1);
  window_->ShowPage(0);
  addRows(20);
  EXPECT_EQ(ListView_GetTopIndex(list), 0);
  ListView_Scroll(list, 0, 100000);  // and back to the bottom
  addRows(20);
  EXPECT_TRUE(lastRowVisible());

  // The crawl may add a row between the newest row's "show me" and the
  // view's look: that row is still the bottom, and the view keeps following.
  model_.ListShowRow(kListResults, model_.ListAppendRow(kListResults));
  model_.ListAppendRow(kListResults);
  window_->Refresh();
  addRows(20);
  EXPECT_TRUE(lastRowVisible());
}

// The keys work as in the Qt window: Enter opens the focused row; a spin box
// keeps what the user is typing; a button that goes grey hands the focus on
// (so Esc can stop a crawl started with a click).
TEST_F(WindowWin32Test, KeysReachRowsSpinBoxesAndTheNextControl) {
  StartSite();
  std::vector<int32_t> opened;
  model_.SetRowHandler(kListResults, [&](int32_t action, int32_t row) {
    if (action == WindowModel::kRowActivated) opened.push_back(row);
  });
  for (int i = 0; i < 3; ++i) model_.ListAppendRow(kListResults);
  window_->Refresh();
  HWND list = Control(kListResults);
  SetFocus(list);
  ListView_SetItemState(list, 1, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  MSG enter{list, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(window_->PreTranslate(enter));
  EXPECT_EQ(opened, std::vector<int32_t>{1});

  window_->ShowPage(1);
  HWND threads = Control(kEditDownloadThreads);
  SetFocus(threads);
  SetWindowTextW(threads, L"");  // on the way from "10" to "20"
  window_->Refresh();
  EXPECT_EQ(WindowText(threads), L"");
  SetWindowTextW(threads, L"20");
  window_->Refresh();
  EXPECT_EQ(model_.GetText(kEditDownloadThreads), "20");

  window_->ShowPage(0);
  HWND start = Control(kButtonStart);
  SetFocus(start);
  Click(kButtonStart);
  window_->Refresh();
  EXPECT_FALSE(IsWindowEnabled(start));
  EXPECT_NE(GetFocus(), nullptr);
  EXPECT_NE(GetFocus(), start);
  Click(kButtonStop);
  ASSERT_TRUE(WaitForEnd());
}

TEST_F(WindowWin32Test, SettingsGoToTheirFileAndComeBack) {
  StartSite();
  window_->ShowPage(1);
  // Typed as a user types: the model hears it from the edit box.
  SetWindowTextW(Control(kEditUserAgent), L"Agent/1.0");
  EXPECT_EQ(model_.GetText(kEditUserAgent), "Agent/1.0");
  Click(kButtonSaveSettings);
  std::vector<Notice> notices = model_.TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  const std::string saved = Utf8ToGbk("配置已保存到：");
  ASSERT_EQ(notices[0].text.rfind(saved, 0), 0u) << GbkToUtf8(notices[0].text);
  const std::string file = notices[0].text.substr(saved.size());
  ASSERT_EQ(PathExists(file), 1) << GbkToUtf8(file);

  SetWindowTextW(Control(kEditUserAgent), L"Other/2.0");
  toolkit_.AddBrowseAnswer(file);
  Click(kButtonLoadSettings);
  window_->Refresh();
  EXPECT_EQ(WindowText(Control(kEditUserAgent)), L"Agent/1.0");
  EXPECT_EQ(model_.GetText(kEditUserAgent), "Agent/1.0");
}

TEST_F(WindowWin32Test, ClosingMidCrawlAsksThenStopsWithNoPartialFile) {
  StartSite();
  site_->Stop();
  DemoOptions slow;
  slow.latencyMs = 150;
  site_ = test::ServeDemo(slow);
  ASSERT_TRUE(site_);
  Click(kButtonStart);
  ASSERT_TRUE(WaitUntil([&] { return crawl_->counters.downloadedCount.load() > 0; }));
  // The window asks first (a message box of its own); answered No it stays,
  // answered Yes it goes.
  HWND window = window_->Handle();
  for (const int answer : {IDNO, IDYES}) {
    std::atomic<bool> answered{false};
    std::thread user([&] {
      for (int i = 0; i < 1000 && !answered; ++i) {
        HWND box = FindWindowW(L"#32770", nullptr);
        if (box && GetWindow(box, GW_OWNER) == window) {
          PostMessageW(box, WM_COMMAND, answer, 0);
          answered = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    PostMessageW(window, WM_CLOSE, 0, 0);
    Pump(300);
    user.join();
    ASSERT_TRUE(answered) << "no question was asked";
    EXPECT_EQ(IsWindow(window) != 0, answer == IDNO);
  }
  EXPECT_TRUE(quitSeen_);  // the program's message loop ends
  // Then, as the program does, the crawl stops: nothing is left half-written.
  crawl_.reset();
  EXPECT_EQ(FilesNamed(".part"), 0);
}

}  // namespace
}  // namespace tarvik
