// Toolkit: the dialogs a window's click handlers may open. One implementation
// shows real dialogs (the Qt view), another answers from a script (headless
// runs and tests).
#pragma once

#include <string>
#include <string_view>

namespace tarvik {

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Shows the folder-browse dialog titled |title| (GBK), opened at |startAt|
  // (GBK; empty: wherever the dialog likes). With |showFiles| the user may
  // pick a file as well as a folder; a path may always be typed. Returns the
  // full chosen path (GBK), or empty text when cancelled. Window thread only.
  virtual std::string BrowseFolder(std::string_view title, bool showFiles,
                                   std::string_view startAt) = 0;

  // Shows folder |path| (GBK) in the file manager; false when it could not.
  // Window thread only.
  virtual bool OpenFolder(std::string_view path) = 0;

  // Puts |text| (GBK) on the clipboard. Window thread only.
  virtual void CopyText(std::string_view text) = 0;

  // The folder (GBK) where the window keeps its settings between sessions;
  // empty when they are not kept.
  virtual std::string ConfigFolder() = 0;
};

}  // namespace tarvik
