/*
 * Shows a WindowModel as a native window and reports what the user does back to it. Controls are
 * made from the model's specs and share its indexes, which is how a command, a notification or a
 * change finds its control. A timer polls the model: notices are shown first, then the changes
 * since seen_ are applied, with applying_ set so that the window's own updates are not taken for
 * the user's. Sizes are kept at 96 DPI in the model and scaled by dpi_. A null window_ means the
 * window is gone, and code that runs after a modal loop has to test it again.
 */
#include "platform/win32/win32_window.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/win32_control.h"
#include "platform/window/change_summary.h"
#include "text/text.h"

namespace tarvik {
namespace {

constexpr wchar_t kClassName[] = L"TarvikWindow";
// Child control ids: the model's index plus this, so no id is 0 or IDOK.
constexpr int kFirstControlId = 1000;
// The refresh timer repeats for the window's life; the notice timer is stopped the first time it
// fires.
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT_PTR kPassingNoticeTimer = 2;

// The static makes registration happen once per process, however many windows are made. The class
// starts with the default procedure, and the constructor puts WindowProc in its place once the
// object can take messages.
void RegisterWindowClass() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                                        ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                                                        ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kClassName;
    // The program's icon (resource 1), when it has one.
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(1));
    windowClass.hIconSm = windowClass.hIcon;
    return RegisterClassExW(&windowClass) != 0;
  }();
  static_cast<void>(registered);
}

// The system DPI, where 96 stands for a scale of 100%; 96 is also the answer when the screen
// cannot be asked.
int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// A function of user32.dll that older Windows lacks, or nullptr there.
template <typename Function>
Function User32Function(const char* name) {
  // Looking the function up at run time lets the program start on a Windows without it, where a
  // normal import would fail to load.
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                : nullptr;
}

// The DPI of the monitor |window| is on (Windows 10 1607 and later), else
// the screen's.
int WindowDpi(HWND window) {
  static const auto getDpi = User32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  const UINT dpi = getDpi && window ? getDpi(window) : 0;
  return dpi > 0 ? static_cast<int>(dpi) : ScreenDpi();
}

// The outer size of a window whose client area is |client|, at |dpi|.
SIZE OuterSize(SIZE client, int dpi) {
  static const auto adjust =
      User32Function<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  RECT outer{0, 0, client.cx, client.cy};
  if (adjust) {
    adjust(&outer, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT, static_cast<UINT>(dpi));
  } else {
    // The older call knows nothing of |dpi| and measures the frame at the system's own scale.
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT);
  }
  return {outer.right - outer.left, outer.bottom - outer.top};
}

// The width of a vertical scroll bar at |dpi|.
int ScrollBarWidth(int dpi) {
  static const auto metric = User32Function<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
  if (metric) return metric(SM_CXVSCROLL, static_cast<UINT>(dpi));
  // Without the newer call the system's width is scaled by hand: 17 pixels at 96 DPI become 26 at
  // 144, as MulDiv rounds 25.5 up.
  return MulDiv(GetSystemMetrics(SM_CXVSCROLL), dpi, ScreenDpi());
}

}  // namespace

Win32Window::Win32Window(WindowModel& model) : model_(model) {
  RegisterWindowClass();
  dpi_ = ScreenDpi();
  // Messages sent while the window is being created go to the default procedure, as the object is
  // not attached yet.
  window_ = CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, WideFromGbk(model_.Title()).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (!window_) return;
  // Places are drawn at the scale of the monitor the window is on.
  dpi_ = WindowDpi(window_);
  // The object is stored before the procedure is swapped, so WindowProc finds it from its first
  // message on.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
  MakeFont();  // the first: nothing to let go of
  Build();
  SetTimer(window_, kRefreshTimer, kRefreshMilliseconds, nullptr);
}

// Clearing the user data first keeps WM_DESTROY from reaching OnMessage, so destroying the object
// posts no quit. After the user has closed the window, window_ is already null and just the font
// is left to delete.
Win32Window::~Win32Window() {
  trayNotice_.Remove();
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (font_) DeleteObject(font_);
}

// From the model's 96 DPI units to pixels: 10 gives 15 at 144 DPI.
int Win32Window::Scale(int value) const { return MulDiv(value, dpi_, 96); }

