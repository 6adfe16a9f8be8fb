// HtmlEscaped (text): whatever a site's page holds, the rule
// tester's report shows it as text: read as the viewer reads it (GBK decoded
// character by character), the escaped text holds no "<", ">", quote or
// apostrophe, and every "&" starts an entity.
// Input: page text (GBK).
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "platform/encoding/encoding.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string shown = GbkToUtf8(HtmlEscaped(text));
  TARVIK_FUZZ_CHECK(shown.find_first_of("<>\"'") == std::string::npos);
  for (size_t at = shown.find('&'); at != std::string::npos; at = shown.find('&', at + 1)) {
    std::string_view rest = std::string_view(shown).substr(at);
    TARVIK_FUZZ_CHECK(rest.starts_with("&amp;") || rest.starts_with("&lt;") ||
                      rest.starts_with("&gt;") || rest.starts_with("&quot;") ||
                      rest.starts_with("&#39;"));
  }
  return 0;
}
