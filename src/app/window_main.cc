// tarvik-window: the main window. tarvik hands over to it with its own
// arguments; started directly it runs every other mode as tarvik does.
#include "app/command_line.h"
#include "app/run_without_window.h"
#include "app/window_run.h"

int main(int argc, char** argv) {
  tarvik::AppOptions options;
  if (auto status = tarvik::ParseCommandLine(argc, argv, &options)) return *status;
  if (auto status = tarvik::RunWithoutWindow(options)) return *status;
  tarvik::PrepareForTransfers();
  int status = tarvik::RunWindow(argc, argv, options);
  tarvik::EndTransfers();
  return status;
}