// Puts a new font in font_ and returns the one it replaces, which the caller must delete after the
// controls have let go of it. On failure font_ stays as it was and the result is null, so there is
// nothing to delete.
HFONT Win32Window::MakeFont() {
  // The system's message font (the one dialogs use), at this window's DPI.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    const int systemDpi = ScreenDpi();
    // The metrics are given at the system DPI, so the height is scaled from there: -12 at 96
    // becomes -18 for a window at 144.
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi_, systemDpi);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    if (font) {
      HFONT old = font_;
      font_ = font;
      return old;
    }
  }
  return nullptr;
}

// Creates the controls in index order, sizes the window around them, picks the visible pages, then
// places and fills everything. The change id is read before the specs, so a change that comes in
// between is applied twice rather than missed.
void Win32Window::Build() {
  // Everything the controls show from here on comes from Refresh.
  seen_ = model_.LastChangeId();
  const int32_t count = model_.ControlCount();
  controls_.assign(static_cast<size_t>(count), Control{});
  int width = 0;
  int height = 0;
  for (int32_t i = 0; i < count; ++i) {
    controls_[i].spec = model_.Control(i);
    MakeControl(i);
    const ControlSpec& spec = controls_[i].spec;
    // Controls on a page have places relative to their tab control, so they say nothing about the
    // window's size; the tab control that holds them does.
    if (spec.tab < 0) {
      width = std::max(width, spec.place.x + spec.place.width);
      height = std::max(height, spec.place.y + spec.place.height);
    }
  }
  base_ = {Scale(std::max(width, 1)), Scale(std::max(height, 1))};
  // Tab controls go below the controls on their pages.
  for (const Control& control : controls_) {
    if (control.spec.kind == ControlKind::kTab) {
      SetWindowPos(control.handle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
  }
  // The model gives the outer place; the client area is what the controls need.
  const SIZE outer = OuterSize(base_, dpi_);
  const Rect place = model_.Place();
  SetWindowPos(window_, nullptr, Scale(place.x), Scale(place.y), outer.cx, outer.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The controls were created visible, so those on pages other than the current one have to be
  // hidden here.
  for (int32_t i = 0; i < count; ++i) {
    if (controls_[i].spec.kind == ControlKind::kTab) {
      ShowPageControls(i, controls_[i].spec.currentPage);
    }
  }
  Layout();
  ApplyAll();
}

void Win32Window::MakeControl(int32_t index) {
  Control& control = controls_[static_cast<size_t>(index)];
  const ControlSpec& spec = control.spec;
  // For a child window the menu argument carries the control id, which comes back in the low word
  // of WM_COMMAND.
  const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index));
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  auto make = [&](DWORD exStyle, const wchar_t* className, DWORD style) {
    // The size is a placeholder until Layout moves the control to its place.
    HWND handle = CreateWindowExW(exStyle, className, L"", child | style, 0, 0, 10, 10, window_, id,
                                  instance, nullptr);
    if (handle && font_) SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return handle;
  };
  switch (spec.kind) {
    case ControlKind::kTab:
      control.handle = make(0, WC_TABCONTROLW, WS_TABSTOP);
      for (size_t page = 0; page < spec.pages.size(); ++page) {
        std::wstring caption = WideFromGbk(spec.pages[page]);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        SendMessageW(control.handle, TCM_INSERTITEMW, page, reinterpret_cast<LPARAM>(&item));
      }
      break;
    case ControlKind::kLabel:
      control.handle = make(0, L"STATIC", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE);
      break;
    case ControlKind::kEdit:
      control.handle = make(WS_EX_CLIENTEDGE, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL);
      break;
    case ControlKind::kSpinEdit:
      control.handle = make(WS_EX_CLIENTEDGE, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER);
      // With UDS_SETBUDDYINT the arrows write the number into the edit box, which raises
      // EN_CHANGE, so they reach the model by the same path as typing. Thousands separators are
      // left out to keep the text a plain number.
      control.spinner = CreateWindowExW(
          0, UPDOWN_CLASSW, L"",
          child | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, 0, 0, 0,
          window_, nullptr, instance, nullptr);
      SendMessageW(control.spinner, UDM_SETBUDDY, reinterpret_cast<WPARAM>(control.handle), 0);
      SendMessageW(control.spinner, UDM_SETRANGE32, spec.spinMin, spec.spinMax);
      break;
    case ControlKind::kCheckBox:
      control.handle = make(0, L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX);
      break;
    case ControlKind::kButton:
      control.handle = make(0, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON);
      break;
    case ControlKind::kList: {
      // With LVS_OWNERDATA the list stores no row texts and asks for them by notification when it
      // draws; OnNotify hands those requests to OnListNotify.
      control.handle =
          make(WS_EX_CLIENTEDGE, WC_LISTVIEWW,
               WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SINGLESEL);
      ListView_SetExtendedListViewStyle(control.handle, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER |
                                                            LVS_EX_INFOTIP | LVS_EX_LABELTIP);
      for (size_t c = 0; c < spec.columns.size(); ++c) {
        std::wstring title = WideFromGbk(spec.columns[c].title);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = title.data();
        column.cx = Scale(spec.columns[c].width);
        column.iSubItem = static_cast<int>(c);
        SendMessageW(control.handle, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
      }
      break;
    }
    case ControlKind::kStatusBar:
      // Placed by the layout like any control, not by the status bar itself.
      control.handle = make(0, STATUSCLASSNAMEW, CCS_NOPARENTALIGN | CCS_NORESIZE);
      break;
  }
}

HWND Win32Window::ControlHandle(std::string_view name) const {
  const int32_t index = model_.IndexOf(name);
  if (index < 0 || index >= static_cast<int32_t>(controls_.size())) return nullptr;
  return controls_[static_cast<size_t>(index)].handle;
}

// Returns -1 for a window that is not a control's main handle, such as a spinner, a list's header
// or a tooltip.
int32_t Win32Window::IndexOfHandle(HWND handle) const {
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i].handle == handle) return static_cast<int32_t>(i);
  }
  return -1;
}

