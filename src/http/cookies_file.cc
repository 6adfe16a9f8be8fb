/*
 * Turns the text of a cookies.txt into a list of cookies and picks from it those that fit a
 * request. Load gathers the whole file and passes it to Parse, which checks line by line and
 * replaces the stored list only when every line has passed. HeaderFor then filters that list by
 * scheme, expiry, domain and path without changing it, so one load can serve many requests. The
 * caller supplies the current time, and an error string must be given because failures write to
 * it.
 */
#include "http/cookies_file.h"

#include <cctype>
#include <charconv>

#include "http/url_parts.h"
#include "platform/fs/file_system.h"
#include "platform/language/catalogue.h"
#include "text/text.h"

namespace tarvik {
namespace {

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";
constexpr size_t kFields = 7;

bool SameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for a negative char other than EOF, which a byte
    // above 0x7F can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// TRUE or FALSE, as the format writes them (any letter case).
bool ReadFlag(std::string_view field, bool* flag) {
  if (SameAsciiText(field, "TRUE")) {
    *flag = true;
    return true;
  }
  if (SameAsciiText(field, "FALSE")) {
    *flag = false;
    return true;
  }
  return false;
}

// Whether a request to |host| may carry a cookie of |cookie|'s domain.
bool DomainMatches(const FileCookie& cookie, std::string_view host) {
  if (SameAsciiText(host, cookie.domain)) return true;
  if (!cookie.includeSubdomains || host.size() <= cookie.domain.size()) return false;
  // The position where a dot must separate the two: for host "a.shop" and domain "shop" it is 6 -
  // 4 - 1 = 1. Host "ashop" has "a" at position 0 instead and is refused, so a mere common ending
  // does not match. The size test above keeps the subtraction from wrapping.
  const size_t dot = host.size() - cookie.domain.size() - 1;
  return host[dot] == '.' && SameAsciiText(host.substr(dot + 1), cookie.domain);
}

// Whether |path| lies under the cookie's path: the same, or below it.
bool PathMatches(std::string_view cookiePath, std::string_view path) {
  if (cookiePath.empty() || cookiePath == "/") return true;
  if (!path.starts_with(cookiePath)) return false;
  // The prefix must end at a path boundary: "/shop" covers "/shop" and "/shop/cart" but not
  // "/shopping", while "/shop/" already ends in its boundary. The index is in range because equal
  // lengths were accepted first.
  return path.size() == cookiePath.size() || cookiePath.back() == '/' ||
         path[cookiePath.size()] == '/';
}

}  // namespace

bool CookiesFile::Parse(std::string_view text, std::string* error) {
  std::vector<FileCookie> cookies;
  int32_t number = 0;
  size_t at = 0;
  // With "<=", text after the last line feed is read too, even when it is empty; the step to end +
  // 1 then ends the loop.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Skipped lines count as well, so the number in a message is the one an editor shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    bool httpOnly = false;
    if (line.starts_with(kHttpOnlyPrefix)) {
      line.remove_prefix(kHttpOnlyPrefix.size());
      httpOnly = true;
    }
    // A line that had the prefix is never skipped, so one with nothing behind the prefix is
    // reported as malformed.
    if (!httpOnly &&
        (line.find_first_not_of(" \t") == std::string_view::npos || line.starts_with("#"))) {
      continue;
    }
    std::vector<std::string_view> fields;
    for (size_t from = 0;;) {
      const size_t tab = line.find('\t', from);
      // Empty fields are kept, since position alone tells the fields apart. For the last field
      // npos goes straight to substr, which takes the rest of the line.
      fields.push_back(line.substr(from, tab == std::string_view::npos ? tab : tab - from));
      if (tab == std::string_view::npos) break;
      from = tab + 1;
    }
    const std::string where = TrArgs("line %1: ", {ToDecimal(number)});
    // Some writers leave out the tab of an empty value.
    if (fields.size() == kFields - 1) fields.emplace_back();
    if (fields.size() != kFields) {
      *error = where + TrArgs(
                           "expected 7 fields separated by tabs (domain, subdomains, path, "
                           "secure, expiry, name, value), found %1",
                           {ToDecimal(static_cast<int32_t>(fields.size()))});
      return false;
    }
    FileCookie cookie;
    std::string_view domain = fields[0];
    // The dot does not decide whether subdomains are included; the second field alone does.
    if (domain.starts_with('.')) domain.remove_prefix(1);
    if (domain.empty()) {
      *error = where + Tr("the domain is empty");
      return false;
    }
    cookie.domain = domain;
    if (!ReadFlag(fields[1], &cookie.includeSubdomains) || !ReadFlag(fields[3], &cookie.secure)) {
      *error = where + Tr("the second and fourth fields must be TRUE or FALSE");
      return false;
    }
    cookie.path = fields[2].empty() ? "/" : std::string(fields[2]);
    const std::string_view expiry = fields[4];
    const auto parsed =
        std::from_chars(expiry.data(), expiry.data() + expiry.size(), cookie.expires);
    // The whole field must be used up, so "12x" and "1.5" are refused, as is a number too large
    // for 64 bits.
    if (expiry.empty() || parsed.ec != std::errc() || parsed.ptr != expiry.data() + expiry.size() ||
        cookie.expires < 0) {
      *error = where + TrArgs("the expiry \"%1\" is not a number of seconds since 1970",
                              {std::string(expiry)});
      return false;
    }
    if (fields[5].empty()) {
      *error = where + Tr("the cookie has no name");
      return false;
    }
    cookie.name = fields[5];
    cookie.value = fields[6];
    // A name or value that would break the header line is refused.
    for (std::string_view part : {std::string_view(cookie.name), std::string_view(cookie.value)}) {
      for (char c : part) {
        // Compared as unsigned so that non-ASCII bytes pass; a signed 0xC4 would be negative and
        // fall below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == ';') {
          *error = where + Tr("the cookie's name or value holds a control character or \";\"");
          return false;
        }
      }
    }
    cookies.push_back(std::move(cookie));
  }
  // Reached only when no line failed, so an earlier list survives a failed Parse. A text without
  // cookies succeeds and leaves the list empty.
  cookies_ = std::move(cookies);
  return true;
}

