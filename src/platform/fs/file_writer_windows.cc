// FileWriter on Windows: "<name>.part" held open exclusively while it is
// written, then moved over the final name with MoveFileExW while still held,
// so no other writer can slip in between.
#include <windows.h>

#include <string>

#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/fs/file_writer.h"
#include "platform/fs/system_message_windows.h"

namespace tarvik {
namespace {

// How long a name held open elsewhere is waited for: 2 s.
constexpr int kBusyNameAttempts = 400;
constexpr DWORD kBusyNameRetryMs = 5;

HANDLE AsHandle(intptr_t file) {
  return reinterpret_cast<HANDLE>(file);
}  // NOLINT(performance-no-int-to-ptr)

std::wstring Wide(const std::string& utf8) {
  std::u16string utf16 = Utf8ToUtf16(utf8);
  return std::wstring(utf16.begin(), utf16.end());
}

}  // namespace

FileWriter::FileWriter(std::string_view gbkPath) {
  if (gbkPath.empty() || gbkPath.find('\0') != std::string_view::npos ||
      !FsPath(gbkPath).has_filename()) {
    error_ = "no file name";
    return;
  }
  target_ = NativePath(gbkPath);
  temp_ = target_ + ".part";
  const std::wstring temp = Wide(temp_);
  // Writers of the same name take turns: the file is opened with no sharing
  // but deletion (which the move needs), so a second writer waits here. A
  // name another writer is just moving away is refused for a moment too; a
  // folder that refuses for longer is not writable.
  for (int denied = 0;;) {
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      file_ = reinterpret_cast<intptr_t>(file);
      return;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_ACCESS_DENIED && ++denied < kBusyNameAttempts) {
      Sleep(kBusyNameRetryMs);
      continue;
    }
    if (code != ERROR_SHARING_VIOLATION) break;
    Sleep(kBusyNameRetryMs);
  }
  temp_.clear();
  Fail("cannot create");
}

FileWriter::~FileWriter() {
  if (!committed_) Discard();
  if (file_ != -1) CloseHandle(AsHandle(file_));
}

bool FileWriter::Fail(const char* what) {
  const DWORD code = GetLastError();
  if (error_.empty()) {
    error_ = std::string(what) + " " + ShownPath(Utf8ToGbk(target_)) + ": " + SystemMessage(code);
  }
  Discard();
  return false;
}

void FileWriter::Discard() {
  if (temp_.empty() || file_ == -1) return;
  // Deleted through the handle this writer holds, never by name: the name
  // may already belong to the next writer.
  FILE_DISPOSITION_INFO dispose{};
  dispose.DeleteFile = TRUE;
  SetFileInformationByHandle(AsHandle(file_), FileDispositionInfo, &dispose, sizeof(dispose));
  temp_.clear();
}

bool FileWriter::WriteNow(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk =
        bytes.size() > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(AsHandle(file_), bytes.data(), chunk, &written, nullptr)) {
      return Fail("cannot write");
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool FileWriter::Commit() {
  if (!Ok() || committed_) return Ok() && committed_;
  if (!Flush()) return false;
  // The final name may still be held open for a moment by the writer that
  // moved its file there just before (or by a reader): Windows refuses to
  // replace it until that handle is closed.
  const std::wstring from = Wide(temp_), to = Wide(target_);
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      break;
    }
    const DWORD code = GetLastError();
    if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) ||
        attempt == kBusyNameAttempts) {
      return Fail("cannot rename into");
    }
    Sleep(kBusyNameRetryMs);
  }
  temp_.clear();
  committed_ = true;
  CloseHandle(AsHandle(file_));  // the name is free for the next writer at once
  file_ = -1;
  return true;
}

}  // namespace tarvik
