// The program's edges on Linux.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/encoding/encoding.h"
#include "platform/process/process.h"
#include "platform/process/text_capture.h"

namespace tarvik {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void PrepareConsole() {}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

void WriteText(std::FILE* stream, std::string_view utf8) {
  // Text the sink has taken must not reach the stream as well.
  if (Captured(stream, utf8)) return;
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

// std::exit runs static destructors and flushes the C streams before the process ends.
void ExitProgram(int status) { std::exit(status); }

std::string HandOverTo(const char* name, int argc, char** argv) {
  static_cast<void>(argc);
  std::error_code error;
  // The link names the running binary whatever the working directory, so /opt/a/one with the name
  // two gives /opt/a/two.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = std::filesystem::absolute(argv[0], error);
  const std::string program = (self.parent_path() / name).string();
  // The same process goes on as the other program: same arguments, same id.
  ::execv(program.c_str(), argv);
  // Reached only when execv fails, since on success it does not return; the caller gets the reason
  // as GBK.
  return Utf8ToGbk(program + ": " + std::strerror(errno));
}

}  // namespace tarvik
