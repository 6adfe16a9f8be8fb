// The program's edges on Windows.
#include <io.h>
#include <stdlib.h>
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/encoding/encoding.h"
#include "platform/process/process.h"
#include "platform/process/text_capture.h"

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
  if (Captured(stream, utf8)) return;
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

namespace {

// What follows the program's own name in |commandLine|, as Windows splits
// it: a quoted name ends at the next quote, another at the first blank.
std::wstring_view ArgumentsOf(std::wstring_view commandLine) {
  size_t end = 0;
  if (!commandLine.empty() && commandLine[0] == L'"') {
    end = commandLine.find(L'"', 1);
    end = end == std::wstring_view::npos ? commandLine.size() : end + 1;
  } else {
    end = commandLine.find_first_of(L" \t");
    if (end == std::wstring_view::npos) end = commandLine.size();
  }
  return commandLine.substr(end);
}

}  // namespace

std::string HandOverTo(const char* name, int argc, char** argv) {
  static_cast<void>(argc);
  static_cast<void>(argv);
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  const size_t slash = self.find_last_of(L"\\/");
  std::wstring program = self.substr(0, slash == std::wstring::npos ? 0 : slash + 1);
  for (const char* c = name; *c != '\0'; ++c) program += static_cast<wchar_t>(*c);
  program += L".exe";
  // The same arguments, exactly as this program was given them.
  std::wstring commandLine = L"\"" + program + L"\"";
  commandLine += ArgumentsOf(GetCommandLineW());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started)) {
    const DWORD error = GetLastError();
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string why(text, text + length);
    LocalFree(text);
    while (!why.empty() && (why.back() == u'\n' || why.back() == u'\r' || why.back() == u'.')) {
      why.pop_back();
    }
    return Utf16ToGbk(std::u16string(program.begin(), program.end())) + ": " + Utf16ToGbk(why);
  }
  // The window runs on its own; this console program is done.
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  ExitProgram(0);
}

}  // namespace tarvik
