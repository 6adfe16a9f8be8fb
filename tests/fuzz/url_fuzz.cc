// Links and redirect locations made absolute: ResolveLink (crawler) gives an
// http(s) URL without control bytes or nothing, AbsoluteLocation (http) keeps
// an http(s) base's scheme and adds no control byte, and SplitUrl gives the
// parts its header promises. A list page named by a pager (the link as its
// prefix) stays on its category's host, or is nothing. A Retry-After of
// digits means the same with leading zeros.
// Input: page URL NUL link.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "http/url_parts.h"
#include "platform/http/retry_after.h"
#include "site/link_resolver.h"
#include "site/site_address.h"
#include "text/text.h"

namespace {

using namespace tarvik;

bool IsHttpUrl(std::string_view url) {
  return StartsWithIgnoreCase(url, "http://") || StartsWithIgnoreCase(url, "https://");
}

void CheckSplit(std::string_view url) {
  UrlParts parts;
  TARVIK_FUZZ_CHECK(SplitUrl(url, parts) == !url.empty());
  if (url.empty()) return;
  TARVIK_FUZZ_CHECK(parts.scheme == "http://" || parts.scheme == "https://");
  TARVIK_FUZZ_CHECK(parts.path.starts_with('/'));
  TARVIK_FUZZ_CHECK(parts.host.find_first_of("/?#@") == std::string::npos);
  TARVIK_FUZZ_CHECK(parts.port > 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto fields = fuzz::Fields(data, size, 2);
  std::string_view page = fields[0], link = fields[1];

  std::string resolved = ResolveLink(page, link);
  TARVIK_FUZZ_CHECK(resolved.empty() || IsHttpUrl(resolved));
  TARVIK_FUZZ_CHECK(!fuzz::HasControlByte(resolved));

  if (IsHttpUrl(page) && !link.empty()) {
    std::string location = AbsoluteLocation(page, link);
    TARVIK_FUZZ_CHECK(IsHttpUrl(location));
    if (!fuzz::HasControlByte(page) && !fuzz::HasControlByte(link)) {
      TARVIK_FUZZ_CHECK(!fuzz::HasControlByte(location));
    }
  }
  CheckSplit(page);
  CheckSplit(link);
  CheckSplit(resolved);

  std::string listPage = ListPageUrl(page, link, 2);
  if (!listPage.empty()) {
    TARVIK_FUZZ_CHECK(HostKey(listPage) == HostKey(page));
    TARVIK_FUZZ_CHECK(listPage.ends_with("list_" + std::string(link) + "_2.html"));
  }

  if (!link.empty() && link.find_first_not_of("0123456789") == std::string_view::npos) {
    TARVIK_FUZZ_CHECK(RetryAfterMs("0000" + std::string(link)) == RetryAfterMs(link));
  }
  return 0;
}
