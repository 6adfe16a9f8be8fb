// The parts of file_system.h that differ on Linux.
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/fs/system_separator.h"

namespace tarvik {

std::filesystem::path FsPath(std::string_view gbkPath) { return NativePath(gbkPath); }

std::string GbkFromFsPath(const std::filesystem::path& path) { return Utf8ToGbk(path.native()); }

const char kSystemSeparator = '/';

std::FILE* OpenFile(std::string_view gbkPath, const char* mode) {
  if (gbkPath.empty() || gbkPath.find('\0') != std::string_view::npos) return nullptr;
  return std::fopen(NativePath(gbkPath).c_str(), mode);
}

std::string RunDirectory() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::string();
  std::string folder = GbkFromFsPath(exe.parent_path());
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace tarvik
