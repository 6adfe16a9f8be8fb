#include "platform/fs/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/encoding/encoding.h"
#include "platform/fs/file_writer.h"
#include "support/temp_folder.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;

// "\xd5\x5c" is one GBK character whose second byte is a backslash.
const std::string kBackslashTrail = "\xd5\x5c";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(GbkToUtf8(GbkFromFsPath(entry.path().filename())));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh folder per test; |root_| (GBK) is an ASCII path inside it.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_ = folder_.path();
    root_ = GbkFromFsPath(sandbox_) + "\\root";
    ASSERT_EQ(MakeFolder(root_), 1);
  }

  fs::path Native(const std::string& gbk) { return FsPath(gbk); }

  test::TempFolder folder_{"tarvik-fs"};

  fs::path sandbox_;
  std::string root_;
};

TEST(NativePathTest, OnlySingleByteBackslashesSeparate) {
  EXPECT_EQ(NativePath("a\\b\\c.jpg"), "a/b/c.jpg");
  EXPECT_EQ(NativePath("/abs/x"), "/abs/x");
  EXPECT_EQ(NativePath("a\\" + kBackslashTrail + "\\x"), "a/\xe8\xaa\xa0/x");
  EXPECT_EQ(NativePath("\xc5\xc0\xb3\xe6\xcd\xbc\xc6\xac"), "爬虫图片");
  EXPECT_EQ(NativePath(""), "");
}

TEST(SafeFolderNameTest, MakesOneHarmlessName) {
  struct Case {
    std::string name, safe;
  };
  const Case cases[] = {
      {"Plain title 01", "Plain title 01"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"x\x01\x1f\x7fy", "x___y"},
      {"  spaced out. . ", "spaced out"},
      {"\xa1\xa1title\xa1\xa1", "\xa1\xa1title\xa1\xa1"},
      {kBackslashTrail + "x" + kBackslashTrail, kBackslashTrail + "x" + kBackslashTrail},
      {"\x81\x7c", "\x81\x7c"},  // '|' as a second byte belongs to its character
      {"ab\xd5", "ab_"},         // a lead byte cut off at the end
      {"\xd5/", "__"},           // '/' is never a second byte
      {"\xff\x80", "_\x80"},     // 0x80 is the euro sign
      {"X\xab\xbd", "X_"},       // a pair the code page cannot read would be "?" on disk
      {"..", "_"},
      {".", "_"},
      {"", "_"},
      {"   ", "_"},
      {"...", "_"},
      {"../x", ".._x"},
      {".hidden", ".hidden"},
      // A character GBK lacks (here an emoji) stays whole, not "_9_6".
      {Utf8ToGbk("a\xF0\x9F\x98\x80"
                 "b"),
       Utf8ToGbk("a\xF0\x9F\x98\x80"
                 "b")},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFolderName(c.name), c.safe) << '"' << c.name << '"';
}

TEST(SafeFolderNameTest, CutsAtACharacterWithin200Utf8Bytes) {
  std::string chinese;  // 150 characters, 300 GBK bytes, 450 UTF-8 bytes
  for (int i = 0; i < 150; ++i) chinese += "\xd6\xd0";
  std::string cut = SafeFolderName(chinese);
  EXPECT_EQ(cut, chinese.substr(0, 2 * 66));  // 66 x 3 = 198 bytes
  std::string ascii = SafeFolderName(std::string(300, 'a'));
  EXPECT_EQ(ascii, std::string(200, 'a'));
  // A cut that leaves a trailing dot or space drops it as well.
  std::string dotted = SafeFolderName(std::string(199, 'a') + " .bbb");
  EXPECT_EQ(dotted, std::string(199, 'a'));
  // Four-byte characters (4 UTF-8 bytes each) are cut whole: 49 fit in 198.
  std::string emoji;
  for (int i = 0; i < 60; ++i) emoji += Utf8ToGbk("\xF0\x9F\x98\x80");
  EXPECT_EQ(SafeFolderName("aa" + emoji), "aa" + emoji.substr(0, 4 * 49));
}

