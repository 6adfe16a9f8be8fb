/*
 * Reads and writes single code points in UTF-8 and UTF-16 for the converters. The readers need
 * |pos| inside the text and return at least 1, so a caller's loop always moves on; malformed input
 * is reported as kUnreadable. The writers turn a value past 0x10FFFF into "?".
 */
#include "platform/encoding/utf.h"

#include <cstdint>

namespace tarvik {

size_t WellFormedUtf8Length(std::string_view bytes, size_t pos) {
  auto c = static_cast<unsigned char>(bytes[pos]);
  size_t n;
  uint32_t cp;
  if (c < 0x80) {
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    // |n| counts the continuation bytes, not the whole sequence. Leads C0 and C1 are left out
    // because they could only spell ASCII in two bytes.
    n = 1, cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 2, cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 3, cp = c & 0x07;
  } else {
    return 0;
  }
  // The last continuation byte is at pos + n and must lie inside the text.
  if (pos + n >= bytes.size()) return 0;
  for (size_t k = 1; k <= n; ++k) {
    auto cc = static_cast<unsigned char>(bytes[pos + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Refuses longer spellings than needed and surrogates: E0 80 80 decodes to 0, ED A0 80 to
  // 0xD800.
  if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  return n + 1;
}

size_t ReadUtf8(std::string_view utf8, size_t pos, char32_t* cp) {
  auto lead = static_cast<unsigned char>(utf8[pos]);
  if (lead < 0x80) {
    *cp = lead;
    return 1;
  }
  size_t length = WellFormedUtf8Length(utf8, pos);
  if (length != 0) {
    char32_t value = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (size_t k = 1; k < length; ++k) {
      value = value << 6 | (static_cast<unsigned char>(utf8[pos + k]) & 0x3F);
    }
    *cp = value;
    return length;
  }
  *cp = kUnreadable;
  // A broken sequence covers as many continuation bytes as its lead
  // announces and really follow; a stray continuation byte covers itself.
  size_t announced = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  // E2 82 41 covers two bytes, so the "A" after the broken sequence is still read as itself.
  size_t covered = 1;
  while (covered < announced && pos + covered < utf8.size() &&
         (static_cast<unsigned char>(utf8[pos + covered]) & 0xC0) == 0x80) {
    ++covered;
  }
  return covered;
}

size_t ReadUtf16(std::u16string_view utf16, size_t pos, char32_t* cp) {
  char16_t unit = utf16[pos];
  if (unit < 0xD800 || unit > 0xDFFF) {
    *cp = unit;
    return 1;
  }
  // A high unit counts only with a low one behind it: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
  // 0x1F600. Otherwise it covers itself alone, and the next unit is read afresh.
  if (unit <= 0xDBFF && pos + 1 < utf16.size() && utf16[pos + 1] >= 0xDC00 &&
      utf16[pos + 1] <= 0xDFFF) {
    *cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[pos + 1] - 0xDC00);
    return 2;
  }
  *cp = kUnreadable;
  return 1;
}

// Needs room for four bytes at |out|, adds no terminator and returns the position after the last
// byte. Surrogates are not checked and would come out as three bytes.
char* WriteUtf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | cp >> 6);
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | cp >> 12);
    *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    *out++ = static_cast<char>(0xF0 | cp >> 18);
    *out++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = '?';
  }
  return out;
}

void AppendUtf8(char32_t cp, std::string* out) {
  char bytes[4];
  out->append(bytes, static_cast<size_t>(WriteUtf8(cp, bytes) - bytes));
}

void AppendUtf16(char32_t cp, std::u16string* out) {
  if (cp < 0x10000) {
    out->push_back(static_cast<char16_t>(cp));
  } else if (cp <= 0x10FFFF) {
    // The upper ten bits go into the high unit, the lower ten into the low one: 0x1F600 becomes
    // D83D DE00.
    out->push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
  } else {
    out->push_back(u'?');
  }
}

}  // namespace tarvik
