// SettingsFile: copies the window's edit boxes to an INI file and back.
//
// The file has one section, "编辑框", with one key per edit box (named like
// the box) holding the box's text, each CR LF written as "><br><". Saving
// goes to "data\<site label>.ini" beside the program; loading reads a file
// the user picks, or "data\setsoft.ini" when the dialog is cancelled. Check
// boxes take no part, except those named by SetSavedCheckBoxes (in the same
// section, "1" or "0"). "保存配置" tells the user where it saved (a passing
// status-bar text) or that it could not (a message box); the other
// operations report nothing: a file that cannot be written is simply not
// saved, one that cannot be read changes no box. Paths are GBK, joined with
// backslashes.
//
// The click handlers run on the window thread; the other operations may be
// called from any thread (they only use the window model's own operations).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window/toolkit.h"
#include "platform/window/window_model.h"

namespace tarvik {

class SettingsFile {
 public:
  // |runDirectory| is the folder (GBK, no trailing backslash) that holds the
  // settings folder "data": the program passes DataDirectory(). |siteBox| names
  // the edit box whose address names the saved file.
  SettingsFile(WindowModel& window, Toolkit& toolkit, std::string runDirectory,
               std::string siteBox);

  // Click handler of "保存配置": saves every edit box to the site-named file,
  // making the settings folder (one level) first when it is missing, and
  // says where it saved.
  void OnSaveSettingsClicked();

  // Click handler of "读取配置": asks for a file (files shown) and loads it.
  void OnLoadSettingsClicked();

  // Check boxes saved and loaded with the edit boxes. Before any click.
  void SetSavedCheckBoxes(std::vector<std::string> names) { checkBoxes_ = std::move(names); }

  // Makes LoadSettings set a box whose key is there with an empty value to
  // empty text too (a file that keeps a whole session, emptied boxes
  // included). Before any load.
  void SetLoadsEmptyValues(bool loads) { loadsEmpty_ = loads; }

  // Writes every edit box except those named in |excludedNames| (names
  // separated by "|", compared exactly) to |iniPath|; an empty |iniPath| is
  // first replaced by DefaultSettingsPath(). Write failures are ignored.
  // Returns the number of edit boxes the window has.
  int32_t SaveSettings(std::string& iniPath, std::string_view excludedNames = {});

  // Sets every edit box whose key in |iniPath| holds a value that is not
  // empty; other boxes keep their text. An empty |iniPath| is first replaced
  // by DefaultSettingsPath(). Returns the number of edit boxes the window has.
  int32_t LoadSettings(std::string& iniPath);

  // Writes the boxes as SaveSettings does; true when every one was written.
  bool WriteBoxes(const std::string& iniPath, std::string_view excludedNames);

  // The tick of |checkBox| that the settings file |iniPath| holds; nothing
  // when it holds none (or there is no such file).
  static std::optional<bool> SavedTick(const std::string& iniPath, std::string_view checkBox);

  // Makes sure the settings folder exists (all levels) and returns the path
  // of "setsoft.ini" in it.
  std::string DefaultSettingsPath();

  // The settings folder: the run directory + "\data".
  std::string SettingsFolder() const;

 private:
  WindowModel& window_;
  Toolkit& toolkit_;
  const std::string runDirectory_;
  const std::string siteBox_;
  std::vector<std::string> checkBoxes_;
  bool loadsEmpty_ = false;
};

}  // namespace tarvik
