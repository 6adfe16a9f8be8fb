// ControlSpec: what a window control is: its name, kind, caption and place.
// Plain data; a WindowModel holds one per control.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

enum class ControlKind {
  kTab,        // tab control; |pages| are its page titles
  kLabel,      // plain text
  kEdit,       // one-line edit box
  kSpinEdit,   // edit box with an up-down spinner over [spinMin, spinMax]
  kCheckBox,   // |text| is the caption
  kButton,     // |text| is the caption
  kList,       // report-style list view with |columns|
  kStatusBar,  // |panes|
};

// x, y, width and height in the window's units.
struct Rect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// How a control follows the window when it grows past its first size: a
// control may take the extra width or height, or keep its distance to the
// right or bottom edge. Flags, combined with |.
enum Anchor : uint8_t {
  kAnchorNone = 0,
  kGrowWidth = 1,
  kGrowHeight = 2,
  kFollowRight = 4,
  kFollowBottom = 8,
};

struct ListColumn {
  std::string title;
  int32_t width = 0;
};

struct StatusPane {
  int32_t width = 0;
  std::string text;
};

struct ControlSpec {
  std::string name;  // the control's identifier
  ControlKind kind = ControlKind::kLabel;
  std::string text;   // caption, the edit box's text, or the status bar's message
  Rect place;         // on its tab page for controls with a page, else in the window
  int32_t tab = -1;   // index of the tab control the control sits on, -1 for none
  int32_t page = -1;  // page of that tab control
  bool enabled = true;
  bool ticked = false;
  int32_t spinMin = 0;
  int32_t spinMax = 0;
  std::vector<std::string> pages;
  std::vector<ListColumn> columns;
  std::vector<StatusPane> panes;
  uint8_t anchors = kAnchorNone;
  // Tab controls: the page shown, and a page whose caption calls for the
  // user's attention (-1 for none).
  int32_t currentPage = 0;
  int32_t highlightedPage = -1;
  // List views: the newest row is shown on top; the captions of the rows'
  // context menu.
  bool newestFirst = false;
  std::vector<std::string> menu;
  // List views: the column that takes the width the others leave when the
  // list grows; -1 for the last.
  int32_t growingColumn = -1;
  // Buttons: a key sequence that clicks the button ("Ctrl+Return", "Esc"),
  // and a yes/no question (GBK) asked before the key clicks it, if any.
  std::string shortcut;
  std::string shortcutQuestion;
};

}  // namespace tarvik
