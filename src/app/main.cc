// tarvik: the main window, a headless crawl, a report, a rule check or the
// demo site. The window lives in tarvik-window, beside this program, which it
// hands over to; everything else runs here without loading any Qt library.
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/run_without_window.h"
#include "platform/encoding/encoding.h"
#include "platform/process/process.h"

int main(int argc, char** argv) {
  tarvik::PrepareConsole();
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

  const std::string why = tarvik::HandOverTo("tarvik-window", utf8Argc, utf8Argv);
  tarvik::PrintText(stderr,
                    "tarvik: the window cannot start: %s\n"
                    "tarvik: --headless crawls without it (see --help)\n",
                    tarvik::GbkToUtf8(why).c_str());
  return tarvik::kExitBadArguments;
}
