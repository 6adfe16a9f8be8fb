// The conversions of platform/encoding: the own codec gives what glibc's
// converters give, every conversion to UTF-8 is well-formed, and valid UTF-8
// survives the trip through the system encoding unless a character could
// not be written (it then shows as a "?" the input did not hold).
// Input: bytes read both as system text and as UTF-8.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "platform/encoding/encoding.h"
#include "platform/encoding/gbk_codec.h"
#include "support/iconv_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const GbkCodec& codec = GbkCodec::Instance();

  std::string utf8 = GbkToUtf8(input);
  TARVIK_FUZZ_CHECK(reference::GbkToUtf8(input) == utf8);
  TARVIK_FUZZ_CHECK(codec.ToUtf8(input) == utf8);
  TARVIK_FUZZ_CHECK(IsValidUtf8(utf8));
  TARVIK_FUZZ_CHECK(Utf16ToUtf8(GbkToUtf16(input)) == utf8);

  std::string gbk = Utf8ToGbk(input);
  // glibc drops the tag characters U+E0000..E007F (F3 A0 80/81 ..) that the
  // codec writes; elsewhere the two agree.
  bool hasTag = input.find("\xF3\xA0\x80") != std::string_view::npos ||
                input.find("\xF3\xA0\x81") != std::string_view::npos;
  TARVIK_FUZZ_CHECK(hasTag || reference::Utf8ToGbk(input) == gbk);
  TARVIK_FUZZ_CHECK(codec.ToGbk(input) == gbk);
  TARVIK_FUZZ_CHECK(Utf16ToGbk(Utf8ToUtf16(input)) == gbk);

  // A character GBK and its four-byte sequences cannot write shows as "?".
  bool allWritten =
      std::count(gbk.begin(), gbk.end(), '?') == std::count(input.begin(), input.end(), '?');
  if (IsValidUtf8(input) && allWritten) {
    TARVIK_FUZZ_CHECK(GbkToUtf8(gbk) == input);
    TARVIK_FUZZ_CHECK(codec.ToUtf8(gbk) == input);
  }
  return 0;
}
