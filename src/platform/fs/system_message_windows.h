// The system's own words for a Windows error code, for the messages of this
// folder's Windows back ends. Internal to this folder.
#pragma once

#include <windows.h>

#include <string>

#include "platform/encoding/encoding.h"

namespace tarvik {

// |code|'s message as GBK, without its trailing period; "error <code>" when
// the system has none.
inline std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string message(text, text + length);
  LocalFree(text);
  while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' ||
                              message.back() == u' ' || message.back() == u'.')) {
    message.pop_back();
  }
  if (message.empty()) return "error " + std::to_string(code);
  return Utf16ToGbk(message);
}

}  // namespace tarvik
