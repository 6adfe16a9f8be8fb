#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/fs/file_system.h"

namespace tarvik {
namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataDirectoryPosixTest, UserFolderFollowsTheDesktopsConvention) {
  struct Case {
    const char* dataHome;
    const char* home;
    std::string expected;
  } cases[] = {
      {"/x/data/", "/home/u", "/x/data/tarvik"},
      {nullptr, "/home/u", "/home/u/.local/share/tarvik"},
      {"relative", "/home/u", "/home/u/.local/share/tarvik"},  // only absolute ones count
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(UserDataDirectory(), c.expected) << (c.dataHome ? c.dataHome : "(unset)");
  }
}

TEST(DataDirectoryPosixTest, AProgramFolderItMayWriteInIsItsDataFolder) {
  // The test program lives in its build tree, which it may write in.
  EXPECT_EQ(DataDirectory(), RunDirectory());
}

}  // namespace
}  // namespace tarvik
