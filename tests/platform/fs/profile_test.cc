/*
 * Reads and writes single keys in INI-style files on disk and checks both the values and the exact
 * bytes left behind. The fixture owns a temporary folder and one path inside it; a test lays down
 * bytes with Put, calls the profile functions, then compares the value read back or the whole
 * file. That path names no file until a test puts or writes one, which lets creation be tested
 * too. A read reports a missing key through the caller's default, while a write answers 1 for done
 * and 0 for refused.
 */
#include "platform/fs/profile.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tarvik {
namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = folder_.path().string();
    path_ = dir_ + "/a.ini";
  }

  test::TempFolder folder_{"profile_test"};

  // Binary mode keeps \r\n and NUL bytes as given. The temporary stream closes at the end of the
  // statement, so the bytes are in the file before the next call opens it.
  void Put(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The default differs from the values stored here, so a missing key can be told from a key
  // stored with an empty value.
  std::string Read(const char* section, const char* key) {
    return ReadProfileString(section, key, "<none>", path_);
  }

  std::string dir_;
  std::string path_;
};

TEST_F(ProfileTest, NamesIgnoreCaseAndTheFirstMatchWins) {
  Put("top=0\r\n[Other]\r\nkey=other\r\n[MAIN]\r\n Key = first\r\nkey=second\r\n"
      "[main]\r\nkey=third\r\n");
  EXPECT_EQ(Read("main", "KEY"), " first");  // the value is kept as written
  EXPECT_EQ(Read("other", "key"), "other");
  EXPECT_EQ(Read("main", "missing"), "<none>");
  EXPECT_EQ(Read("nothing", "key"), "<none>");
  EXPECT_EQ(ReadProfileString("main", "key", "d", dir_ + "/missing.ini"), "d");
  EXPECT_EQ(ReadProfileString("main", "key", "d", dir_), "d");  // a folder
}

TEST_F(ProfileTest, ValuesAreCutToTheBufferAndAtNul) {
  Put("[s]\nlong=" + std::string(20000, 'x') + "\nnul=ab" + std::string(1, '\0') + "cd\n");
  EXPECT_EQ(Read("s", "long"), std::string(kProfileBufferSize - 1, 'x'));
  EXPECT_EQ(Read("s", "nul"), "ab");
}

TEST_F(ProfileTest, WritingUpdatesInPlaceAndKeepsEverythingElse) {
  // The last line has no line end, so adding [fresh] must first close it, or the header would
  // become part of y's value. The new key of [Main] goes before the blank line, not after it.
  Put("; comment\r\n[Other]\r\nx=1\r\n\r\n[Main]\r\nkey=old\r\nkeep=yes\r\n\r\n[Tail]\r\ny=2");
  ASSERT_EQ(WriteProfileString("main", "KEY", "new", path_), 1);
  ASSERT_EQ(WriteProfileString("main", "added", "\xd6\xd0", path_), 1);
  ASSERT_EQ(WriteProfileString("fresh", "k", "", path_), 1);
  EXPECT_EQ(Contents(),
            "; comment\r\n[Other]\r\nx=1\r\n\r\n[Main]\r\nKEY=new\r\nkeep=yes\r\nadded=\xd6\xd0\r\n"
            "\r\n[Tail]\r\ny=2\n[fresh]\r\nk=\r\n");
  EXPECT_EQ(Read("fresh", "k"), "");
  EXPECT_EQ(Read("tail", "y"), "2");
}

TEST_F(ProfileTest, WritingCreatesTheFileButNotItsFolder) {
  ASSERT_EQ(WriteProfileString("s", "k", "v", path_), 1);
  EXPECT_EQ(Contents(), "[s]\r\nk=v\r\n");
  EXPECT_EQ(WriteProfileString("s", "k", "v", dir_ + "/no/such.ini"), 0);
}

TEST_F(ProfileTest, WritesThatWouldBreakTheFileAreRefused) {
  Put("[s]\r\nk=v\r\n");
  // Stored as given, this value would turn into two entries, k=a and b=c.
  EXPECT_EQ(WriteProfileString("s", "k", "a\nb=c", path_), 0);
  EXPECT_EQ(WriteProfileString("s", "k", "a\rb", path_), 0);
  EXPECT_EQ(WriteProfileString("s]\n[t", "k", "v", path_), 0);
  EXPECT_EQ(WriteProfileString("s", "a=b", "v", path_), 0);
  EXPECT_EQ(WriteProfileString("s", "", "v", path_), 0);
  EXPECT_EQ(Contents(), "[s]\r\nk=v\r\n");
}

// These names used to be written with success while a read gave the default
// and every rewrite added another line.
TEST_F(ProfileTest, WritesRoundTripOrAreRefused) {
  struct Case {
    std::string section, key;
    bool written;
  } cases[] = {
      {"s", ";k", false},  // a comment line
      {"s", "[k", false},  // a section line
      {"s", " k", false},
      {"s", "k\t", false},
      {" s", "k", false},
      {"s ", "k", false},
      {"a]b", "k", false},    // the first "]" ends the section
      {"a\x81", "k", false},  // the lead byte takes the "]"
      {"s", "k;x[y]", true},
      {"[s", "k", true},
      {"", "k", true},
      {"a\x81]b", "k", true},
      {"s", "\xD5\xC5 \xD5\xC5", true},
  };
  const std::string before = "[s]\r\nk=v\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.section + "] " + c.key);
    Put(before);
    ASSERT_EQ(WriteProfileString(c.section, c.key, "1", path_), c.written ? 1 : 0);
    if (!c.written) {
      EXPECT_EQ(Contents(), before);
      continue;
    }
    EXPECT_EQ(Read(c.section.c_str(), c.key.c_str()), "1");
    std::string once = Contents();
    ASSERT_EQ(WriteProfileString(c.section, c.key, "2", path_), 1);
    EXPECT_EQ(Read(c.section.c_str(), c.key.c_str()), "2");
    // Both values are one character long, so the size stays equal only if the old line was
    // replaced.
    EXPECT_EQ(Contents().size(), once.size());  // replaced in place, no second line
  }
}

// A section name whose double-byte character ends in 0x5D ("]") is read whole.
TEST_F(ProfileTest, BracketAsSecondByteIsPartOfTheName) {
  // The literal is split because b is a hex digit and would otherwise be taken into the \x5d
  // escape.
  const std::string section =
      "a\x81\x5d"
      "b";
  ASSERT_EQ(WriteProfileString(section, "k", "v", path_), 1);
  EXPECT_EQ(Read(section.c_str(), "k"), "v");
  EXPECT_EQ(Read("a\x81", "k"), "<none>");
}

TEST_F(ProfileTest, HugeOrBinaryFilesGiveTheDefaultAndAreNotRewritten) {
  std::string junk(kMaxProfileFileBytes + 1, '\0');
  // 251 is prime, so the pattern passes through every byte value from 0 to 250 before it repeats,
  // NULs and line breaks included.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) % 251);
  Put(junk);
  EXPECT_EQ(Read("s", "k"), "<none>");
  EXPECT_EQ(WriteProfileString("s", "k", "v", path_), 0);
  EXPECT_EQ(std::filesystem::file_size(path_), junk.size());
}

}  // namespace
}  // namespace tarvik