TEST_F(FileSystemTest, FoldersAndExistence) {
  const std::string a = root_ + "\\a";
  EXPECT_EQ(PathExists(a), 0);
  EXPECT_EQ(MakeFolder(a), 1);
  EXPECT_EQ(PathExists(a), 1);
  EXPECT_EQ(MakeFolder(a), 0) << "an existing folder is not made again";
  EXPECT_EQ(MakeFolder(root_ + "\\missing\\b"), 0) << "one level only";
  EXPECT_EQ(PathExists(root_ + "\\missing"), 0);
  EXPECT_EQ(EnsureFolder(root_ + "\\x\\y\\z"), 1);
  EXPECT_TRUE(fs::is_directory(Native(root_) / "x" / "y" / "z"));
  EXPECT_EQ(EnsureFolder(root_ + "\\x\\y\\z"), 1) << "already there";
  ASSERT_EQ(WriteWholeFile(a + "\\f", "1"), 1);
  EXPECT_EQ(PathExists(a + "\\f"), 1);
  EXPECT_EQ(EnsureFolder(a + "\\f\\g"), 0) << "a file is in the way";
  EXPECT_EQ(PathExists(""), 0);
  EXPECT_EQ(PathExists(a + std::string("\0x", 2)), 0);
}

TEST_F(FileSystemTest, BackslashTrailByteTitleStaysOneFolder) {
  const std::string title = "A" + kBackslashTrail + "B";
  const std::string folder = root_ + "\\cat\\" + SafeFolderName(title);
  ASSERT_EQ(EnsureFolder(folder), 1);
  ASSERT_EQ(WriteWholeFile(folder + "\\1.jpg", "jpeg"), 1);
  EXPECT_EQ(Names(Native(root_ + "\\cat")), std::vector<std::string>{GbkToUtf8(title)});
  EXPECT_EQ(ReadFile(Native(folder + "\\1.jpg")), "jpeg");
}

// Characters GBK lacks used to become "?", so "out-😀" and "out-ش" were one
// folder. Their four-byte sequences must survive NativePath and come back.
TEST_F(FileSystemTest, NamesWithCharactersGbkLacksStayDistinct) {
  std::vector<std::string> names = {"Bilder-Größe", "out-😀", "out-😁", "out-ش", "out-_"};
  std::sort(names.begin(), names.end());
  for (const auto& name : names) ASSERT_EQ(MakeFolder(root_ + "\\" + Utf8ToGbk(name)), 1) << name;
  EXPECT_EQ(Names(Native(root_)), names);
  // All of them in one path, as separate levels.
  std::string nested = root_;
  for (const auto& name : names) nested.append("\\").append(Utf8ToGbk(name));
  ASSERT_EQ(EnsureFolder(nested), 1);
  EXPECT_TRUE(fs::is_directory(Native(nested)));
  EXPECT_EQ(Names(Native(root_ + "\\" + Utf8ToGbk(names[0]))), std::vector<std::string>{names[1]});
}

TEST_F(FileSystemTest, HostileTitlesNeverLeaveTheRoot) {
  std::string longChinese;
  for (int i = 0; i < 150; ++i) longChinese += "\xd6\xd0";
  const std::string titles[] = {
      "../x",      "..",     ".",        "",          "a/b",       "\\",
      "..\\..\\y", "/etc",   "\x01\n\r", "C:\\z",     longChinese, std::string(300, 'q'),
      "\xd5/..",   ". . . ", "\x81\\..", "x\\..\\..",
  };
  const fs::path category = Native(root_) / "cat";
  for (const auto& title : titles) {
    const std::string folder = root_ + "\\cat\\" + SafeFolderName(title);
    ASSERT_EQ(EnsureFolder(folder), 1) << '"' << title << '"';
    ASSERT_EQ(WriteWholeFile(folder + "\\1.jpg", title), 1) << '"' << title << '"';
  }
  // Every title wrote its file one level below the category, and nothing
  // exists outside the root.
  EXPECT_EQ(Names(sandbox_), std::vector<std::string>{"root"});
  EXPECT_EQ(Names(Native(root_)), std::vector<std::string>{"cat"});
  for (const auto& entry : fs::recursive_directory_iterator(category)) {
    const fs::path relative = fs::relative(entry.path(), category);
    const auto depth = std::distance(relative.begin(), relative.end());
    if (entry.is_directory()) {
      EXPECT_EQ(depth, 1) << relative;
      EXPECT_LE(relative.string().size(), kMaxFolderNameUtf8Bytes) << relative;
    } else {
      EXPECT_EQ(depth, 2) << relative;
      EXPECT_EQ(relative.filename(), "1.jpg");
    }
  }
}

