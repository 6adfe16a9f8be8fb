/*
 * The GBK functions pass straight to the one GbkCodec, while the UTF-8 and UTF-16 ones decode a
 * character at a time and append it in the other form.
 */
#include "platform/encoding/encoding.h"

#include "platform/encoding/gbk_codec.h"
#include "platform/encoding/utf.h"

namespace tarvik {

std::string GbkToUtf8(std::string_view gbk) { return GbkCodec::Instance().ToUtf8(gbk); }

std::string Utf8ToGbk(std::string_view utf8) { return GbkCodec::Instance().ToGbk(utf8); }

std::u16string GbkToUtf16(std::string_view gbk) { return GbkCodec::Instance().ToUtf16(gbk); }

std::string Utf16ToGbk(std::u16string_view utf16) { return GbkCodec::Instance().FromUtf16(utf16); }

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input: no byte yields more than one unit, and four bytes yield at most two.
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t cp;
    pos += ReadUtf8(utf8, pos, &cp);
    AppendUtf16(cp, &out);
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // A lone unit takes at most three bytes, a surrogate pair four for its two units.
  out.reserve(utf16.size() * 3);
  for (size_t pos = 0; pos < utf16.size();) {
    char32_t cp;
    pos += ReadUtf16(utf16, pos, &cp);
    AppendUtf8(cp, &out);
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    size_t n = WellFormedUtf8Length(bytes, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace tarvik
