// The main window: its controls (names in control_ids.h), the table of its
// click handlers, and the handlers of the buttons that are not crawl control.
//
// Control texts are GBK like every text of the system. The window's own
// captions are written here as UTF-8 and converted once, when the window is
// built.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/language/language.h"
#include "platform/window/toolkit.h"
#include "platform/window/window_model.h"
#include "settings/settings_file.h"

namespace tarvik {

// A row of the results list, as the crawl knows it.
struct ResultRowInfo {
  std::string url;           // the gallery page
  std::string folder;        // GBK path of its folder
  std::string firstPicture;  // GBK path of its first picture on disk; empty for none
};

// What the crawl offers the window; an empty handler does nothing.
struct CrawlHandlers {
  std::function<void()> onStart;      // "开始爬"
  std::function<void()> onPause;      // "暂停爬"
  std::function<void()> onContinue;   // "继续爬"
  std::function<void()> onStop;       // "停止爬"
  std::function<void()> onTestRules;  // "测试规则"
  std::function<void()> onVerify;     // "校验图片"
  std::function<void()> onEstimate;   // "预估"
  // Results-list row |row| (from 0); nothing for a row the crawl has not
  // described yet.
  std::function<std::optional<ResultRowInfo>(int32_t row)> describeRow;
  // "重试失败的图片" on results-list row |row|.
  std::function<void(int32_t row)> onRetryRow;
  // Whether row |row| offers "重试失败的图片"; empty: always.
  std::function<bool(int32_t row)> canRetryRow;
  // "重试全部失败的图片": every failed picture of the picture folder, and
  // whether there is any; empty: always.
  std::function<void()> onRetryAll;
  std::function<bool()> canRetryAll;
  // True while a crawl runs or stops: closing the window asks first.
  std::function<bool()> isBusy;
};

class MainWindow {
 public:
  // Builds every control into |window|, which must have none yet, and hooks
  // "打开", "保存配置" and "读取配置". |runDirectory| (GBK, no trailing
  // backslash) holds the settings folder and the default picture root: the
  // program passes DataDirectory(). |window| and |toolkit| must outlive this.
  MainWindow(WindowModel& window, Toolkit& toolkit, std::string runDirectory);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Hooks the crawl-control buttons, the rule tester and the results list's
  // double-click, context menu and thumbnails. Start also saves the session
  // first. Call before the window is shown.
  void SetCrawlHandlers(CrawlHandlers handlers);

  // Click handler of "打开": asks for a folder, starting at the one in the
  // box; the answer goes into the box and unticks the default-folder box so
  // the chosen folder is used. Cancel changes nothing. Window thread.
  void OnBrowseFolderClicked();

  // Every box and check box from the last session, kept in the toolkit's
  // configuration folder (nothing when it has none, or none was kept).
  // Window thread, before the window is shown.
  void RestoreSession();

  // The language the user chose with the box "English" in an earlier
  // session; nothing when no session says. Read before the window is made,
  // so that its captions are made in that language.
  static std::optional<Language> SavedLanguage(Toolkit& toolkit);
  // Keeps every box and check box for the next session; false when they
  // could not be written. Window thread.
  bool SaveSession();
  // The session file; empty when the toolkit keeps no settings.
  std::string SessionPath();

  WindowModel& Window() { return window_; }
  SettingsFile& Settings() { return settings_; }
  const std::string& RunDirectoryPath() const { return runDirectory_; }

 private:
  void ShowPictureRoot();
  void OnResultRow(int32_t action, int32_t row);
  void OnLogRow(int32_t action, int32_t row);
  // Log row |row| (model order) as one line: its cells joined by tabs.
  std::string LogLine(int32_t row) const;

  WindowModel& window_;
  Toolkit& toolkit_;
  const std::string runDirectory_;
  SettingsFile settings_;
  SettingsFile session_;  // every box and check box
  CrawlHandlers handlers_;
};

}  // namespace tarvik
