// tarvik-window: the main window. tarvik hands over to it with its own
// arguments; started directly it runs every other mode as tarvik does.
#include "app/command_line.h"
#include "app/run_without_window.h"
#include "app/window_run.h"
#include "platform/process/process.h"

int main(int argc, char** argv) {
  // The arguments in UTF-8 on every system (Windows hands them over in
  // UTF-16).
  tarvik::Utf8Arguments arguments(argc, argv);
  const int utf8Argc = arguments.Count();
  char** utf8Argv = arguments.Values();

  tarvik::AppOptions options;
  if (auto status = tarvik::ParseCommandLine(utf8Argc, utf8Argv, &options)) {
    tarvik::ExitProgram(*status);
  }
  if (auto status = tarvik::RunWithoutWindow(options)) tarvik::ExitProgram(*status);
  tarvik::PrepareForTransfers();
  int status = tarvik::RunWindow(utf8Argc, utf8Argv, options);
  tarvik::EndTransfers();
  tarvik::ExitProgram(status);
}
