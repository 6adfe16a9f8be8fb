// Qt's own texts (the standard buttons, the file dialog) in the window's
// language.
#pragma once

namespace tarvik {

// Installs Qt's Chinese translations (Debian's qt6-translations-l10n) on the
// application when the program speaks Chinese and the system has them;
// English is Qt's own. Call once, after the QApplication is made and the
// language is set. False when Chinese is wanted but not installed.
bool InstallQtTranslations();

}  // namespace tarvik