void Win32Window::Show(int command) {
  ShowWindow(window_, command);
  UpdateWindow(window_);
}

// Works out a control's place in client coordinates: the scaled model place, stretched or shifted
// by what its container has grown. With a base of 800 and a client width of 1000, dx is 200;
// kGrowWidth adds it to the width and kFollowRight to the left edge. |growth| must already hold
// the entry of the tab control this one sits on.
RECT Win32Window::PlaceOf(int32_t index, const std::vector<SIZE>& growth) const {
  const ControlSpec& spec = controls_[static_cast<size_t>(index)].spec;
  RECT client{};
  GetClientRect(window_, &client);
  // Only a tab control with a lower index has its growth worked out by now; a control naming a
  // later one is placed against the window.
  const bool onTab = spec.tab >= 0 && spec.tab < index;
  const SIZE grown = onTab ? growth[static_cast<size_t>(spec.tab)]
                           : SIZE{client.right - base_.cx, client.bottom - base_.cy};
  // A container smaller than its base size counts as not grown, so controls do not shrink below
  // the model's sizes.
  const int dx = std::max<int>(grown.cx, 0);
  const int dy = std::max<int>(grown.cy, 0);
  RECT place{Scale(spec.place.x), Scale(spec.place.y), 0, 0};
  int width = Scale(spec.place.width);
  int height = Scale(spec.place.height);
  if ((spec.anchors & kGrowWidth) != 0) width += dx;
  if ((spec.anchors & kGrowHeight) != 0) height += dy;
  if ((spec.anchors & kFollowRight) != 0) place.left += dx;
  if ((spec.anchors & kFollowBottom) != 0) place.top += dy;
  if (onTab) {
    // A page's controls are placed in the tab control's coordinates.
    RECT tab{};
    GetWindowRect(controls_[static_cast<size_t>(spec.tab)].handle, &tab);
    // Mapping two points at once converts both corners of the rectangle from screen to client
    // coordinates. Layout has already moved the tab control, so this is its new place.
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&tab), 2);
    place.left += tab.left;
    place.top += tab.top;
  }
  place.right = place.left + width;
  place.bottom = place.top + height;
  return place;
}

