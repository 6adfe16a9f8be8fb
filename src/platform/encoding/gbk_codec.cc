/*
 * Converts between system text and Unicode one code point at a time. Read turns bytes into a code
 * point through the pair table or the four-byte runs, and Write goes the other way through
 * writes_, which the constructor inverts from the reading tables, or through the writing runs. The
 * four whole-text functions loop over these two and the UTF helpers, moving on by the length each
 * read returns.
 */
#include "platform/encoding/gbk_codec.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "platform/encoding/encoding.h"
#include "platform/encoding/utf.h"
#include "text/gbk_char.h"

namespace tarvik {
namespace {

// Consecutive keys mapped to consecutive values, starting at this pair. A run ends where the next
// begins, so a gap needs a run of its own whose value is kNoValue, and the runs must be sorted by
// key.
struct CodeRun {
  uint32_t key;
  uint32_t value;
};

#include "platform/encoding/gbk_tables.inc"

constexpr unsigned kFirstLead = 0x81;
constexpr unsigned kFirstTrail = 0x40;
// Trail bytes 0x40 to 0xFE, with 0x7F keeping its column so that the index stays plain arithmetic.
constexpr unsigned kTrails = 191;
constexpr uint32_t kNoValue = 0xFFFFFFFF;

// The value |runs| give |key|: the value of the run |key| falls in, counted on
// from the run's start; kNoValue where that run has none.
uint32_t RunValue(const CodeRun* begin, const CodeRun* end, uint32_t key) {
  // Finds the first run past |key|; the one before it holds the key. With runs {10, 100} and {20,
  // kNoValue}, key 13 gives 103 and key 25 gives kNoValue.
  const CodeRun* run =
      std::upper_bound(begin, end, key, [](uint32_t k, const CodeRun& r) { return k < r.key; });
  if (run == begin) return kNoValue;
  --run;
  return run->value == kNoValue ? kNoValue : run->value + (key - run->key);
}

// The place of a four-byte sequence counted from 81 30 81 30, the last byte running fastest: 81 30
// 81 31 is 1, 81 30 82 30 is 10. The bytes must already have the four-byte shape, or the unsigned
// subtractions wrap.
uint32_t FourByteIndex(const unsigned char* b) {
  return (((b[0] - 0x81u) * 10 + (b[1] - 0x30u)) * 126 + (b[2] - 0x81u)) * 10 + (b[3] - 0x30u);
}

}  // namespace

const GbkCodec& GbkCodec::Instance() {
  static const GbkCodec codec;
  return codec;
}

GbkCodec::GbkCodec() : writes_(0x10000, 0) {
  // Code page 936 writes each character as the first byte or pair that reads
  // as it (the table maker checks that this holds).
  for (unsigned i = 0; i < 2; ++i) {
    char16_t cp = kSingles[i];
    if (cp != 0 && writes_[cp] == 0) writes_[cp] = i == 0 ? 0x80 : 0xFF;
  }
  for (unsigned i = 0; i < std::size(kPairs); ++i) {
    char16_t cp = kPairs[i];
    // A zero entry reads as nothing, and a code point already filled keeps its earlier bytes.
    if (cp != 0 && writes_[cp] == 0) {
      // For example, i = 191 is the first trail of the second lead: 0x8240.
      writes_[cp] =
          static_cast<uint16_t>((kFirstLead + i / kTrails) << 8 | (kFirstTrail + i % kTrails));
    }
  }
}

size_t GbkCodec::Read(std::string_view gbk, size_t pos, char32_t* cp) const {
  const auto* b = reinterpret_cast<const unsigned char*>(gbk.data()) + pos;
  if (b[0] < 0x80) {
    *cp = b[0];
    return 1;
  }
  if (!IsGbkLeadByte(b[0])) {
    char16_t single = kSingles[b[0] == 0x80 ? 0 : 1];
    *cp = single == 0 ? kUnreadable : single;
    return 1;
  }
  // A lead byte at the very end has no second byte to look at.
  if (pos + 1 == gbk.size()) {
    *cp = kUnreadable;
    return 1;
  }
  if (b[1] >= kFirstTrail && b[1] <= 0xFE) {
    char16_t pair = kPairs[(b[0] - kFirstLead) * kTrails + (b[1] - kFirstTrail)];
    if (pair != 0) {
      *cp = pair;
      return 2;
    }
  }
  // The second byte here is a digit, below kFirstTrail, so a four-byte sequence is never taken for
  // a pair above.
  if (StartsFourByteSequence(gbk, pos)) {
    uint32_t value =
        RunValue(std::begin(kFourByteReads), std::end(kFourByteReads), FourByteIndex(b));
    if (value != kNoValue) {
      *cp = value;
      return 4;
    }
  }
  *cp = kUnreadable;
  return IsGbkTrailByte(b[1]) ? 2 : 1;
}

void GbkCodec::Write(char32_t cp, std::string* out) const {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
    return;
  }
  if (cp < 0x10000 && writes_[cp] != 0) {
    uint16_t bytes = writes_[cp];
    if (bytes > 0xFF) out->push_back(static_cast<char>(bytes >> 8));
    out->push_back(static_cast<char>(bytes & 0xFF));
    return;
  }
  // Checked before the lookup because RunValue sets no upper end to the last run and knows nothing
  // of surrogates.
  uint32_t index = cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)
                       ? kNoValue
                       : RunValue(std::begin(kFourByteWrites), std::end(kFourByteWrites), cp);
  if (index == kNoValue) {
    out->push_back('?');
    return;
  }
  // Undoes FourByteIndex, with 12600 = 10 * 126 * 10 and 1260 = 126 * 10. Index 13871 gives 82 31
  // 82 31.
  out->push_back(static_cast<char>(0x81 + index / 12600));
  out->push_back(static_cast<char>(0x30 + index / 1260 % 10));
  out->push_back(static_cast<char>(0x81 + index / 10 % 126));
  out->push_back(static_cast<char>(0x30 + index % 10));
}

