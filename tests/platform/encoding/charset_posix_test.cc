#include <gtest/gtest.h>

#include <string>

#include "platform/encoding/encoding.h"

namespace tarvik {
namespace {

// Whatever the page's charset, what comes out is UTF-8: iconv's UCS-4 code
// points past U+10FFFF used to come out as five- and six-byte sequences.
TEST(CharsetTest, AnyCharsetGivesWellFormedUtf8) {
  std::string utf8;
  ASSERT_TRUE(CharsetToUtf8("ucs-4", std::string("\x00\x00\x4E\x2D\x7F\xFF\xFF\xFF", 8), &utf8));
  EXPECT_TRUE(IsValidUtf8(utf8)) << utf8;
  EXPECT_TRUE(utf8.starts_with("\xE4\xB8\xAD")) << utf8;  // 中
}

}  // namespace
}  // namespace tarvik
