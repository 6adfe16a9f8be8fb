// The Win32 view's list views: virtual rows read from the model as they are
// painted, following the newest row, row menus and actions.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "platform/win32/win32_control.h"
#include "platform/win32/win32_window.h"

namespace tarvik {

int32_t Win32Window::ModelRow(int32_t index, int viewRow) const {
  const Control& control = controls_[static_cast<size_t>(index)];
  return control.spec.newestFirst ? control.rows - 1 - viewRow : viewRow;
}

bool Win32Window::LastRowVisible(int32_t index) const {
  const Control& control = controls_[static_cast<size_t>(index)];
  if (control.rows == 0) return true;
  const int top = ListView_GetTopIndex(control.handle);
  const int perPage = ListView_GetCountPerPage(control.handle);
  return top + perPage >= control.rows;
}

void Win32Window::Settle(int32_t index) {
  Control& control = controls_[static_cast<size_t>(index)];
  // Whether the list follows the newest rows is where the user left it,
  // looked at before the view changes it (rows, size, page): the list view
  // answers at once, whatever scrolled it.
  if (control.spec.kind == ControlKind::kList && IsWindowVisible(control.handle)) {
    control.following = LastRowVisible(index);
  }
}

void Win32Window::ApplyList(int32_t index, const ListChanges& changes) {
  Control& control = controls_[static_cast<size_t>(index)];
  if (control.spec.kind != ControlKind::kList) return;
  const bool reset = changes.cleared;
  if (reset) {
    // A list emptied starts over at its bottom, with nothing selected.
    control.following = true;
    ListView_SetItemState(control.handle, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  } else {
    Settle(index);
  }
  const int rows = model_.ListRowCount(index);
  if (reset || rows != control.rows) {
    control.rows = rows;
    // Virtual rows: the view only learns how many there are.
    ListView_SetItemCountEx(control.handle, rows,
                            reset ? 0 : LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    // A scroll bar may have come or gone.
    FitColumns(index);
  }
  InvalidateRect(control.handle, nullptr, FALSE);
  // Like a terminal, the view follows the newest rows only while the user
  // has not scrolled away from them; a row shown away from the bottom (a
  // retried gallery's) stops it.
  if (changes.showRow >= 0 && control.following && !control.spec.newestFirst && rows > 0) {
    const int target = changes.showNewest ? rows - 1 : std::min(changes.showRow, rows - 1);
    ListView_EnsureVisible(control.handle, target, FALSE);
    if (target < rows - 1) control.following = LastRowVisible(index);
  }
}

void Win32Window::KeepFollowing() {
  // A list shown again, or made shorter, goes on to the newest row when it
  // follows.
  for (size_t i = 0; i < controls_.size(); ++i) {
    const Control& control = controls_[i];
    if (control.spec.kind != ControlKind::kList || !control.following || control.spec.newestFirst ||
        control.rows == 0 || !IsWindowVisible(control.handle)) {
      continue;
    }
    if (!LastRowVisible(static_cast<int32_t>(i))) {
      ListView_EnsureVisible(control.handle, control.rows - 1, FALSE);
    }
  }
}

void Win32Window::OnListNotify(int32_t index, const NMHDR& header, LRESULT* result) {
  Control& control = controls_[static_cast<size_t>(index)];
  const std::string& name = control.spec.name;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = reinterpret_cast<NMLVDISPINFOW&>(const_cast<NMHDR&>(header));
      if ((info.item.mask & LVIF_TEXT) == 0 || info.item.cchTextMax <= 0) return;
      scratch_ =
          WideFromGbk(model_.ListCell(index, ModelRow(index, info.item.iItem), info.item.iSubItem));
      const size_t length =
          std::min(scratch_.size(), static_cast<size_t>(info.item.cchTextMax - 1));
      std::copy_n(scratch_.data(), length, info.item.pszText);
      info.item.pszText[length] = L'\0';
      return;
    }
    case LVN_GETINFOTIPW: {
      // The whole row, one cell a line: what a narrow column cuts short.
      auto& tip = reinterpret_cast<NMLVGETINFOTIPW&>(const_cast<NMHDR&>(header));
      if (tip.cchTextMax <= 0) return;
      std::wstring text;
      const int32_t row = ModelRow(index, tip.iItem);
      for (size_t c = 0; c < control.spec.columns.size(); ++c) {
        const std::wstring cell = WideFromGbk(model_.ListCell(index, row, static_cast<int32_t>(c)));
        if (cell.empty()) continue;
        if (!text.empty()) text += L"\r\n";
        text += cell;
      }
      const size_t length = std::min(text.size(), static_cast<size_t>(tip.cchTextMax - 1));
      std::copy_n(text.data(), length, tip.pszText);
      tip.pszText[length] = L'\0';
      return;
    }
    case LVN_ITEMACTIVATE: {
      const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(header);
      if (activate.iItem >= 0) {
        model_.RowAction(name, WindowModel::kRowActivated, ModelRow(index, activate.iItem));
      }
      return;
    }
    case NM_RCLICK: {
      const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
      if (click.iItem >= 0) ShowRowMenu(index, click.iItem);
      return;
    }
    case LVN_ODFINDITEMW:
      *result = -1;  // typing does not jump to a row
      return;
    default:
      break;
  }
  *result = 0;
}

void Win32Window::ShowRowMenu(int32_t index, int viewRow) {
  const Control& control = controls_[static_cast<size_t>(index)];
  if (control.spec.menu.empty()) return;
  const int32_t row = ModelRow(index, viewRow);
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (size_t i = 0; i < control.spec.menu.size(); ++i) {
    const bool enabled = model_.RowActionEnabled(control.spec.name, static_cast<int32_t>(i), row);
    AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), i + 1,
                WideFromGbk(control.spec.menu[i]).c_str());
  }
  POINT at{};
  GetCursorPos(&at);
  menuOpen_ = true;  // message boxes wait for the menu
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                    at.y, 0, window_, nullptr);
  menuOpen_ = false;
  DestroyMenu(menu);
  if (!window_) return;
  if (chosen > 0) model_.RowAction(control.spec.name, chosen - 1, row);
}

}  // namespace tarvik