std::string GbkCodec::ToUtf8(std::string_view gbk) const {
  // Every input byte yields at most three output bytes (0x80 alone reads as
  // a three-byte character, a four-byte sequence as at most four); write
  // into an uninitialised buffer of that size.
  const size_t size = gbk.size();
  auto buffer = std::make_unique_for_overwrite<char[]>(3 * size + 1);
  char* out = buffer.get();
  const auto* in = reinterpret_cast<const unsigned char*>(gbk.data());
  size_t pos = 0;
  while (pos < size) {
    // Markup is mostly ASCII: copy it eight bytes at a time.
    while (pos + 8 <= size) {
      uint64_t word;
      std::memcpy(&word, in + pos, 8);
      // The mask holds the top bit of each byte, so one non-ASCII byte sends the whole word to the
      // loop below.
      if (word & 0x8080808080808080ull) break;
      std::memcpy(out, in + pos, 8);
      out += 8;
      pos += 8;
    }
    while (pos < size && in[pos] < 0x80) *out++ = static_cast<char>(in[pos++]);
    // Read needs a byte at |pos|, and the ASCII loops may have used up the last one.
    if (pos == size) break;
    char32_t cp;
    pos += Read(gbk, pos, &cp);
    out = WriteUtf8(cp, out);
  }
  return std::string(buffer.get(), static_cast<size_t>(out - buffer.get()));
}

std::string GbkCodec::ToGbk(std::string_view utf8) const {
  std::string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t cp;
    pos += ReadUtf8(utf8, pos, &cp);
    Write(cp, &out);
  }
  return out;
}

std::u16string GbkCodec::ToUtf16(std::string_view gbk) const {
  std::u16string out;
  out.reserve(gbk.size());
  for (size_t pos = 0; pos < gbk.size();) {
    char32_t cp;
    pos += Read(gbk, pos, &cp);
    AppendUtf16(cp, &out);
  }
  return out;
}

std::string GbkCodec::FromUtf16(std::u16string_view utf16) const {
  std::string out;
  // Only an estimate: a single unit written as a four-byte sequence takes more, and the string
  // then grows.
  out.reserve(utf16.size() * 2);
  for (size_t pos = 0; pos < utf16.size();) {
    char32_t cp;
    pos += ReadUtf16(utf16, pos, &cp);
    Write(cp, &out);
  }
  return out;
}

}  // namespace tarvik