// Places the controls in index order, because a control on a page depends on the growth and the
// new position of its tab control, both settled earlier in the same pass.
void Win32Window::Layout() {
  std::vector<SIZE> growth(controls_.size());
  for (size_t i = 0; i < controls_.size(); ++i) {
    Control& control = controls_[i];
    const RECT place = PlaceOf(static_cast<int32_t>(i), growth);
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    // How far this control now exceeds its model size, for the controls on its pages: a tab
    // control made for 400 pixels and now 600 wide passes on 200.
    growth[i] = {width - Scale(control.spec.place.width),
                 height - Scale(control.spec.place.height)};
    Settle(static_cast<int32_t>(i));
    if (control.spinner) {
      // The spinner takes a strip at the right of the control's place: of 80 pixels with a 17
      // pixel strip, the edit box keeps 63.
      const int spinWidth = ScrollBarWidth(dpi_);
      MoveWindow(control.handle, place.left, place.top, width - spinWidth, height, TRUE);
      MoveWindow(control.spinner, place.left + width - spinWidth, place.top, spinWidth, height,
                 TRUE);
      continue;
    }
    MoveWindow(control.handle, place.left, place.top, width, height, TRUE);
    const ControlSpec& spec = control.spec;
    if (spec.kind == ControlKind::kStatusBar && !spec.panes.empty()) {
      // Fixed panes keep their width; a pane of no width takes the rest.
      std::vector<int> edges;
      int x = 0;
      for (const StatusPane& pane : spec.panes) {
        // SB_SETPARTS takes right edges, not widths, and -1 runs a part to the end of the bar, so
        // nothing can follow it. At 96 DPI widths of 100, 60 and 0 give 100, 160 and -1.
        x = pane.width > 0 ? x + Scale(pane.width) : -1;
        edges.push_back(x);
        if (x < 0) break;
      }
      SendMessageW(control.handle, SB_SETPARTS, edges.size(),
                   reinterpret_cast<LPARAM>(edges.data()));
    }
    if (spec.kind == ControlKind::kList) FitColumns(static_cast<int32_t>(i));
  }
  KeepFollowing();
}

// Gives one column the width the others leave over, but not less than its scaled model width. With
// 500 pixels inside, 320 taken and a minimum of 120 it gets 180; with 400 inside just 80 are left,
// so it stays at 120 and the list scrolls sideways. A list without columns is left alone.
void Win32Window::FitColumns(int32_t index) {
  const Control& control = controls_[static_cast<size_t>(index)];
  const ControlSpec& spec = control.spec;
  // The growing column (the last when none is named) takes the room the
  // others leave, inside the scroll bar when there is one.
  const int columns = static_cast<int>(spec.columns.size());
  const int grows =
      spec.growingColumn >= 0 && spec.growingColumn < columns ? spec.growingColumn : columns - 1;
  if (grows < 0) return;
  RECT inside{};
  GetClientRect(control.handle, &inside);
  int others = 0;
  for (int c = 0; c < columns; ++c) {
    if (c != grows) others += ListView_GetColumnWidth(control.handle, c);
  }
  const int wanted =
      std::max<int>(Scale(spec.columns[static_cast<size_t>(grows)].width), inside.right - others);
  if (ListView_GetColumnWidth(control.handle, grows) != wanted) {
    ListView_SetColumnWidth(control.handle, grows, wanted);
  }
}

// Shows the controls on |page| of one tab control and hides those on its other pages; controls
// outside that tab control are not touched. SW_SHOWNA shows without activating, and a spinner goes
// with its edit box.
void Win32Window::ShowPageControls(int32_t tab, int page) {
  for (size_t i = 0; i < controls_.size(); ++i) {
    Control& control = controls_[i];
    if (control.spec.tab != tab) continue;
    if (control.spec.page != page) Settle(static_cast<int32_t>(i));
    const int show = control.spec.page == page ? SW_SHOWNA : SW_HIDE;
    ShowWindow(control.handle, show);
    if (control.spinner) ShowWindow(control.spinner, show);
  }
}

// Turns the first tab control to |page| from code. Setting the selection sends no TCN_SELCHANGE,
// so the notification is made up here and takes the same path as a user's click, which shows the
// page's controls and tells the model.
void Win32Window::ShowPage(int page) {
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i].spec.kind != ControlKind::kTab) continue;
    TabCtrl_SetCurSel(controls_[i].handle, page);
    NMHDR header{controls_[i].handle, kFirstControlId + i, static_cast<UINT>(TCN_SELCHANGE)};
    OnNotify(header);
    return;
  }
}

