// The ledger tests' sandbox: a fresh folder per test, the picture root a
// Chinese-named folder inside it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ledger/ledger.h"
#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "support/temp_folder.h"

namespace tarvik {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LedgerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_ = folder_.path();
    root_ = GbkFromFsPath(sandbox_) + "\\" + Utf8ToGbk("爬虫图片");
  }

  test::TempFolder folder_{"tarvik-ledger"};

  fs::path DbFile() const { return sandbox_ / fs::path(u8"爬虫图片") / Ledger::kFileName; }

  fs::path sandbox_;
  std::string root_;
};

}  // namespace tarvik
