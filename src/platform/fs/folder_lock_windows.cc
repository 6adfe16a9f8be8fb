// FolderLock on Windows: LockFileEx on the lock file, which the system
// releases when the handle closes or the process ends.
#include <windows.h>

#include <string>

#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/fs/folder_lock.h"
#include "platform/fs/system_message_windows.h"

namespace tarvik {

FolderLock::~FolderLock() { Release(); }

FolderLock::Result FolderLock::TryLock(std::string_view gbkPath) {
  Release();
  error_.clear();
  HANDLE file = CreateFileW(FsPath(gbkPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error_ = SystemMessage(GetLastError());
    return Result::kFailed;
  }
  // A lock belongs to its handle, so a second object in this process is
  // refused just like another process.
  OVERLAPPED whole{};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                  &whole)) {
    DWORD failure = GetLastError();
    CloseHandle(file);
    if (failure == ERROR_LOCK_VIOLATION || failure == ERROR_IO_PENDING) {
      return Result::kHeldElsewhere;
    }
    error_ = SystemMessage(failure);
    return Result::kFailed;
  }
  file_ = reinterpret_cast<intptr_t>(file);
  return Result::kLocked;
}

void FolderLock::Release() {
  if (file_ == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(file_));  // NOLINT(performance-no-int-to-ptr)
  file_ = -1;
}

}  // namespace tarvik
