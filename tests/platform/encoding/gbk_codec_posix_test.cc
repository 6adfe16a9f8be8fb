// The codec's tables against glibc's converters, which made them: every
// sequence of the system encoding reads, and every character is written,
// exactly as iconv does, so a build without iconv converts as Linux did.
#include "platform/encoding/gbk_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/encoding/encoding.h"
#include "support/iconv_reference.h"

namespace tarvik {
namespace {

// Compares |pieces| joined by "a", a few hundred at a time: iconv redoes the
// rest of its input at every character it cannot convert, so it must be
// handed short texts.
template <typename Convert, typename Reference>
void ExpectSame(const std::vector<std::string>& pieces, Convert convert, Reference reference) {
  constexpr size_t kBatch = 256;
  for (size_t first = 0; first < pieces.size(); first += kBatch) {
    size_t end = std::min(pieces.size(), first + kBatch);
    std::string all;
    for (size_t i = first; i < end; ++i) all += pieces[i] + "a";
    if (convert(all) == reference(all)) continue;
    // Name the first piece that differs, not the whole batch.
    for (size_t i = first; i < end; ++i) {
      ASSERT_EQ(convert(pieces[i]), reference(pieces[i]))
          << "at bytes " << testing::PrintToString(pieces[i]);
    }
    FAIL() << "every piece agrees alone, the batch does not";
  }
}

TEST(GbkCodecTest, ReadsEverySequenceAsIconvDoes) {
  std::vector<std::string> pieces;
  for (int byte = 0; byte <= 0xFF; ++byte)
    pieces.push_back(std::string(1, static_cast<char>(byte)));
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) {
      pieces.push_back({static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  ExpectSame(pieces, GbkToUtf8, reference::GbkToUtf8);
  ExpectSame(pieces, GbkToUtf16, reference::GbkToUtf16);
  // Every four-byte shape, one first byte at a time.
  for (int b1 = 0x81; b1 <= 0xFE; ++b1) {
    pieces.clear();
    for (int b2 = '0'; b2 <= '9'; ++b2) {
      for (int b3 = 0x81; b3 <= 0xFE; ++b3) {
        for (int b4 = '0'; b4 <= '9'; ++b4) {
          pieces.push_back({static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3),
                            static_cast<char>(b4)});
        }
      }
    }
    ExpectSame(pieces, GbkToUtf8, reference::GbkToUtf8);
    if (HasFatalFailure()) return;
  }
}

// glibc drops the tag characters U+E0000..U+E007F without a trace, so that
// "a<tag>b" and "ab" would name one folder; the codec writes their four-byte
// sequences like every other character GB18030 has.
bool IsTag(char32_t cp) { return cp >= 0xE0000 && cp <= 0xE007F; }

TEST(GbkCodecTest, WritesEveryCharacterAsIconvDoes) {
  for (char32_t first = 0; first < 0x110000; first += 0x10000) {
    std::vector<std::string> pieces;
    std::vector<std::u16string> utf16;
    for (char32_t cp = first; cp < first + 0x10000; ++cp) {
      if ((cp >= 0xD800 && cp <= 0xDFFF) || IsTag(cp)) continue;
      std::u16string one = cp < 0x10000
                               ? std::u16string(1, static_cast<char16_t>(cp))
                               : std::u16string{static_cast<char16_t>(0xD7C0 + (cp >> 10)),
                                                static_cast<char16_t>(0xDC00 | (cp & 0x3FF))};
      pieces.push_back(reference::Utf16ToUtf8(one));
      utf16.push_back(one);
    }
    ExpectSame(pieces, Utf8ToGbk, reference::Utf8ToGbk);
    for (size_t i = 0; i < utf16.size(); i += 256) {
      std::u16string some;
      for (size_t k = i; k < std::min(utf16.size(), i + 256); ++k) some += utf16[k] + u"a";
      ASSERT_EQ(Utf16ToGbk(some), reference::Utf16ToGbk(some)) << "from " << pieces[i];
      ASSERT_EQ(Utf16ToUtf8(some), reference::Utf16ToUtf8(some)) << "from " << pieces[i];
    }
    if (HasFailure()) return;
  }
  const std::string tag =
      "a\xd3\x36\x95\x39"
      "b";  // a U+E0001 b
  EXPECT_EQ(Utf8ToGbk("a\xf3\xa0\x80\x81\x62"), tag);
  EXPECT_EQ(GbkToUtf8(tag), "a\xf3\xa0\x80\x81\x62");
}

// Broken input of every kind, joined at random: every conversion covers and
// replaces the same bytes as iconv.
TEST(GbkCodecTest, BrokenInputBecomesTheSameQuestionMarks) {
  const std::string pieces[] = {"a",
                                "<",
                                "\xd6\xd0",
                                "\x80",
                                "\x81",
                                "\xff",
                                "\x30",
                                "\x94\x39\xfc\x36",
                                "\x84\x31\xa5\x30",
                                "\xe3\x32\x9a\x36",
                                "\xe4\xb8\xad",
                                "\xe2\x82\xac",
                                "\xf0\x9f\x98\x80",
                                "\xf0\x9f\x98",
                                "\xf4\x90\x80\x80",
                                "\xf8\x88\x80\x80\x80",
                                "\xc0\xaf",
                                "\xe0\x82\xb7",
                                "\xe4\xb8",
                                "\xed\xa0\x80",
                                "\xe4\x41\xad"};
  std::mt19937 random(11);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    for (int i = round % 12; i > 0; --i) text += pieces[random() % std::size(pieces)];
    ASSERT_EQ(GbkToUtf8(text), reference::GbkToUtf8(text)) << round;
    ASSERT_EQ(Utf8ToGbk(text), reference::Utf8ToGbk(text)) << round;
    ASSERT_EQ(Utf8ToUtf16(text), reference::Utf8ToUtf16(text)) << round;
    std::u16string units(text.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
      units[i] = static_cast<char16_t>(static_cast<unsigned char>(text[2 * i]) << 8 |
                                       static_cast<unsigned char>(text[2 * i + 1]));
    }
    ASSERT_EQ(Utf16ToGbk(units), reference::Utf16ToGbk(units)) << round;
    ASSERT_EQ(Utf16ToUtf8(units), reference::Utf16ToUtf8(units)) << round;
  }
}

}  // namespace
}  // namespace tarvik
