// Tests write their paths in UTF-8. These turn such text into the system's
// paths and back through the program's own codec: MinGW's library converts
// narrow strings through the ANSI code page, which loses every Chinese
// character.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"

namespace tarvik::test {

// |utf8| (parts joined with "/" or the system's separator) as a path.
inline std::filesystem::path U8Path(std::string_view utf8) { return FsPath(Utf8ToGbk(utf8)); }

// |path| as UTF-8 with "/" between its parts.
inline std::string U8Text(const std::filesystem::path& path) {
  std::string text = GbkToUtf8(GbkFromFsPath(path));
  if constexpr (std::filesystem::path::preferred_separator != '/') {
    std::replace(text.begin(), text.end(), '\\', '/');
  }
  return text;
}

}  // namespace tarvik::test
