#include "platform/win32/tray_notice.h"

#include <shellapi.h>

#include <algorithm>

namespace tarvik {
namespace {

constexpr UINT kIconId = 1;

// Copies |text| into a fixed field of the shell's structure, cut to fit.
template <size_t N>
void CopyField(wchar_t (&field)[N], const std::wstring& text) {
  const size_t length = std::min(text.size(), N - 1);
  text.copy(field, length);
  field[length] = L'\0';
}

}  // namespace

bool TrayNotice::Show(HWND owner, const std::wstring& title, const std::wstring& text) {
  if (owner_ != nullptr && owner_ != owner) Remove();
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = kIconId;
  data.uFlags = NIF_ICON | NIF_TIP | NIF_INFO;
  data.hIcon = reinterpret_cast<HICON>(GetClassLongPtrW(owner, GCLP_HICON));
  if (data.hIcon == nullptr) data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  CopyField(data.szTip, title);
  CopyField(data.szInfoTitle, title);
  CopyField(data.szInfo, text);
  data.dwInfoFlags = NIIF_INFO;
  const bool shown = Shell_NotifyIconW(owner_ != nullptr ? NIM_MODIFY : NIM_ADD, &data) != FALSE;
  if (shown) owner_ = owner;
  // The taskbar button asks for attention too, until the window is active.
  FLASHWINFO flash{sizeof flash, owner, FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
  FlashWindowEx(&flash);
  return shown;
}

void TrayNotice::Remove() {
  if (owner_ == nullptr) return;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner_;
  data.uID = kIconId;
  Shell_NotifyIconW(NIM_DELETE, &data);
  owner_ = nullptr;
}

}  // namespace tarvik
