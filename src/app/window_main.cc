// tarvik-window: the main window. tarvik hands over to it with its own
// arguments; started directly it runs every other mode as tarvik does.
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/run_without_window.h"
#include "app/window_run.h"
#include "platform/process/process.h"

int main(int argc, char** argv) {
  // The arguments in UTF-8 on every system (Windows hands them over in
  // UTF-16).
  std::vector<std::string> arguments = tarvik::ProgramArguments(argc, argv);
  std::vector<char*> utf8Argv;
  utf8Argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) utf8Argv.push_back(argument.data());
  utf8Argv.push_back(nullptr);
  const int utf8Argc = static_cast<int>(arguments.size());

  tarvik::AppOptions options;
  if (auto status = tarvik::ParseCommandLine(utf8Argc, utf8Argv.data(), &options)) {
    tarvik::ExitProgram(*status);
  }
  if (auto status = tarvik::RunWithoutWindow(options)) tarvik::ExitProgram(*status);
  tarvik::PrepareForTransfers();
  int status = tarvik::RunWindow(utf8Argc, utf8Argv.data(), options);
  tarvik::EndTransfers();
  tarvik::ExitProgram(status);
}
