// How the crawler reads a fetched page: the bytes of an HTTP body, in
// whatever charset the site chose, turned into system text (see encoding.h).
#pragma once

#include <string>
#include <string_view>

namespace tarvik {

// |body| as system text. What decides, first match wins:
//   1. a UTF-8 byte order mark (dropped);
//   2. the charset of |contentType| ("text/html; charset=utf-8", any case,
//      quotes allowed);
//   3. a charset of a <meta charset=...> or <meta http-equiv="Content-Type"
//      content="...; charset=..."> tag within the first kMetaScanBytes;
//   4. when neither names a charset iconv knows: UTF-8 when |body| is valid
//      UTF-8, else the bytes as they are.
// gbk, gb2312, gb18030, cp936 and x-gbk keep the bytes as they are, utf-8
// goes through Utf8ToGbk, any other charset through iconv and UTF-8.
// Undecodable bytes become "?". Thread-safe; never fails.
std::string DecodePageText(std::string_view body, std::string_view contentType);

inline constexpr size_t kMetaScanBytes = 4096;

}  // namespace tarvik
