// GbkCodec: the system encoding (GBK with GB18030's four-byte sequences, see
// encoding.h) read and written by the project's own tables, the same on every
// platform: no converter of the system is asked, so a Windows build writes the
// bytes a Linux build writes. The tables were made from glibc's CP936 and
// GB18030 converters (tools/make_gbk_tables.cc), and the tests hold the codec
// to them on every sequence.
//
// Thread-safe: the one table built at run time is built on first use and
// read-only afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

class GbkCodec {
 public:
  // The process-wide codec; the first call builds the writing table (well
  // under a millisecond).
  static const GbkCodec& Instance();

  // Reads the character at |gbk|[|pos|] (pos < size) into |*cp|, kUnreadable
  // (utf.h) when the bytes name none. Returns the bytes it covers: 1, 2 or 4.
  // An unreadable lead byte takes the next byte along only when that byte
  // could end a pair, so an ASCII marker after a stray lead byte survives.
  size_t Read(std::string_view gbk, size_t pos, char32_t* cp) const;

  // Appends the bytes of |cp|: one or two when code page 936 has it, else its
  // GB18030 four-byte sequence, else "?" (kUnreadable, and the few
  // characters GB18030 writes in two bytes that code page 936 cannot read).
  void Write(char32_t cp, std::string* out) const;

  // Whole texts; unreadable characters become "?".
  std::string ToUtf8(std::string_view gbk) const;
  std::string ToGbk(std::string_view utf8) const;
  std::u16string ToUtf16(std::string_view gbk) const;
  std::string FromUtf16(std::u16string_view utf16) const;

 private:
  GbkCodec();

  // The bytes code page 936 writes for each code point below 0x10000: a
  // single byte below 0x100, else lead << 8 | trail; 0 when it has none.
  std::vector<uint16_t> writes_;
};

}  // namespace tarvik
