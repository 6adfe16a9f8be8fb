// tarvik: the main window, a headless crawl, a report, a rule check or the
// demo site. The window lives in tarvik-window, beside this program, which it
// hands over to; everything else runs here without loading any Qt library.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/command_line.h"
#include "app/run_without_window.h"

namespace {

// tarvik-window in this program's own folder.
std::string WindowProgramPath(const char* argv0) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = std::filesystem::absolute(argv0, error);
  return (self.parent_path() / "tarvik-window").string();
}

}  // namespace

int main(int argc, char** argv) {
  tarvik::AppOptions options;
  if (auto status = tarvik::ParseCommandLine(argc, argv, &options)) return *status;
  if (auto status = tarvik::RunWithoutWindow(options)) return *status;

  // The same process goes on as the window: same arguments, same process id.
  const std::string window = WindowProgramPath(argv[0]);
  ::execv(window.c_str(), argv);
  std::fprintf(stderr,
               "tarvik: the window cannot start: %s: %s\n"
               "tarvik: --headless crawls without it (see --help)\n",
               window.c_str(), std::strerror(errno));
  return tarvik::kExitBadArguments;
}
