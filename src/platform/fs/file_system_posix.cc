// The parts of file_system.h that differ on Linux.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/fs/system_separator.h"

namespace tarvik {

// A native path here is plain bytes, so the UTF-8 text goes in without a further conversion.
std::filesystem::path FsPath(std::string_view gbkPath) { return NativePath(gbkPath); }

std::string GbkFromFsPath(const std::filesystem::path& path) { return Utf8ToGbk(path.native()); }

const char kSystemSeparator = '/';

std::FILE* OpenFile(std::string_view gbkPath, const char* mode) {
  // c_str() would end at an embedded NUL, and fopen would then open a shorter, different path.
  if (gbkPath.empty() || gbkPath.find('\0') != std::string_view::npos) return nullptr;
  return std::fopen(NativePath(gbkPath).c_str(), mode);
}

std::string RunDirectory() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::string();
  // For "/opt/x/bin/prog" this is "/opt/x/bin"; a program directly in the root gives "/", which
  // the loop below empties.
  std::string folder = GbkFromFsPath(exe.parent_path());
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string UserDataDirectory() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string folder;
  // An unset, empty or relative value falls through to HOME, so the result never depends on the
  // working directory.
  if (data != nullptr && data[0] == '/') {
    folder = data;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    folder = std::string(home) + "/.local/share";
  } else {
    return std::string();
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return Utf8ToGbk(folder) + "/tarvik";
}

}  // namespace tarvik
