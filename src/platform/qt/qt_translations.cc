/*
 * Loads Qt's qtbase catalogue for Chinese and installs it on the application; any other language
 * succeeds with nothing loaded.
 */
#include "platform/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/language/language.h"

namespace tarvik {

bool InstallQtTranslations() {
  if (CurrentLanguage() != Language::kChinese) return true;
  // Parented to the application, since installTranslator takes no ownership and the translator
  // must outlive this call.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace tarvik
