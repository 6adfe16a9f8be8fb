// Turning the links a site's pages hold into absolute URLs the crawler can
// fetch and cut numbers out of.
#pragma once

#include <string>
#include <string_view>

namespace tarvik {

// |link| made absolute against |pageUrl|, the page it was found on:
// "http://..." and "https://..." (any letter case) stay as they are, "//host/x"
// takes the page's scheme, "/x" the page's scheme and host, and anything else
// without a scheme is taken relative to the page's folder, with "." and ".."
// segments resolved. Surrounding spaces are trimmed. The result is always an
// http:// or https:// URL or empty text, which the crawler skips: empty for an
// empty link, one holding a control byte (CR, LF, ...), one with any other
// scheme ("javascript:", "mailto:", "file://", "http:x", ...), and a link
// needing resolution against a |pageUrl| that is no http(s) URL.
std::string ResolveLink(std::string_view pageUrl, std::string_view link);

}  // namespace tarvik