LRESULT CALLBACK Win32Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // No object is attached while the window is still being built or once the destructor has let go
  // of it.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  // WM_NCDESTROY is the last message a window gets, so the link to the object is cut here; this
  // last one still goes through |self|.
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return self->OnMessage(window, message, wParam, lParam);
}

LRESULT Win32Window::OnMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kRefreshTimer) {
        Refresh();
      } else if (wParam == kPassingNoticeTimer) {
        // A window timer repeats until killed. After the notice the last lasting message returns,
        // or the panes if that is empty.
        KillTimer(window_, kPassingNoticeTimer);
        passingNoticeTimer_ = 0;
        ShowStatusText(lastStatusMessage_);
      }
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      // Smaller than the places were made for, some control would be cut off.
      const SIZE outer = OuterSize(base_, dpi_);
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = {outer.cx, outer.cy};
      return 0;
    }
    case WM_DPICHANGED: {
      // The window moved to a monitor of another DPI: everything is drawn
      // at the new scale, in the place the system suggests.
      const int old = dpi_;
      dpi_ = HIWORD(wParam);
      // The base size is already in pixels, so it is scaled from the old DPI to the new: 800 by
      // 600 at 96 becomes 1200 by 900 at 144.
      base_ = {MulDiv(base_.cx, dpi_, old), MulDiv(base_.cy, dpi_, old)};
      HFONT oldFont = MakeFont();
      for (Control& control : controls_) {
        SendMessageW(control.handle, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
      }
      // Only once no control holds it any more.
      if (oldFont) DeleteObject(oldFont);
      // Columns go back to their model widths at the new scale; the layout below then widens the
      // growing one again.
      for (const Control& control : controls_) {
        for (size_t c = 0; c < control.spec.columns.size(); ++c) {
          ListView_SetColumnWidth(control.handle, static_cast<int>(c),
                                  Scale(control.spec.columns[c].width));
        }
      }
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      // SetWindowPos leads to WM_SIZE only if the size really changes, so the new scale is laid
      // out here in any case.
      Layout();
      return 0;
    }
    case WM_COMMAND:
      OnCommand(wParam, lParam);
      return 0;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CTLCOLORSTATIC: {
      // Labels and check boxes on the window's own colour.
      HDC context = reinterpret_cast<HDC>(wParam);
      SetBkMode(context, TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ACTIVATE:
      // The control the user was in gets the focus back when the window
      // does (after a message box, a dialog or another program).
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window_, focus)) lastFocus_ = focus;
      }
      // The default handling must still run: on activation it gives the window the focus, which
      // brings the WM_SETFOCUS below.
      break;
    case WM_SETFOCUS:
      // Since it was remembered, the control may have been destroyed, disabled or hidden with its
      // page; the window then keeps the focus.
      if (lastFocus_ && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_) &&
          IsWindowVisible(lastFocus_)) {
        SetFocus(lastFocus_);
        return 0;
      }
      break;
    // An empty question closes without asking. Anything but a yes leaves the window as it is.
    case WM_CLOSE: {
      const std::string question = model_.CloseQuestion();
      if (!question.empty() &&
          MessageBoxW(window_, WideFromGbk(question).c_str(), WindowText(window_).c_str(),
                      MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return 0;
      }
      DestroyWindow(window_);
      return 0;
    }
    case WM_DESTROY:
      KillTimer(window_, kRefreshTimer);
      // From here on Refresh, ShowNotices, PreTranslate and the destructor see that the window is
      // gone. The quit ends the message loop.
      window_ = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  // Uses |handle| and not window_, which is already null for the messages that follow WM_DESTROY.
  return DefWindowProcW(handle, message, wParam, lParam);
}

