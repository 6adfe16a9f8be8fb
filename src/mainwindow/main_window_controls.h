// The main window's controls as data: every box, button, list and page with
// its caption, default text and place, added to a window model. The window
// builds them; so do the modes that only read the settings (the report, the
// rule check), without a window.
#pragma once

#include <string>
#include <vector>

#include "platform/window/window_model.h"

namespace tarvik {

// Adds every control of the main window, with its default text, to |window|,
// which must have none yet. Hooks no handler. Any thread, before the model
// is shared.
void AddMainWindowControls(WindowModel& window);

// The check boxes a settings file of "保存配置" keeps beside the edit boxes.
std::vector<std::string> SettingsFileCheckBoxes();

}  // namespace tarvik
