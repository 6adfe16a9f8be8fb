// What the program's text output does the same on every system: formatting.
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "platform/process/process.h"
#include "platform/process/text_capture.h"

namespace tarvik {
namespace {

// Set and used on the main thread only.
std::FILE* capturedStream = nullptr;
std::function<void(std::string_view)> captureSink;

}  // namespace

void CaptureText(std::FILE* stream, std::function<void(std::string_view)> sink) {
  capturedStream = sink ? stream : nullptr;
  captureSink = std::move(sink);
}

bool Captured(std::FILE* stream, std::string_view utf8) {
  if (stream != capturedStream || !captureSink) return false;
  captureSink(utf8);
  return true;
}

void PrintText(std::FILE* stream, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  if (length > 0) {
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    text.pop_back();
    WriteText(stream, text);
  }
  va_end(again);
}

}  // namespace tarvik
