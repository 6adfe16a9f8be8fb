// A fresh folder below the system's temporary folder for the life of the
// object, removed with everything in it afterwards; the same on Linux and
// Windows.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace tarvik::test {

class TempFolder {
 public:
  // Makes "<temp>/<prefix>-<random>"; path() is empty when that failed.
  explicit TempFolder(const std::string& prefix) {
    std::random_device seed;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      std::filesystem::path candidate = std::filesystem::temp_directory_path() /
                                        (prefix + "-" + std::to_string(seed() % 1000000000));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) path_ = candidate;
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tarvik::test
