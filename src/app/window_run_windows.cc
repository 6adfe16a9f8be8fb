// The main window on Windows: the native Win32 view of the same window model
// the Qt view draws elsewhere.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/app_setup.h"
#include "app/window_run.h"
#include "crawler/control/crawl_control.h"
#include "mainwindow/main_window.h"
#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/process/process.h"
#include "platform/win32/com_apartment.h"
#include "platform/win32/win32_control.h"
#include "platform/win32/win32_toolkit.h"
#include "platform/win32/win32_window.h"
#include "platform/window/window_model.h"

namespace tarvik {
namespace {

// A window program has no console to write to: what stops it says so in a
// message box.
void SayWhy(const std::string& utf8) {
  MessageBoxW(nullptr, WideFromGbk(Utf8ToGbk(utf8)).c_str(), L"Tarvik", MB_OK | MB_ICONERROR);
}

}  // namespace

int RunWindow(int argc, char** argv, const AppOptions& options) {
  static_cast<void>(argc);
  static_cast<void>(argv);
  // COM for the shell's dialogs and Explorer, on this, the window thread.
  const ComApartment com;
  // What the command line's settings are refused for is written to stderr,
  // which a window program does not have: it is shown in a message box.
  std::string why;
  CaptureText(stderr, [&why](std::string_view text) { why += text; });
  std::unique_ptr<DemoSite> demoSite;
  WindowModel model;
  Win32Toolkit toolkit;
  ChooseWindowLanguage(options, toolkit);
  MainWindow mainWindow(model, toolkit, DataDirectory());
  std::unique_ptr<Crawl> crawl;
  if (PrepareNetwork(options, &demoSite)) {
    // The last session first; what the command line says goes over it.
    mainWindow.RestoreSession();
    crawl = PrepareCrawl(options, mainWindow);
  }
  CaptureText(stderr, {});
  if (!crawl) {
    SayWhy(why.empty() ? "The settings on the command line cannot be used." : why);
    return kExitBadArguments;
  }
  int status = 0;
  {
    Win32Window window(model);
    if (!window.Ok()) {
      SayWhy("The window could not be created.");
      return 1;
    }
    toolkit.SetOwner(window.Handle());
    Win32Toolkit::InstallPump(&window);
    window.Show(SW_SHOWNORMAL);
    status = window.RunMessageLoop();
    Win32Toolkit::InstallPump(nullptr);
    toolkit.SetOwner(nullptr);
  }
  // Closing stops the crawl: it lets go within moments, then the program ends.
  crawl.reset();
  if (!mainWindow.SaveSession()) {
    SayWhy("The settings could not be kept in " + GbkToUtf8(ShownPath(mainWindow.SessionPath())));
  }
  return status;
}

}  // namespace tarvik
