// The parts of file_system.h that differ on Windows: paths in UTF-16, "\"
// between their parts.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/fs/system_separator.h"

namespace tarvik {

// From UTF-16 made by the project's own codec: the C++ library's UTF-8
// conversion here loses characters outside the basic plane.
std::filesystem::path FsPath(std::string_view gbkPath) {
  std::u16string utf16 = Utf8ToUtf16(NativePath(gbkPath));
  return std::wstring(utf16.begin(), utf16.end());
}

std::string GbkFromFsPath(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  return Utf16ToGbk(std::u16string(wide.begin(), wide.end()));
}

const char kSystemSeparator = '\\';

std::FILE* OpenFile(std::string_view gbkPath, const char* mode) {
  if (gbkPath.empty() || gbkPath.find('\0') != std::string_view::npos) return nullptr;
  std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(FsPath(gbkPath).c_str(), wideMode.c_str());
}

std::string RunDirectory() {
  std::wstring exe(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    if (length == 0) return std::string();
    if (length < exe.size()) {
      exe.resize(length);
      break;
    }
    exe.resize(exe.size() * 2);
  }
  std::string folder = GbkFromFsPath(std::filesystem::path(exe).parent_path());
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

std::string UserDataDirectory() {
  const wchar_t* data = _wgetenv(L"APPDATA");
  if (data == nullptr || data[0] == L'\0') return std::string();
  std::string folder = GbkFromFsPath(std::filesystem::path(data));
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder + "\\tarvik";
}

}  // namespace tarvik
