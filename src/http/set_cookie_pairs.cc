#include "http/set_cookie_pairs.h"

#include "http/text_search.h"
#include "text/text.h"

namespace tarvik {

namespace {

constexpr std::string_view kName = "Set-Cookie";

// The values of the Set-Cookie lines of |headers|, in order. Lines, and the
// ";" behind a pair, are found bytewise, so a value's last byte never pulls
// the next line or the attributes into the pair.
std::vector<std::string_view> SetCookieValues(std::string_view headers) {
  std::vector<std::string_view> values;
  for (std::string_view line : http_text::Split(headers, "\r\n")) {
    if (auto value = http_text::HeaderValue(line, kName)) values.push_back(*value);
  }
  return values;
}

// The pair part of a Set-Cookie value: up to its first ";".
std::string_view PairPart(std::string_view value) { return value.substr(0, value.find(';')); }

}  // namespace

std::vector<std::string> SetCookiePairs(std::string_view headers) {
  std::vector<std::string> pairs;
  for (std::string_view value : SetCookieValues(headers)) {
    std::string pair = http_text::TrimLeadingBlanks(PairPart(value));
    pair += ';';
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

bool IsDeletionPair(std::string_view pair) {
  return pair.ends_with("=deleted;") || pair.ends_with("=DELETED;") || pair.ends_with("=Deleted;");
}

std::string ResponseCookies(std::string_view headers) {
  std::string joined;
  for (const std::string& pair : SetCookiePairs(headers)) {
    if (IsDeletionPair(pair)) continue;
    joined += pair;
    joined += ' ';
  }
  if (joined.size() >= 2) joined.resize(joined.size() - 2);
  return joined;
}

std::string ResponseCookie(std::string_view headers, std::string_view name) {
  if (name.empty()) return {};
  std::string prefix = std::string(name) + "=";
  for (std::string_view value : SetCookieValues(headers)) {
    std::string_view pair = PairPart(value);
    if (StartsWithIgnoreCase(pair, prefix)) return std::string(pair.substr(prefix.size()));
  }
  return {};
}

}  // namespace tarvik
