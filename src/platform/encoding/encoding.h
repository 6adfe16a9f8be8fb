// Conversion between the system's text encoding and UTF-8 / UTF-16, for the
// edges of the system: the window, file names, the terminal, the regex engine,
// HTTP bodies.
//
// The system encoding is GBK (code page 936, where byte 0x80 is the euro sign)
// extended by GB18030's four-byte sequences: every character code page 936
// has keeps its one or two bytes, and a character it lacks (an emoji, "ß",
// Arabic) is written as its GB18030 four-byte sequence, so that two different
// names never collapse into one. This is sound for the GBK rule of
// text/gbk_char.h: a four-byte sequence walks as two two-byte units whose
// second bytes are digits, never a backslash, slash, quote or '<', so every
// GBK search and the backslash separator of file paths still find only what
// they found before. (Only a search for a four-byte character itself could
// match across two neighbouring ones, where their units line up.)
//
// Every function is thread-safe, never fails and never throws: a character
// that cannot be read in the source or written in the target becomes "?"
// (malformed UTF-8, a lone surrogate, bytes that are neither code page 936
// nor a known GB18030 four-byte sequence, and the few characters GB18030
// writes in two bytes that code page 936 cannot read).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvik {

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
std::u16string GbkToUtf16(std::string_view gbk);
std::string Utf16ToGbk(std::u16string_view utf16);
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// True when |bytes| is well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// True when the four bytes of |text| from |pos| have the shape of a GB18030
// four-byte sequence (0x81-0xFE, 0x30-0x39, 0x81-0xFE, 0x30-0x39); whether it
// names a character is for the converters to say.
constexpr bool StartsFourByteSequence(std::string_view text, size_t pos) {
  auto lead = [&](size_t i) {
    auto c = static_cast<unsigned char>(text[pos + i]);
    return c >= 0x81 && c <= 0xFE;
  };
  auto digit = [&](size_t i) { return text[pos + i] >= '0' && text[pos + i] <= '9'; };
  return pos + 4 <= text.size() && lead(0) && digit(1) && lead(2) && digit(3);
}

// Reads |bytes| in the charset iconv calls |charset| (such as "iso-8859-1",
// "big5", "shift_jis") and stores them as UTF-8 in |utf8|; a byte that does
// not read becomes "?". Returns false, leaving |utf8| alone, when iconv does
// not know |charset|.
bool CharsetToUtf8(std::string_view charset, std::string_view bytes, std::string* utf8);

}  // namespace tarvik
