// What needs Linux's limits: a file-size limit standing in for a full disk.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/fs/file_system.h"
#include "support/temp_folder.h"

namespace tarvik {
namespace {

TEST(FileSystemPosixTest, FullDiskKeepsTheOldFileAndNoPartialOne) {
  test::TempFolder folder("tarvik-fs");
  const std::string root = GbkFromFsPath(folder.path());
  const std::string file = root + "\\1.jpg";
  ASSERT_EQ(WriteWholeFile(file, "old picture"), 1);
  // A file-size limit makes writes fail the way a full disk does.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int32_t result = WriteWholeFile(file, std::string(1 << 20, 'n'));
  const int32_t fresh = WriteWholeFile(root + "\\2.jpg", std::string(1 << 20, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(fresh, 0);
  std::ifstream in(FsPath(file), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old picture");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
}  // namespace tarvik
