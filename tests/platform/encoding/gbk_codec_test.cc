#include "platform/encoding/gbk_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/encoding/encoding.h"

namespace tarvik {
namespace {

// The codec must agree with the reference conversions byte for byte, on every
// double-byte pair and on arbitrary junk, since callers mix the two.
TEST(GbkCodecTest, AgreesWithReferenceOnEveryPair) {
  const GbkCodec& codec = GbkCodec::Instance();
  std::string all;
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) {
      std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
      std::string utf8 = GbkToUtf8(pair);
      ASSERT_EQ(codec.ToUtf8(pair), utf8) << std::hex << lead << " " << trail;
      ASSERT_EQ(codec.ToGbk(utf8), Utf8ToGbk(utf8)) << std::hex << lead << " " << trail;
      all += pair;
    }
  }
  EXPECT_EQ(codec.ToUtf8(all), GbkToUtf8(all));
  EXPECT_EQ(codec.ToGbk(GbkToUtf8(all)), Utf8ToGbk(GbkToUtf8(all)));
}

TEST(GbkCodecTest, AgreesWithReferenceOnRandomBytes) {
  const GbkCodec& codec = GbkCodec::Instance();
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(round % 40, '\0');
    for (char& c : bytes) c = static_cast<char>(byte(random));
    ASSERT_EQ(codec.ToUtf8(bytes), GbkToUtf8(bytes)) << round;
    ASSERT_EQ(codec.ToGbk(bytes), Utf8ToGbk(bytes)) << round;
  }
  // Broken UTF-8 that a careless decoder would read as a GBK character.
  for (std::string junk : {"\xe0\x82\xb7", "\xc2", "\xe4\xb8", "\xed\xa0\x80", "\xe4\x41\xad"}) {
    EXPECT_EQ(codec.ToGbk(junk), Utf8ToGbk(junk));
  }
}

// Characters code page 936 lacks and GB18030 four-byte sequences leave the
// tables for the reference; the pieces must join into exactly its result.
TEST(GbkCodecTest, AgreesWithReferenceOnFourByteSequences) {
  const GbkCodec& codec = GbkCodec::Instance();
  // Every BMP character after an ASCII byte, then back.
  std::u16string bmp;
  for (char16_t c = 0x80; c < 0xFFFF; ++c) {
    if (c < 0xD800 || c > 0xDFFF) bmp += {u'a', c};
  }
  const std::string utf8 = Utf16ToUtf8(bmp);
  const std::string gbk = Utf8ToGbk(utf8);
  ASSERT_EQ(codec.ToGbk(utf8), gbk);
  ASSERT_EQ(codec.ToUtf8(gbk), GbkToUtf8(gbk));

  // Random joins of sequences whole, cut, unassigned and misaligned with
  // their neighbours, and of UTF-8 that is broken or lacks a GBK character.
  const std::string gbkPieces[] = {"a",
                                   "<",
                                   "\xd6\xd0",
                                   "\x80",
                                   "\x81",
                                   "\x30",
                                   "\x94\x39\xfc\x36",
                                   "\x81\x30\x81\x30",
                                   "\xfe\x39\xfe\x39",
                                   "\x84\x31\xa4\x39",
                                   "\x84\x31\xa5\x30",
                                   "\xe3\x32\x9a\x35",
                                   "\xe3\x32\x9a\x36"};
  const std::string utf8Pieces[] = {"a",
                                    "<",
                                    "\xe4\xb8\xad",
                                    "\xe2\x82\xac",
                                    "\xf0\x9f\x98\x80",
                                    "\xc3\x9f",
                                    "\xd8\xb4",
                                    "\xe1\xb8\xbf",
                                    "\xe4\xb8",
                                    "\x80",
                                    "\xed\xa0\x80",
                                    "\xf0\x9f\x98"};
  std::mt19937 random(11);
  for (int round = 0; round < 3000; ++round) {
    std::string gbkText, utf8Text;
    for (int i = round % 12; i > 0; --i) {
      gbkText += gbkPieces[random() % std::size(gbkPieces)];
      utf8Text += utf8Pieces[random() % std::size(utf8Pieces)];
    }
    ASSERT_EQ(codec.ToUtf8(gbkText), GbkToUtf8(gbkText)) << round;
    ASSERT_EQ(codec.ToGbk(utf8Text), Utf8ToGbk(utf8Text)) << round;
  }
}

}  // namespace
}  // namespace tarvik