TEST_F(FileSystemTest, WriteWholeFileReplacesAndLeavesNoTemporaryFile) {
  const std::string file = root_ + "\\1.jpg";
  const fs::path native = Native(file);
  ASSERT_EQ(WriteWholeFile(file, "a longer first version"), 1);
  ASSERT_EQ(WriteWholeFile(file, "short"), 1);
  EXPECT_EQ(ReadFile(native), "short");
  ASSERT_EQ(WriteWholeFile(file, ""), 1);
  EXPECT_EQ(fs::file_size(native), 0u);
  EXPECT_EQ(Names(Native(root_)), std::vector<std::string>{"1.jpg"});

  // A temporary file left by a crash is taken over, not appended to.
  std::ofstream(Native(file + ".part")) << "partial bytes left by a crash, longer";
  ASSERT_EQ(WriteWholeFile(root_ + "\\2.jpg", "x"), 1);
  std::ofstream(Native(root_ + "\\2.jpg.part")) << "leftover";
  ASSERT_EQ(WriteWholeFile(root_ + "\\2.jpg", "new"), 1);
  EXPECT_EQ(ReadFile(Native(root_ + "\\2.jpg")), "new");
  ASSERT_EQ(WriteWholeFile(file, "whole"), 1);
  EXPECT_EQ(ReadFile(native), "whole");
  EXPECT_EQ(Names(Native(root_)), (std::vector<std::string>{"1.jpg", "2.jpg"}));

  EXPECT_EQ(WriteWholeFile(root_ + "\\missing\\1.jpg", "x"), 0);
  EXPECT_EQ(WriteWholeFile(root_, "x"), 0) << "the final name is a folder";
  EXPECT_EQ(Names(Native(root_)), (std::vector<std::string>{"1.jpg", "2.jpg"}));
}

TEST_F(FileSystemTest, ConcurrentWritersOfOneNameLeaveOneWholeVersion) {
  const std::string file = root_ + "\\1.jpg";
  std::vector<std::string> versions;
  for (char c = 'a'; c < 'a' + 8; ++c) versions.push_back(std::string(512 * 1024, c));
  std::vector<std::thread> writers;
  std::vector<int32_t> results(versions.size(), 1);
  for (size_t i = 0; i < versions.size(); ++i) {
    writers.emplace_back([&, i] {
      for (int round = 0; round < 5; ++round) results[i] &= WriteWholeFile(file, versions[i]);
    });
  }
  for (auto& writer : writers) writer.join();
  for (int32_t result : results) EXPECT_EQ(result, 1);
  const std::string content = ReadFile(Native(file));
  EXPECT_NE(std::find(versions.begin(), versions.end(), content), versions.end());
  EXPECT_EQ(Names(Native(root_)), std::vector<std::string>{"1.jpg"});
}

// A picture arrives in pieces: nothing is under its name until Commit, and a
// writer dropped before it (an abort, a failed transfer) leaves nothing.
TEST_F(FileSystemTest, FileWriterShowsOnlyWholeCommittedFiles) {
  const std::string file = root_ + "\\1.jpg";
  {
    FileWriter writer(file);
    ASSERT_TRUE(writer.Ok()) << writer.Error();
    EXPECT_TRUE(writer.Write("first "));
    EXPECT_TRUE(writer.Write("second"));
    EXPECT_EQ(PathExists(file), 0);
  }
  EXPECT_TRUE(Names(Native(root_)).empty()) << "an uncommitted writer leaves nothing";
  {
    FileWriter writer(file);
    EXPECT_TRUE(writer.Write("first ") && writer.Write("second") && writer.Commit());
  }
  EXPECT_EQ(ReadFile(Native(file)), "first second");
  EXPECT_EQ(Names(Native(root_)), std::vector<std::string>{"1.jpg"});

  // Pieces large and small, as fast and slow links hand them over, some
  // gathered and some written at once: the file holds them in their order.
  {
    std::string expected;
    FileWriter writer(file);
    for (size_t size : {size_t{20'000}, size_t{3}, size_t{40'000}, size_t{300'000}, size_t{5},
                        size_t{16'384}, size_t{100}}) {
      std::string piece(size, static_cast<char>('a' + expected.size() % 26));
      expected += piece;
      ASSERT_TRUE(writer.Write(piece));
    }
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadFile(Native(file)), expected);
  }

  FileWriter missing(root_ + "\\missing\\1.jpg");
  EXPECT_FALSE(missing.Ok());
  EXPECT_FALSE(missing.Write("x"));
  EXPECT_FALSE(missing.Commit());
  // The path as the system shows it, then the system's reason.
  const std::string shown = ShownPath("missing\\1.jpg") + ": ";
  EXPECT_NE(missing.Error().find(shown), std::string::npos) << missing.Error();
  EXPECT_GT(missing.Error().size(), missing.Error().find(shown) + shown.size()) << missing.Error();
}

TEST(RunDirectoryTest, IsTheFolderOfThisProgram) {
  const std::string folder = RunDirectory();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '/');
  EXPECT_EQ(
      PathExists(folder + "\\file_system_test") + PathExists(folder + "\\file_system_test.exe"), 1);
}

}  // namespace
}  // namespace tarvik
