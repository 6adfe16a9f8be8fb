// FileWriter on Linux: an unnamed file (O_TMPFILE) linked under its name.
#include "platform/fs/file_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;

// Opens |temp| and takes its exclusive lock. Another writer of the same name
// may rename the file away while this one waits for the lock; the lock then
// belongs to the renamed file, so try again until the locked file is still
// the one under |temp|. -1 on failure.
int OpenLockedTemp(const std::string& temp) {
  for (;;) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return -1;
    int locked = -1;
    while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    struct stat held {};
    struct stat named {};
    if (locked != 0 || ::fstat(fd, &held) != 0) {
      int saved = errno;
      ::close(fd);
      errno = saved;
      return -1;
    }
    if (::stat(temp.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
      return fd;
    }
    ::close(fd);
  }
}

// Gives the unnamed file |fd| the name |name|; -1 with errno on failure.
// Linking the descriptor itself spares a walk through /proc for every
// picture. Kernels that allow that only to privileged callers refuse it;
// once the /proc way has worked where the direct one was refused, every
// later link takes it at once.
int LinkUnnamed(int fd, const char* name) {
  static std::atomic<bool> direct{true};
  if (direct.load(std::memory_order_relaxed)) {
    if (::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM) return -1;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) != 0) return -1;
  direct.store(false, std::memory_order_relaxed);
  return 0;
}

}  // namespace

FileWriter::FileWriter(std::string_view gbkPath) {
  if (gbkPath.empty() || gbkPath.find('\0') != std::string_view::npos) {
    error_ = "no file name";
    return;
  }
  fs::path path(NativePath(gbkPath));
  if (!path.has_filename()) {
    error_ = "no file name";
    return;
  }
  target_ = path.string();
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  file_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (file_ >= 0) return;
  // EISDIR and EOPNOTSUPP say the file system has no unnamed files; anything
  // else (a missing or unwritable folder) fails the same way below.
  temp_ = target_ + ".part";
  file_ = OpenLockedTemp(temp_);
  if (file_ < 0) {
    temp_.clear();
    Fail("cannot create");
    return;
  }
  // Only a leftover temporary file is truncated: truncating a fresh, empty
  // file makes the file system start writing it back at close.
  struct stat status {};
  if (::fstat(static_cast<int>(file_), &status) != 0 ||
      (status.st_size != 0 && ::ftruncate(static_cast<int>(file_), 0) != 0)) {
    Fail("cannot reuse");
  }
}

FileWriter::~FileWriter() {
  if (!committed_) Discard();
  if (file_ >= 0) ::close(static_cast<int>(file_));
}

bool FileWriter::Fail(const char* what) {
  const int code = errno;  // before anything else can change it
  // Error() is system text (GBK) like every message; the path is native.
  if (error_.empty()) {
    error_ = std::string(what) + " " + Utf8ToGbk(target_) + ": " + std::strerror(code);
  }
  Discard();
  return false;
}

void FileWriter::Discard() {
  // An unnamed file vanishes with its descriptor; a named one must go.
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool FileWriter::WriteNow(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(static_cast<int>(file_), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("cannot write");
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool FileWriter::Commit() {
  if (!Ok() || committed_) return Ok() && committed_;
  if (!Flush()) return false;
  if (!temp_.empty()) {
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail("cannot rename into");
    temp_.clear();
    committed_ = true;
    return true;
  }
  if (LinkUnnamed(static_cast<int>(file_), target_.c_str()) == 0) {
    committed_ = true;
    return true;
  }
  if (errno != EEXIST) return Fail("cannot link");
  // Replacing a file takes a rename, from a name of this writer's own.
  static std::atomic<uint64_t> serial{0};
  std::string temp = target_ + "." + std::to_string(::getpid()) + "-" +
                     std::to_string(serial.fetch_add(1)) + ".part";
  if (LinkUnnamed(static_cast<int>(file_), temp.c_str()) != 0) {
    return Fail("cannot link");
  }
  temp_ = std::move(temp);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail("cannot rename into");
  temp_.clear();
  committed_ = true;
  // A "<name>.part" can only be a leftover of a crash on a file system
  // without unnamed files: it is of no use any more.
  ::unlink((target_ + ".part").c_str());
  return true;
}

}  // namespace tarvik
