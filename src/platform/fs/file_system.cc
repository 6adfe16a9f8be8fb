#include "platform/fs/file_system.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/encoding/encoding.h"
#include "platform/encoding/gbk_codec.h"
#include "platform/fs/file_writer.h"
#include "platform/fs/system_separator.h"
#include "text/gbk_char.h"

namespace tarvik {
namespace fs = std::filesystem;

namespace {

// |gbkPath| with |separator| in place of every single-byte "/" or "\\" (a
// 0x5C that ends a double-byte character stays part of it).
std::string WithSeparator(std::string_view gbkPath, char separator) {
  std::string separated(gbkPath);
  for (size_t i = 0; i < separated.size();) {
    size_t n = GbkCharLength(separated, i);
    if (n == 1 && (separated[i] == '\\' || separated[i] == '/')) separated[i] = separator;
    i += n;
  }
  return separated;
}

// The native path of |gbkPath|, or false when it cannot name anything.
bool ToNative(std::string_view gbkPath, fs::path* out) {
  if (gbkPath.empty() || gbkPath.find('\0') != std::string_view::npos) return false;
  *out = FsPath(gbkPath);
  return true;
}

}  // namespace

// The codec's tables, not iconv: every picture's path passes here twice.
std::string NativePath(std::string_view gbkPath) {
  return GbkCodec::Instance().ToUtf8(WithSeparator(gbkPath, '/'));
}

std::string ShownPath(std::string_view gbkPath) { return WithSeparator(gbkPath, kSystemSeparator); }

int32_t PathExists(std::string_view gbkPath) {
  fs::path path;
  std::error_code error;
  return ToNative(gbkPath, &path) && fs::exists(fs::status(path, error)) ? 1 : 0;
}

int32_t MakeFolder(std::string_view gbkPath) {
  fs::path path;
  std::error_code error;
  // create_directory reports an existing folder as "not created", no error.
  return ToNative(gbkPath, &path) && fs::create_directory(path, error) && !error ? 1 : 0;
}

int32_t WriteWholeFile(std::string_view gbkPath, std::string_view bytes) {
  FileWriter writer(gbkPath);
  return writer.Write(bytes) && writer.Commit() ? 1 : 0;
}

int32_t EnsureFolder(std::string_view gbkPath) {
  return EnsureFolderOrWhyNot(gbkPath).empty() ? 1 : 0;
}

std::string EnsureFolderOrWhyNot(std::string_view gbkPath) {
  fs::path path;
  if (!ToNative(gbkPath, &path)) return "not a usable path";
  std::error_code made;
  fs::create_directories(path, made);
  std::error_code ignored;
  if (fs::is_directory(path, ignored)) return {};
  // A file where a folder should be, here or above.
  for (fs::path level = path; !level.empty() && level != level.parent_path();
       level = level.parent_path()) {
    if (fs::exists(level, ignored) && !fs::is_directory(level, ignored)) {
      return "a file is in the way: " + ShownPath(GbkFromFsPath(level));
    }
  }
  return made ? Utf8ToGbk(made.message()) : "it could not be made";
}

bool ReadFileInPieces(std::string_view gbkPath,
                      const std::function<void(std::string_view)>& piece) {
  fs::path path;
  if (!ToNative(gbkPath, &path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string buffer(size_t{64} * 1024, '\0');
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    std::streamsize got = in.gcount();
    if (got > 0) piece(std::string_view(buffer.data(), static_cast<size_t>(got)));
  }
  return in.eof() && !in.bad();
}

int32_t RenamePath(std::string_view fromGbk, std::string_view toGbk) {
  fs::path from;
  fs::path to;
  std::error_code error;
  if (!ToNative(fromGbk, &from) || !ToNative(toGbk, &to)) return 0;
  fs::rename(from, to, error);
  return error ? 0 : 1;
}

namespace {

// Whether a file can be made in |gbkFolder| (and is removed again).
bool CanWriteIn(const std::string& gbkFolder) {
  const std::string probe = gbkFolder + std::string(1, kSystemSeparator) + ".tarvik-write-test";
  std::FILE* file = OpenFile(probe, "wb");
  if (file == nullptr) return false;
  std::fclose(file);
  std::error_code ignored;
  std::filesystem::remove(FsPath(probe), ignored);
  return true;
}

// Whether |gbkFolder| is a "bin" folder, where an install puts programs.
bool IsInstallFolder(const std::string& gbkFolder) {
  const size_t cut = gbkFolder.find_last_of(kSystemSeparator);
  return gbkFolder.compare(cut == std::string::npos ? 0 : cut + 1, std::string::npos, "bin") == 0;
}

}  // namespace

std::string DataDirectory() {
  static const std::string folder = [] {
    std::string run = RunDirectory();
    // An installed program is shared by every user (root among them, who
    // could write beside it): each keeps their data in their own folder.
    if (!run.empty() && !IsInstallFolder(run) && CanWriteIn(run)) return run;
    std::string user = UserDataDirectory();
    if (!user.empty() && EnsureFolder(user) == 1) return user;
    return run;
  }();
  return folder;
}

}  // namespace tarvik
