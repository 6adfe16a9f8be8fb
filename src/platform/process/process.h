// The edges of the running program that differ between systems: its
// arguments, its console, and handing over to the window program beside it.
// Call from the main thread, at start.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

// The program's arguments in UTF-8, argv[0] first. On Linux they are |argv|
// as given (a name that is not UTF-8 stays as it is, for the caller to
// refuse); on Windows they come from the UTF-16 command line, so every
// character of a path survives.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// ProgramArguments with the argc and argv that C-style parsers take; the
// pointers stay valid while the object lives.
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, char** argv);
  Utf8Arguments(const Utf8Arguments&) = delete;
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;

  int Count() const { return static_cast<int>(arguments_.size()); }
  // argv[0] first, a null pointer after the last.
  char** Values() { return pointers_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;
};

// Makes a console show the program's UTF-8 output as the characters it
// means. Nothing on Linux, whose terminals take UTF-8.
void PrepareConsole();

// True when |stream| (stdout or stderr) is a terminal or console window, not
// a file or pipe.
bool IsTerminal(std::FILE* stream);

// Writes |utf8| to |stream| (stdout or stderr). A Windows console gets it as
// UTF-16, so every character shows whatever the console's code page; a
// terminal, file or pipe gets the bytes as they are. What was written to
// |stream| before comes out first. Main thread, or one thread at a time.
void WriteText(std::FILE* stream, std::string_view utf8);

// Hands what WriteText (and PrintText) would write to |stream| to |sink|
// instead, until called again with an empty sink: for a program with no
// console to write to (the window program on Windows), which shows its
// messages itself. Main thread.
void CaptureText(std::FILE* stream, std::function<void(std::string_view)> sink);

// printf into WriteText: how the program writes its messages and results.
#ifndef _WIN32
__attribute__((format(printf, 2, 3)))
#endif
void PrintText(std::FILE* stream, const char* format, ...);

// Ends the program with |status|, stdout and stderr flushed. Call when every
// file and ledger is closed. On Windows static destructors are skipped:
// MinGW's thread library can deadlock in them once threads that had
// thread-local objects have ended.
[[noreturn]] void ExitProgram(int status);

// Replaces this process by the program |name| in this program's folder,
// with the same arguments. Returns only when it could not, with the reason
// (GBK).
std::string HandOverTo(const char* name, int argc, char** argv);

}  // namespace tarvik
