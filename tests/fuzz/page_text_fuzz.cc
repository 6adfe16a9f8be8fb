// DecodePageText (platform/encoding/page_text.h) on any body and content
// type: the result is system text that reads as well-formed UTF-8, and the
// rules its header states hold: a byte order mark makes the body UTF-8, and
// a GBK or UTF-8 charset of the content type decides before the page's own
// <meta> tags. CharsetToUtf8 gives well-formed UTF-8 for any charset name.
// Input: Content-Type value NUL body.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "platform/encoding/encoding.h"
#include "platform/encoding/page_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  auto fields = fuzz::Fields(data, size, 2);
  std::string_view contentType = fields[0], body = fields[1];

  std::string text = DecodePageText(body, contentType);
  TARVIK_FUZZ_CHECK(IsValidUtf8(GbkToUtf8(text)));
  // Any charset a page may name (UCS-4 gave 5- and 6-byte sequences).
  std::string utf8;
  if (CharsetToUtf8(contentType, body, &utf8)) TARVIK_FUZZ_CHECK(IsValidUtf8(utf8));

  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  std::string withBom = std::string(kBom) + std::string(body);
  TARVIK_FUZZ_CHECK(DecodePageText(withBom, contentType) == Utf8ToGbk(body));
  if (body.starts_with(kBom)) return 0;
  TARVIK_FUZZ_CHECK(DecodePageText(body, "text/html; charset=GBK") == body);
  TARVIK_FUZZ_CHECK(DecodePageText(body, "text/html;charset=\"gb2312\"") == body);
  TARVIK_FUZZ_CHECK(DecodePageText(body, "text/html; Charset=UTF-8") == Utf8ToGbk(body));
  return 0;
}
