#include "platform/encoding/encoding.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

TEST(EncodingTest, GbkRoundTripsThroughUtf8AndUtf16) {
  const std::string gbk = "\xd6\xd0\xce\xc4 abc \x80";  // 中文 abc €
  EXPECT_EQ(GbkToUtf8(gbk), "\xe4\xb8\xad\xe6\x96\x87 abc \xe2\x82\xac");
  EXPECT_EQ(Utf8ToGbk(GbkToUtf8(gbk)), gbk);
  EXPECT_EQ(GbkToUtf16(gbk), u"中文 abc €");
  EXPECT_EQ(Utf16ToGbk(GbkToUtf16(gbk)), gbk);
  EXPECT_EQ(Utf16ToUtf8(u"中文"), "\xe4\xb8\xad\xe6\x96\x87");
  EXPECT_EQ(Utf8ToUtf16("\xe4\xb8\xad"), u"中");
}

// A character code page 936 lacks used to become "?", so "out-😀" and
// "out-😁" named one folder. It is now its GB18030 four-byte sequence.
TEST(EncodingTest, CharactersGbkLacksRoundTripAsFourByteSequences) {
  struct Case {
    const char* name;
    std::u16string utf16;
    std::string gbk;
  };
  const Case cases[] = {
      {"emoji", u"\U0001F600", "\x94\x39\xfc\x36"}, {"sharp s", u"\u00df", "\x81\x30\x89\x38"},
      {"arabic", u"\u0634", "\x81\x31\x85\x32"},    {"first", u"\u0080", "\x81\x30\x81\x30"},
      {"last", u"\U0010FFFF", "\xe3\x32\x9a\x35"},
  };
  for (const auto& c : cases) {
    // Between GBK characters, so the sequence must neither swallow nor be
    // swallowed by its neighbours.
    const std::string gbk = "\xd6\xd0" + c.gbk + "\x80" + c.gbk + "a";  // 中 x € x a
    const std::u16string utf16 = u"中" + c.utf16 + u"€" + c.utf16 + u"a";
    const std::string utf8 = Utf16ToUtf8(utf16);
    EXPECT_EQ(Utf8ToGbk(utf8), gbk) << c.name;
    EXPECT_EQ(Utf16ToGbk(utf16), gbk) << c.name;
    EXPECT_EQ(GbkToUtf8(gbk), utf8) << c.name;
    EXPECT_EQ(GbkToUtf16(gbk), utf16) << c.name;
  }
  EXPECT_NE(Utf8ToGbk("out-\xf0\x9f\x98\x80"), Utf8ToGbk("out-\xf0\x9f\x98\x81"));
}

TEST(EncodingTest, UnmappableAndInvalidBecomeQuestionMarks) {
  struct Case {
    const char* name;
    std::string in;
    std::string expected;
  };
  // Utf8ToGbk: a broken sequence, a cut-off tail, a character GB18030 writes
  // in two bytes that code page 936 cannot read.
  const Case utf8Cases[] = {
      {"stray continuation", "a\x80z", "a?z"},
      {"cut tail", "a\xe4\xb8", "a?"},
      {"two-byte only in GB18030", "a\xe1\xb8\xbfz", "a?z"},
      {"empty", "", ""},
  };
  for (const auto& c : utf8Cases) EXPECT_EQ(Utf8ToGbk(c.in), c.expected) << c.name;
  // GbkToUtf8: a byte that starts no character, a lone lead byte at the end,
  // and four-byte shapes GB18030 leaves unassigned or cut off, which read
  // byte by byte as before.
  const Case gbkCases[] = {
      {"byte that starts nothing", "a\xffz", "a?z"},
      {"lone lead", "a\xd6", "a?"},
      {"stray lead before a marker", "a\xd6<b>", "a?<b>"},
      {"unassigned", "a\xfe\x39\xfe\x39", "a?9?9"},
      {"past the last", "\x84\x31\xa5\x30", "?1?0"},
      {"cut off", "\x94\x39\xfc", "?9?"},
  };
  for (const auto& c : gbkCases) EXPECT_EQ(GbkToUtf8(c.in), c.expected) << c.name;
  // A lone surrogate is one "?".
  EXPECT_EQ(Utf16ToGbk(std::u16string(1, char16_t(0xD800)) + u"x"), "?x");
}

TEST(EncodingTest, ValidatesUtf8) {
  EXPECT_TRUE(IsValidUtf8("plain \xe4\xb8\xad"));
  EXPECT_FALSE(IsValidUtf8("\xd6\xd0"));      // GBK bytes
  EXPECT_FALSE(IsValidUtf8("\xc0\xaf"));      // overlong
  EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80"));  // surrogate
  EXPECT_FALSE(IsValidUtf8("\xe4\xb8"));      // cut off
}

TEST(EncodingTest, ReadsAPagesOtherCharset) {
  std::string utf8;
  ASSERT_TRUE(CharsetToUtf8("iso-8859-1", "caf\xE9", &utf8));
  EXPECT_EQ(utf8, "caf\xC3\xA9");
  ASSERT_TRUE(CharsetToUtf8("Shift_JIS", "\x93\xfa\x96\x7b", &utf8));  // 日本
  EXPECT_EQ(utf8, "\xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_FALSE(CharsetToUtf8("no-such-charset", "x", &utf8));
}

}  // namespace
}  // namespace tarvik
