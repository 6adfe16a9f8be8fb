// FolderLock: one process at a time in a folder. Two crawls writing into the
// same picture folder would fight over every file and its ledger, so the
// second is refused instead.
//
// The lock is a lock file held open with an exclusive lock (flock on Linux,
// LockFileEx on Windows); the system releases it when the holder ends in any way (kill -9
// included), so a crash never leaves the folder locked. One thread at a time per object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik {

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  enum class Result { kLocked, kHeldElsewhere, kFailed };

  // Takes the lock file |gbkPath| (created when missing) without waiting.
  // kLocked: this object holds it until Release or destruction. kHeldElsewhere:
  // another object or process holds it. kFailed: the file cannot be opened;
  // Error() says why.
  Result TryLock(std::string_view gbkPath);

  // Lets go of the lock; nothing when none is held.
  void Release();

  bool Held() const { return file_ != -1; }
  const std::string& Error() const { return error_; }

 private:
  intptr_t file_ = -1;  // the system's descriptor or handle; -1 for none
  std::string error_;
};

}  // namespace tarvik
