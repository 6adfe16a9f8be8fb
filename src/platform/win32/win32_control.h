// What the Win32 view keeps for each control of the model, and the small
// conversions its files share. Window thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/win32_window.h"
#include "platform/window/control_spec.h"

namespace tarvik {

struct Win32Window::Control {
  ControlSpec spec;        // what the control was built from
  HWND handle = nullptr;   // the system control (a spin edit's edit box)
  HWND spinner = nullptr;  // a spin edit's up-down control
  int rows = 0;            // list views: the rows the view knows of
  bool following = true;   // list views: the newest row is kept in view
};

// The text of a model (GBK) as the system takes it.
std::wstring WideFromGbk(std::string_view gbk);
// The text of a system control as the model keeps it (GBK).
std::string GbkFromWide(std::wstring_view wide);
// The whole text of |control|.
std::wstring WindowText(HWND control);
// Plain text of the simple HTML the model's documents are written in: tags
// dropped, paragraphs and line breaks kept as line ends, entities decoded.
std::wstring PlainTextOfHtml(std::wstring_view html);

// Shows |text| in a dialog titled |title| over |owner| until the user closes
// it (Close, Esc or the window's close box); the text can be selected and
// copied.
void ShowDocument(HWND owner, HFONT font, const std::wstring& title, const std::wstring& text);

}  // namespace tarvik
