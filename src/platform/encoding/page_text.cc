#include "platform/encoding/page_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "platform/encoding/encoding.h"

namespace tarvik {
namespace {

// ASCII only, whatever the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Position of |needle| (lower case) in |text| ignoring ASCII case, from
// |from|; npos when absent. Byte by byte, not by GBK characters: the page is
// not system text yet, and in UTF-8 a lead byte may stand before a '<'.
size_t FindIgnoreCase(std::string_view text, std::string_view needle, size_t from = 0) {
  if (from > text.size()) return std::string_view::npos;
  auto at = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                        needle.begin(), needle.end(), [](char a, char b) { return Lower(a) == b; });
  return at == text.end() ? std::string_view::npos : static_cast<size_t>(at - text.begin());
}

// The lower-case value of the first "charset=value" in |text| (spaces around
// "=" and quotes allowed), or "" when there is none.
std::string CharsetIn(std::string_view text) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  for (size_t at = FindIgnoreCase(text, "charset"); at != std::string_view::npos;
       at = FindIgnoreCase(text, "charset", at + 1)) {
    size_t pos = at + 7;
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    if (pos == text.size() || text[pos] != '=') continue;
    ++pos;
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) ++pos;
    std::string value;
    while (pos < text.size() && !isSpace(text[pos]) &&
           std::string_view("\"';,>/").find(text[pos]) == std::string_view::npos) {
      value.push_back(Lower(text[pos++]));
    }
    if (!value.empty()) return value;
  }
  return std::string();
}

// The charset the first <meta> tag naming one declares within the first
// kMetaScanBytes of |body|, or "".
std::string MetaCharset(std::string_view body) {
  body = body.substr(0, kMetaScanBytes);
  for (size_t at = FindIgnoreCase(body, "<meta"); at != std::string_view::npos;
       at = FindIgnoreCase(body, "<meta", at + 1)) {
    std::string_view tag = body.substr(at, body.find('>', at) - at);
    std::string charset = CharsetIn(tag);
    if (!charset.empty()) return charset;
  }
  return std::string();
}

bool IsGbkName(std::string_view charset) {
  constexpr std::array<std::string_view, 5> kNames = {"gbk", "gb2312", "gb18030", "cp936", "x-gbk"};
  return std::find(kNames.begin(), kNames.end(), charset) != kNames.end();
}

}  // namespace

std::string DecodePageText(std::string_view body, std::string_view contentType) {
  constexpr std::string_view kBom = "\xef\xbb\xbf";
  if (body.starts_with(kBom)) return Utf8ToGbk(body.substr(kBom.size()));
  for (const std::string& charset : {CharsetIn(contentType), MetaCharset(body)}) {
    if (charset.empty()) continue;
    if (IsGbkName(charset)) return std::string(body);
    if (charset == "utf-8" || charset == "utf8") return Utf8ToGbk(body);
    std::string utf8;
    if (CharsetToUtf8(charset, body, &utf8)) return Utf8ToGbk(utf8);
  }
  // Nothing decides. A UTF-8 page is always valid UTF-8, a GBK page seldom
  // (its trail bytes 0x40-0x7E are never UTF-8 continuation bytes), so a GBK
  // title is no longer re-read as UTF-8 and lost to "?".
  return IsValidUtf8(body) ? Utf8ToGbk(body) : std::string(body);
}

}  // namespace tarvik
