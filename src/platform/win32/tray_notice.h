// TrayNotice: a notice in the notification area's balloon (a toast on
// Windows 10 and later), with the window's icon there while it shows: how a
// Windows program tells a user looking at another window that it is done.
#pragma once

#include <windows.h>

#include <string>

namespace tarvik {

class TrayNotice {
 public:
  TrayNotice() = default;
  TrayNotice(const TrayNotice&) = delete;
  TrayNotice& operator=(const TrayNotice&) = delete;
  ~TrayNotice() { Remove(); }

  // Shows |text| under |title| for |owner|, whose class icon the area shows;
  // a second notice replaces the first. False when the shell refused (no
  // notification area). The owner's thread.
  bool Show(HWND owner, const std::wstring& title, const std::wstring& text);

  // Takes the icon out of the area; nothing when none is there.
  void Remove();

 private:
  HWND owner_ = nullptr;  // while the icon is in the area
};

}  // namespace tarvik
