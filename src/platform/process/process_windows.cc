// The program's edges on Windows.
#include <io.h>
#include <stdlib.h>
#include <windows.h>

#include <shellapi.h>

#include "platform/encoding/encoding.h"
#include "platform/process/process.h"

namespace tarvik {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    std::u16string utf16(wide[i], wide[i] + wcslen(wide[i]));
    arguments.push_back(Utf16ToUtf8(utf16));
  }
  LocalFree(wide);
  return arguments;
}

void PrepareConsole() {
  // The console shows the UTF-8 the program writes; a file or pipe receives
  // it as it is. Whole lines reach the console at once, so no character is
  // cut between two writes.
  SetConsoleOutputCP(CP_UTF8);
  if (IsTerminal(stdout)) std::setvbuf(stdout, nullptr, _IOLBF, 4096);
  if (IsTerminal(stderr)) std::setvbuf(stderr, nullptr, _IOLBF, 4096);
}

bool IsTerminal(std::FILE* stream) {
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
}

void ExitProgram(int status) {
  std::fflush(nullptr);
  _exit(status);
}

std::string HandOverTo(const char* name, int argc, char** argv) {
  static_cast<void>(argc);
  static_cast<void>(argv);
  return std::string(name) + " is not part of the Windows build yet";
}

}  // namespace tarvik
