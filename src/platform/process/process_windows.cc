// The program's edges on Windows.
#include <io.h>
#include <stdlib.h>
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>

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
  // WriteText gives a console UTF-16; this is for what reaches a console
  // through the C library all the same (a library's own message).
  SetConsoleOutputCP(CP_UTF8);
}

bool IsTerminal(std::FILE* stream) {
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
}

void WriteText(std::FILE* stream, std::string_view utf8) {
  if (!IsTerminal(stream)) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    return;
  }
  // Bytes the C library still holds for the console go before these.
  std::fflush(stream);
  // A console takes UTF-16 whatever its code page: UTF-8 bytes would be read
  // in the console's code page and show as other characters.
  const std::u16string wide = Utf8ToUtf16(utf8);
  auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  const char16_t* next = wide.data();
  size_t left = wide.size();
  while (left > 0) {
    // A console takes a bounded amount per call.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(left, 8192));
    DWORD written = 0;
    if (!WriteConsoleW(console, next, chunk, &written, nullptr) || written == 0) return;
    next += written;
    left -= written;
  }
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