bool CookiesFile::Load(std::string_view gbkPath, std::string* error) {
  std::string text;
  // The pieces are joined before parsing because a line may run across two of them.
  if (!ReadFileInPieces(gbkPath, [&text](std::string_view piece) { text.append(piece); })) {
    *error = "cannot read the cookies file " + ShownPath(gbkPath);
    return false;
  }
  if (!Parse(text, error)) {
    *error = ShownPath(gbkPath) + ": " + *error;
    return false;
  }
  return true;
}

std::string CookiesFile::HeaderFor(std::string_view url, int64_t nowSeconds) const {
  UrlParts parts;
  if (!SplitUrl(url, parts)) return {};
  const bool https = parts.scheme == "https://";
  std::string_view path = parts.path;
  // The query and fragment are cut off first; otherwise "/shop?x=1" would not match the cookie
  // path "/shop", as "?" is no path boundary.
  path = path.substr(0, path.find_first_of("?#"));
  std::string header;
  for (const FileCookie& cookie : cookies_) {
    if (cookie.secure && !https) continue;
    // A cookie is already gone in the second it expires: 100 is left out at time 100 and sent at
    // 99.
    if (cookie.expires != 0 && cookie.expires <= nowSeconds) continue;
    if (!DomainMatches(cookie, parts.host) || !PathMatches(cookie.path, path)) continue;
    if (!header.empty()) header += "; ";
    // Cookies go out in file order, and entries of the same name that all match are all sent.
    header += cookie.name + "=" + cookie.value;
  }
  return header;
}

}  // namespace tarvik
