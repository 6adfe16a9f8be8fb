// Win32Toolkit: the toolkit of the Win32 window: the system's folder and
// file dialog, Explorer, the clipboard. Window thread only.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/window/toolkit.h"

namespace tarvik {

class Win32Window;

class Win32Toolkit : public Toolkit {
 public:
  // Dialogs open over |owner| (may be null).
  explicit Win32Toolkit(HWND owner = nullptr) : owner_(owner) {}

  void SetOwner(HWND owner) { owner_ = owner; }

  // The system's open dialog (IFileOpenDialog): a folder, or with
  // |showFiles| a file, titled |title|; a path may be typed. Returns the
  // chosen path as GBK, or empty text when cancelled.
  std::string BrowseFolder(std::string_view title, bool showFiles,
                           std::string_view startAt) override;
  // Explorer on |path|; false when the system refused.
  bool OpenFolder(std::string_view path) override;
  // CF_UNICODETEXT on the clipboard.
  void CopyText(std::string_view text) override;
  // The user's own data folder for the program (%APPDATA%\tarvik).
  std::string ConfigFolder() override;

  // Makes PumpMessages() dispatch the window thread's messages (through
  // |window|'s keys, when there is a window) when called on the calling
  // thread, the window thread; on other threads it does nothing. Install
  // again without the window before it goes.
  static void InstallPump(Win32Window* window);

 private:
  HWND owner_;
};

}  // namespace tarvik
