#include "app/window_run.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <string>

#include "app/app_setup.h"
#include "crawler/control/crawl_control.h"
#include "mainwindow/main_window.h"
#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/process/process.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/qt_window.h"
#include "platform/window/window_model.h"

namespace tarvik {

int RunWindow(int argc, char** argv, const AppOptions& options) {
  QApplication app(argc, argv);
  // Names the configuration folder the session is kept in.
  QApplication::setApplicationName(QStringLiteral("tarvik"));
  QtToolkit toolkit;
  ChooseWindowLanguage(options, toolkit);
  InstallQtTranslations();
  std::unique_ptr<DemoSite> demoSite;
  if (!PrepareNetwork(options, &demoSite)) return kExitBadArguments;

  WindowModel model;
  QtToolkit::InstallPump();
  MainWindow mainWindow(model, toolkit, DataDirectory());
  // The last session first; what the command line says goes over it.
  mainWindow.RestoreSession();
  std::unique_ptr<Crawl> crawl = PrepareCrawl(options, mainWindow);
  if (!crawl) return kExitBadArguments;
  // A window started from a terminal says there how each crawl ended.
  crawl->onEnd = [](const std::string& message) {
    PrintText(stderr, "tarvik: %s\n", GbkToUtf8(message).c_str());
  };

  int status;
  {
    QtWindow window(model);
    toolkit.SetParent(&window);
    window.show();
    status = app.exec();
  }
  // Closing stops the crawl: it lets go within moments, then the program ends.
  crawl.reset();
  if (!mainWindow.SaveSession()) {
    PrintText(stderr, "tarvik: the settings could not be kept in %s\n",
              GbkToUtf8(ShownPath(mainWindow.SessionPath())).c_str());
  }
  return status;
}

}  // namespace tarvik
