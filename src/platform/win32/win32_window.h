// Win32Window: the native Windows view of a WindowModel.
//
// One system control per model control (tab control, edit box with its
// up-down spinner, check box, push button, report-style list view, status
// bar) at the place the model gives, scaled to the monitor's DPI. Like the
// Qt view it pulls the model's changes on a timer (about 30 times a second)
// and repaints what changed; workers never touch a window. What the user
// types, ticks or clicks goes back through the model, and click handlers run
// on the window thread. Controls on a tab page sit over the tab control in
// its coordinates (its tabs included) and are shown while their page is
// current. The window opens at the size its controls need, which is also its
// smallest; when it grows, each control follows its anchors. Lists are
// virtual: the view asks the model for the cells it paints, so a list of any
// length costs nothing until it is seen. Closing asks the model's close
// question first.
//
// Create, use and destroy on the window thread only. Texts go to the
// system as UTF-16 (the W functions only).
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/tray_notice.h"
#include "platform/window/change_summary.h"
#include "platform/window/window_model.h"

namespace tarvik {

class Win32Window {
 public:
  // Creates the window and a control for every control |model| has now,
  // hidden; false from Ok() when the system refused. |model| must outlive
  // the window.
  explicit Win32Window(WindowModel& model);
  ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  bool Ok() const { return window_ != nullptr; }
  HWND Handle() const { return window_; }

  // Shows the window (|command| as for ShowWindow).
  void Show(int command);

  // Applies the model's changes made since the last refresh and shows the
  // notices waiting. The timer calls it; tests may call it to avoid waiting.
  void Refresh();

  // The system control of control |name|, or nullptr (for a spin edit, its
  // edit box).
  HWND ControlHandle(std::string_view name) const;

  // Shows page |page| of the first tab control, as a click on its tab does.
  void ShowPage(int page);

  // Dispatches messages until the window is closed; the keys of the
  // model's buttons (Ctrl+Enter, Esc) and Tab between controls work here.
  // Returns 0.
  int RunMessageLoop();

  // Handles the keys of one message as RunMessageLoop does; true when the
  // message was used up. For loops of the caller's own (PumpMessages).
  bool PreTranslate(MSG& message);

  static constexpr UINT kRefreshMilliseconds = 30;

 private:
  struct Control;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
  void Build();
  void MakeControl(int32_t index);
  // Makes the font for the current DPI; returns the one it replaces, for
  // the caller to delete once no control uses it.
  HFONT MakeFont();
  void Layout();
  void FitColumns(int32_t index);
  RECT PlaceOf(int32_t index, const std::vector<SIZE>& growth) const;
  int Scale(int value) const;
  void ApplyAll();
  void ApplyState(int32_t index);
  void ApplyList(int32_t index, const ListChanges& changes);
  void ShowNotices();
  void ShowPageControls(int32_t tab, int page);
  void OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnNotify(const NMHDR& header);
  void OnListNotify(int32_t index, const NMHDR& header, LRESULT* result);
  void ShowRowMenu(int32_t index, int viewRow);
  int32_t ModelRow(int32_t index, int viewRow) const;
  bool LastRowVisible(int32_t index) const;
  void Settle(int32_t index);
  void KeepFollowing();
  void ShowStatusText(const std::wstring& text);
  bool ClickShortcut(const std::string& shortcut);
  int32_t IndexOfHandle(HWND handle) const;

  WindowModel& model_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = 96;
  uint64_t seen_ = 0;
  std::vector<Control> controls_;  // by control index
  SIZE base_{};                    // the client size the places are given for (scaled)
  std::wstring lastStatusMessage_;
  std::deque<Notice> waiting_;  // notices taken from the model, not shown yet
  bool noticeShowing_ = false;  // a message box or document of ours is open
  bool menuOpen_ = false;       // a row menu is open
  HWND lastFocus_ = nullptr;    // the control that had the focus when the window lost it
  bool applying_ = false;       // the view itself is changing a control
  UINT_PTR passingNoticeTimer_ = 0;
  TrayNotice trayNotice_;  // the last desktop notice, while the window lives
  std::wstring scratch_;   // the text handed to a list view while it paints
};

}  // namespace tarvik
