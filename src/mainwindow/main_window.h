// The main window: its controls (names in control_ids.h), the table of its
// click handlers, and the handlers of the buttons that are not crawl control.
//
// Control texts are GBK like every text of the system. The window's own
// captions are written here as UTF-8 and converted once, when the window is
// built.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/window/toolkit.h"
#include "platform/window/window_model.h"
#include "settings/settings_file.h"

namespace tarvik {

// Click handlers of the four crawl-control buttons; an empty one does nothing.
struct CrawlHandlers {
  std::function<void()> onStart;     // "开始爬"
  std::function<void()> onPause;     // "暂停爬"
  std::function<void()> onContinue;  // "继续爬"
  std::function<void()> onStop;      // "停止爬"
};

class MainWindow {
 public:
  // Builds every control into |window|, which must have none yet, and hooks
  // "打开", "保存配置" and "读取配置". |runDirectory| (GBK, no trailing
  // backslash) holds the settings folder and the default picture root: the
  // program passes RunDirectory(). |window| and |toolkit| must outlive this.
  MainWindow(WindowModel& window, Toolkit& toolkit, std::string runDirectory);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Hooks the crawl-control buttons. Call before the window is shown.
  void SetCrawlHandlers(CrawlHandlers handlers);

  // Click handler of "打开": empties the picture-folder box, asks for a
  // folder (files shown, a path may be typed), puts the answer in the box
  // (empty when cancelled) and unticks the default-folder box so the chosen
  // folder is used. Window thread.
  void OnBrowseFolderClicked();

  WindowModel& Window() { return window_; }
  SettingsFile& Settings() { return settings_; }
  const std::string& RunDirectoryPath() const { return runDirectory_; }

 private:
  void Build();

  WindowModel& window_;
  Toolkit& toolkit_;
  const std::string runDirectory_;
  SettingsFile settings_;
};

}  // namespace tarvik
