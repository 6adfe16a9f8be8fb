// The dialog a document (the rule tester's report, a whole log entry) shows in.
#include <algorithm>
#include <string>

#include "platform/win32/win32_control.h"

namespace tarvik {
namespace {

constexpr wchar_t kClassName[] = L"TarvikDocument";
constexpr int kCloseId = IDCANCEL;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;

struct Document {
  HWND text = nullptr;
  HWND close = nullptr;
  bool done = false;
};

void Arrange(HWND dialog, const Document& document) {
  RECT client{};
  GetClientRect(dialog, &client);
  const int buttonTop = client.bottom - kMargin - kButtonHeight;
  MoveWindow(document.text, kMargin, kMargin, client.right - 2 * kMargin,
             std::max<int>(buttonTop - 2 * kMargin, 10), TRUE);
  MoveWindow(document.close, client.right - kMargin - kButtonWidth, buttonTop, kButtonWidth,
             kButtonHeight, TRUE);
}

LRESULT CALLBACK DocumentProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* document = reinterpret_cast<Document*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  switch (message) {
    case WM_SIZE:
      if (document) Arrange(dialog, *document);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kCloseId && document) document->done = true;
      return 0;
    case WM_CLOSE:
      // The loop of ShowDocument ends and destroys the dialog once its owner
      // is enabled again, so the owner, not another program, comes forward.
      if (document) document->done = true;
      return 0;
    default:
      return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

}  // namespace

void ShowDocument(HWND owner, HFONT font, const std::wstring& title, const std::wstring& text) {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &DocumentProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass) != 0;
  }();
  static_cast<void>(registered);
  Document document;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND dialog = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClassName,
                                title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                720, 520, owner, nullptr, instance, nullptr);
  if (!dialog) return;
  document.text = CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", text.c_str(),
      // Long lines wrap: the dialog is there to read them whole.
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
      0, 0, 10, 10, dialog, nullptr, instance, nullptr);
  document.close =
      CreateWindowExW(0, L"BUTTON", L"\x5173\x95ED",  // 关闭
                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 10, 10, dialog,
                      reinterpret_cast<HMENU>(kCloseId), instance, nullptr);
  for (HWND control : {document.text, document.close}) {
    if (font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&document));
  Arrange(dialog, document);
  // Modal: the owner waits (its timers still run) until the dialog closes;
  // one disabled already (under another dialog) stays so.
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOW);
  SetFocus(document.close);
  MSG message;
  while (!document.done && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  const bool quit = !document.done;
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
  DestroyWindow(dialog);
  // A quit asked for while the dialog was open is the caller's to see.
  if (quit) PostQuitMessage(static_cast<int>(message.wParam));
}

}  // namespace tarvik