void Win32Window::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Texts set by ApplyState raise EN_CHANGE too, and would go back to the model as the user's
  // edits. A zero lParam means that no control sent the command.
  if (applying_ || lParam == 0) return;
  // Id 1003 is control 3. The dialog keys can send IDOK, which is 1 and gives -999, so the range
  // check drops it.
  const int32_t index = static_cast<int32_t>(LOWORD(wParam)) - kFirstControlId;
  if (index < 0 || index >= static_cast<int32_t>(controls_.size())) return;
  const Control& control = controls_[static_cast<size_t>(index)];
  const std::string& name = control.spec.name;
  const WORD code = HIWORD(wParam);
  switch (control.spec.kind) {
    case ControlKind::kButton:
      if (code == BN_CLICKED) model_.Click(name);
      break;
    case ControlKind::kCheckBox:
      if (code == BN_CLICKED) {
        // An automatic check box has already flipped its tick by the time it sends the click, so
        // its new state is read, not worked out.
        model_.SetTicked(name, SendMessageW(control.handle, BM_GETCHECK, 0, 0) == BST_CHECKED);
        model_.UserChanged(name);
      }
      break;
    case ControlKind::kEdit:
    case ControlKind::kSpinEdit:
      if (code == EN_KILLFOCUS && control.spec.kind == ControlKind::kSpinEdit) {
        ApplyState(index);  // the number the model kept
      }
      if (code == EN_CHANGE) {
        model_.SetText(name, GbkFromWide(WindowText(control.handle)));
        model_.UserChanged(name);
      }
      break;
    default:
      break;
  }
}

LRESULT Win32Window::OnNotify(const NMHDR& header) {
  const int32_t index = IndexOfHandle(header.hwndFrom);
  if (index < 0) return 0;
  const Control& control = controls_[static_cast<size_t>(index)];
  if (control.spec.kind == ControlKind::kTab && header.code == static_cast<UINT>(TCN_SELCHANGE)) {
    const int page = TabCtrl_GetCurSel(control.handle);
    // Shared by the user's clicks and ShowPage: the controls are switched first, then the model
    // learns of the page.
    ShowPageControls(index, page);
    model_.SetCurrentPage(control.spec.name, page);
    model_.UserChanged(control.spec.name);
    KeepFollowing();
    return 0;
  }
  if (control.spec.kind == ControlKind::kList) {
    LRESULT result = 0;
    OnListNotify(index, header, &result);
    return result;
  }
  return 0;
}

// Runs on each tick of the refresh timer, and also inside the loop of a message box this window
// has open, since timers keep firing there.
void Win32Window::Refresh() {
  if (!window_) return;
  ShowNotices();
  // A message box's loop may have let the window be closed.
  if (!window_ || model_.LastChangeId() == seen_) return;
  ChangeBatch batch = model_.ChangesSince(seen_);
  // Moved on before anything is applied, so a change made meanwhile has a later id and is picked
  // up by the next tick.
  seen_ = batch.lastId;
  if (batch.everything) {
    ApplyAll();
    return;
  }
  // Each control's state is applied once, each list once.
  const ChangeSummary summary = SummariseChanges(batch, static_cast<int32_t>(controls_.size()));
  for (int32_t index : summary.states) ApplyState(index);
  for (const auto& [index, work] : summary.lists) ApplyList(index, work);
}

void Win32Window::ApplyAll() {
  for (int32_t i = 0; i < static_cast<int32_t>(controls_.size()); ++i) {
    ApplyState(i);
    if (controls_[static_cast<size_t>(i)].spec.kind == ControlKind::kList)
      ApplyList(i, ListChanges{.cleared = true});
  }
}

