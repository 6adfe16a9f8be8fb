/*
 * Merges the cookies a response set into those its request carried, working on cleaned
 * "name=value" items. Names decide which old items survive, whole items decide what counts as a
 * repeat. The string arguments of the merge are both input and output.
 */
#include "fetch/cookie_merge.h"

#include <vector>

#include "http/text_search.h"
#include "text/text.h"

namespace tarvik {

namespace {

// |text| split at ";" (bytewise: a value may end in any byte), each item
// with the spaces around its name and its value removed.
std::vector<std::string> CleanItems(std::string_view text) {
  std::vector<std::string> items;
  for (std::string_view piece : http_text::Split(text, ";")) {
    size_t equals = piece.find('=');
    if (equals == std::string_view::npos) {
      items.push_back(TrimText(piece));
    } else {
      // Only the first "=" divides the item, so "a = b=c" becomes "a=b=c".
      items.push_back(TrimText(piece.substr(0, equals)) + "=" + TrimText(piece.substr(equals + 1)));
    }
  }
  return items;
}

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
  std::string joined;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) joined += separator;
    joined += items[i];
  }
  return joined;
}

}  // namespace

std::string CookieName(std::string_view item) { return TrimText(item.substr(0, item.find('='))); }

std::string RemoveDuplicates(std::string_view text, std::string_view separator) {
  std::vector<std::string> kept;
  for (std::string_view piece : http_text::Split(text, separator)) {
    bool seen = false;
    for (const std::string& earlier : kept) seen = seen || earlier == piece;
    if (!seen) kept.emplace_back(piece);
  }
  return Join(kept, separator);
}

// With old "a=1; b=2" and new "a=deleted; c=3" the result is "c=3; b=2": the new "a" keeps the old
// one out and is then dropped itself. Two new items of one name but different values both stay.
std::string MergeCookieTexts(std::string& oldCookies, std::string& newCookies) {
  std::vector<std::string> oldItems = CleanItems(oldCookies);
  std::vector<std::string> merged = CleanItems(newCookies);
  oldCookies = Join(oldItems, ";");
  newCookies = Join(merged, ";");
  std::vector<std::string> names;
  names.reserve(merged.size());
  for (const std::string& item : merged) names.push_back(CookieName(item));
  // Earlier old items count too, so of several with one name the first wins.
  for (std::string& item : oldItems) {
    std::string name = CookieName(item);
    bool named = false;
    for (const std::string& known : names) named = named || known == name;
    if (named) continue;
    merged.push_back(std::move(item));
    names.push_back(std::move(name));
  }
  std::vector<std::string> kept;
  for (std::string& item : merged) {
    // This must come after the merge: dropped earlier, a deleted name would no longer hold back
    // the old cookie of that name.
    if (!item.ends_with("=deleted")) kept.push_back(std::move(item));
  }
  oldCookies = RemoveDuplicates(Join(kept, "; "), "; ");
  return oldCookies;
}

}  // namespace tarvik
