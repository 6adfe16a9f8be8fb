// FolderLock on Linux: flock on the lock file.
#include "platform/fs/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fs/file_system.h"

namespace tarvik {

FolderLock::~FolderLock() { Release(); }

FolderLock::Result FolderLock::TryLock(std::string_view gbkPath) {
  Release();
  error_.clear();
  std::string path = NativePath(gbkPath);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error_ = std::strerror(errno);
    return Result::kFailed;
  }
  // flock belongs to the open file description, so a second object in this
  // process is refused just like another process.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int failure = errno;
    close(fd);
    if (failure == EWOULDBLOCK) return Result::kHeldElsewhere;
    error_ = std::strerror(failure);
    return Result::kFailed;
  }
  file_ = fd;
  return Result::kLocked;
}

void FolderLock::Release() {
  if (file_ == -1) return;
  close(static_cast<int>(file_));  // closing the only descriptor drops the lock
  file_ = -1;
}

}  // namespace tarvik