// Brings one control in line with the model, reading a fresh spec rather than the copy in
// controls_. Until the end applying_ is set, so OnCommand ignores the notifications this causes.
// List rows are not handled here but by ApplyList.
void Win32Window::ApplyState(int32_t index) {
  Control& control = controls_[static_cast<size_t>(index)];
  const ControlSpec spec = model_.Control(index);
  HWND handle = control.handle;
  applying_ = true;
  if (!spec.enabled) {
    // A control that loses the focus by being disabled hands it on, so the
    // keys (Esc, Ctrl+Enter, Tab) keep working without a click.
    HWND focus = GetFocus();
    if (focus && (focus == handle || focus == control.spinner)) {
      // The search can come back to the control it started from when there is no other tab stop;
      // the window itself then takes the focus.
      HWND next = GetNextDlgTabItem(window_, handle, FALSE);
      SetFocus(next && next != handle ? next : window_);
    }
  }
  EnableWindow(handle, spec.enabled ? TRUE : FALSE);
  if (control.spinner) EnableWindow(control.spinner, spec.enabled ? TRUE : FALSE);
  const std::wstring text = WideFromGbk(spec.text);
  switch (spec.kind) {
    case ControlKind::kLabel:
    case ControlKind::kButton:
      // Compared first so that an unchanged caption is not painted again.
      if (WindowText(handle) != text) SetWindowTextW(handle, text.c_str());
      break;
    case ControlKind::kSpinEdit:
      // The model keeps a number of the box's range: what the user is typing
      // ("" on the way to "20") is shown again once they leave the box.
      if (GetFocus() == handle) break;
      if (WindowText(handle) != text) SetWindowTextW(handle, text.c_str());
      break;
    case ControlKind::kEdit:
      // Setting an equal text would only move the user's cursor.
      if (WindowText(handle) != text) {
        SetWindowTextW(handle, text.c_str());
        if (GetFocus() == handle) {
          // Setting the text puts the cursor at the start, so it is moved to the end: a text of 5
          // characters selects from 5 to 5.
          SendMessageW(handle, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
        }
      }
      break;
    case ControlKind::kCheckBox:
      if (WindowText(handle) != text) SetWindowTextW(handle, text.c_str());
      SendMessageW(handle, BM_SETCHECK, spec.ticked ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case ControlKind::kStatusBar: {
      for (size_t i = 0; i < spec.panes.size(); ++i) {
        std::wstring pane = WideFromGbk(spec.panes[i].text);
        SendMessageW(handle, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(pane.c_str()));
      }
      // Only a new lasting message replaces what the bar shows: the panes
      // change every second and must not wipe a passing notice.
      if (text != lastStatusMessage_) {
        lastStatusMessage_ = text;
        // While a passing notice is up the new message is just remembered, and the timer shows it
        // when the notice ends.
        if (!passingNoticeTimer_) ShowStatusText(text);
      }
      break;
    }
    case ControlKind::kTab: {
      for (size_t page = 0; page < spec.pages.size(); ++page) {
        std::wstring caption = WideFromGbk(spec.pages[page]);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        SendMessageW(handle, TCM_SETITEMW, page, reinterpret_cast<LPARAM>(&item));
        // The page that calls for attention is highlighted.
        SendMessageW(handle, TCM_HIGHLIGHTITEM, page,
                     MAKELPARAM(static_cast<int>(page) == spec.highlightedPage ? TRUE : FALSE, 0));
      }
      // Setting the selection sends no notification, so the page's controls are switched here, and
      // the model is not told what it already knows.
      if (spec.currentPage != TabCtrl_GetCurSel(handle) &&
          spec.currentPage < static_cast<int>(spec.pages.size())) {
        TabCtrl_SetCurSel(handle, spec.currentPage);
        ShowPageControls(index, spec.currentPage);
      }
      break;
    }
    case ControlKind::kList:
      break;
  }
  applying_ = false;
}

// Switches the first status bar between one text over its whole width and its panes. The panes
// keep their own texts meanwhile, so those updated under a message are current when it goes.
void Win32Window::ShowStatusText(const std::wstring& text) {
  for (const Control& control : controls_) {
    if (control.spec.kind != ControlKind::kStatusBar) continue;
    // A message covers the panes; without one the panes show.
    SendMessageW(control.handle, SB_SIMPLE, text.empty() ? FALSE : TRUE, 0);
    if (!text.empty()) {
      SendMessageW(control.handle, SB_SETTEXTW, SB_SIMPLEID,
                   reinterpret_cast<LPARAM>(text.c_str()));
    }
    return;
  }
}

// Moves the model's notices into waiting_ and shows them in order as far as possible. A message
// box runs its own message loop, so the timer can call this again from inside it. If an alert and
// a status text arrive while a box is open, the inner call shows the status text and leaves the
// alert for the outer loop, which takes it once the box is closed.
void Win32Window::ShowNotices() {
  for (Notice& notice : model_.TakeNotices()) waiting_.push_back(std::move(notice));
  while (!waiting_.empty() && window_) {
    auto next = waiting_.begin();
    // A passing text or a desktop notice shows at once; a message box or
    // document waits while anything modal is open over the window (a
    // question, a menu, a dialog, another box), so no two are ever stacked.
    const bool modalOpen = noticeShowing_ || menuOpen_ || !IsWindowEnabled(window_);
    if (modalOpen) {
      next = std::find_if(waiting_.begin(), waiting_.end(), [](const Notice& n) {
        return n.kind == NoticeKind::kStatus || n.kind == NoticeKind::kDesktop;
      });
      if (next == waiting_.end()) return;
    }
    // Taken out of the queue before it is shown: a nested call during a message box may add or
    // erase entries, which would leave |next| invalid or show this notice twice.
    const Notice notice = std::move(*next);
    waiting_.erase(next);
    switch (notice.kind) {
      case NoticeKind::kAlert:
        noticeShowing_ = true;
        MessageBoxW(window_, WideFromGbk(notice.text).c_str(), WindowText(window_).c_str(),
                    MB_OK | MB_ICONWARNING);
        noticeShowing_ = false;
        break;
      case NoticeKind::kStatus:
        ShowStatusText(WideFromGbk(notice.text));
        // Using the same timer id again restarts a running timer, so a newer notice gets its full
        // time. A time of zero or less is raised to 1 millisecond.
        passingNoticeTimer_ = SetTimer(window_, kPassingNoticeTimer,
                                       static_cast<UINT>(std::max(notice.ms, 1)), nullptr);
        break;
      case NoticeKind::kDocument:
        noticeShowing_ = true;
        ShowDocument(window_, font_, WideFromGbk(notice.title),
                     PlainTextOfHtml(WideFromGbk(notice.text)));
        noticeShowing_ = false;
        break;
      case NoticeKind::kDesktop:
        trayNotice_.Show(window_, WideFromGbk(notice.title), WideFromGbk(notice.text));
        break;
    }
  }
}

// Returns whether a button owns the shortcut, not whether it was clicked. A disabled button or a
// refused question still gives true, so the key is used up and does not go on to the dialog keys.
bool Win32Window::ClickShortcut(const std::string& shortcut) {
  for (const Control& control : controls_) {
    if (control.spec.kind != ControlKind::kButton || control.spec.shortcut != shortcut) continue;
    const std::string& name = control.spec.name;
    if (!model_.IsEnabled(name)) return true;
    // The question belongs to the shortcut: a click with the mouse goes through OnCommand straight
    // to the model.
    if (!control.spec.shortcutQuestion.empty() &&
        MessageBoxW(window_, WideFromGbk(control.spec.shortcutQuestion).c_str(),
                    WindowText(window_).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
      return true;
    }
    model_.Click(name);
    return true;
  }
  return false;
}

// Gives the window's keys their meaning before a message is dispatched. True means the message is
// used up, and the caller must neither translate nor dispatch it.
bool Win32Window::PreTranslate(MSG& message) {
  if (!window_) return false;
  if (message.message == WM_KEYDOWN &&
      (message.hwnd == window_ || IsChild(window_, message.hwnd))) {
    // The high bit says that the key is down, as of the message being handled.
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (message.wParam == VK_RETURN && control && ClickShortcut("Ctrl+Return")) return true;
    if (message.wParam == VK_ESCAPE && !control && ClickShortcut("Esc")) return true;
    if (message.wParam == VK_RETURN && !control) {
      // Enter opens the focused row of a list and clicks the focused button
      // (however it got the focus), as in the Qt window.
      const int32_t index = IndexOfHandle(message.hwnd);
      // An unknown window counts as a label, which matches neither case below and leaves Enter to
      // the dialog keys.
      const ControlKind kind =
          index >= 0 ? controls_[static_cast<size_t>(index)].spec.kind : ControlKind::kLabel;
      if (kind == ControlKind::kList) {
        // The search starts before the first row and gives -1 when no row has the focus; Enter is
        // used up even then.
        const int item = ListView_GetNextItem(message.hwnd, -1, LVNI_FOCUSED);
        if (item >= 0) {
          model_.RowAction(controls_[static_cast<size_t>(index)].spec.name,
                           WindowModel::kRowActivated, ModelRow(index, item));
        }
        return true;
      }
      if (kind == ControlKind::kButton) {
        // The button answers with BN_CLICKED, so the click reaches the model through OnCommand
        // like one from the mouse.
        SendMessageW(message.hwnd, BM_CLICK, 0, 0);
        return true;
      }
    }
  }
  // Tab and Shift+Tab between controls, Enter on the focused button.
  return IsDialogMessageW(window_, &message) != 0;
}

int Win32Window::RunMessageLoop() {
  MSG message;
  // GetMessageW gives 0 for a quit and -1 for an error; testing for more than 0 ends the loop on
  // both.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace tarvik
