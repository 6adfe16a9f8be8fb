// Cookies taken from response headers and carried between requests: no cookie
// text ever gains a line break, the jar keeps its form ("; " at both ends),
// the last value merged for a name is the one the jar gives back, and merging
// the same cookies a second time changes nothing.
// Input: the cookie text a request carried NUL response headers (lines are
// cut at LF and joined by CR LF with no stray CR, as the HTTP component hands
// them over).
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fetch/cookie_merge.h"
#include "fuzz_input.h"
#include "http/cookie_jar.h"
#include "http/set_cookie_pairs.h"
#include "http/text_search.h"

namespace {

using namespace tarvik;

// |raw| in the form the HTTP component gives header texts: lines cut at LF,
// stray CRs dropped, each line ended by CR LF.
std::string HeaderText(std::string_view raw) {
  std::string text;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = std::min(raw.find('\n', start), raw.size());
    for (char c : raw.substr(start, end - start)) {
      if (c != '\r') text += c;
    }
    text += "\r\n";
    start = end + 1;
  }
  return text;
}

// The "name=value" parts of |text| as CookieJar::Merge reads them (split at
// ";", leading spaces off, parts without "=" skipped), as name and value.
std::vector<std::pair<std::string_view, std::string_view>> Parts(std::string_view text) {
  std::vector<std::pair<std::string_view, std::string_view>> parts;
  for (std::string_view part : http_text::Split(text, ";")) {
    while (part.starts_with(' ') || part.starts_with("\xA1\xA1")) {
      part.remove_prefix(part.starts_with(' ') ? 1 : 2);
    }
    size_t equals = part.find('=');
    if (equals != std::string_view::npos) {
      parts.emplace_back(part.substr(0, equals), part.substr(equals + 1));
    }
  }
  return parts;
}

// The jar's entries in sorted order.
std::vector<std::string> Entries(const CookieJar& jar) {
  std::vector<std::string> entries;
  for (std::string_view entry : http_text::Split(jar.Text(), "; ")) entries.emplace_back(entry);
  std::sort(entries.begin(), entries.end());
  return entries;
}

void CheckJarForm(const CookieJar& jar) {
  TARVIK_FUZZ_CHECK(jar.Text().starts_with("; ") && jar.Text().ends_with("; "));
  TARVIK_FUZZ_CHECK(!fuzz::HasLineBreak(jar.Text()));
}

// Merges |text| into a jar holding |start| once and twice, and checks what
// the jar then gives back for each name merged.
void CheckJarMerge(std::string_view start, std::string_view text) {
  CookieJar once;
  once.Replace(start);
  CheckJarForm(once);
  once.Merge(text);
  CheckJarForm(once);
  CookieJar twice = once;
  twice.Merge(text);
  TARVIK_FUZZ_CHECK(twice.Text() == once.Text());

  std::vector<std::pair<std::string_view, std::string_view>> parts = Parts(text);
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string_view name = parts[i].first, value = parts[i].second;
    // Only the last part naming a cookie decides its value.
    bool setLater = std::any_of(parts.begin() + i + 1, parts.end(),
                                [&](const auto& later) { return later.first == name; });
    if (!name.empty() && !setLater) TARVIK_FUZZ_CHECK(once.Get(name, false) == value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto fields = fuzz::Fields(data, size, 2);
  std::string carried(fields[0]);
  std::erase(carried, '\r');
  std::erase(carried, '\n');
  std::string headers = HeaderText(fields[1]);

  for (const std::string& pair : SetCookiePairs(headers)) {
    TARVIK_FUZZ_CHECK(!fuzz::HasLineBreak(pair) && pair.ends_with(';'));
  }
  std::string set = ResponseCookies(headers);
  TARVIK_FUZZ_CHECK(!fuzz::HasLineBreak(set));

  CheckJarMerge(carried, set);
  CheckJarMerge(carried, carried);
  for (bool ignoreEmpty : {false, true}) {
    // Merged rather than replaced: a replaced text may name a cookie twice,
    // and a deletion then removes one entry per response.
    CookieJar once;
    once.Merge(carried);
    once.MergeResponse(headers, ignoreEmpty);
    CheckJarForm(once);
    CookieJar twice = once;
    twice.MergeResponse(headers, ignoreEmpty);
    // A response that deletes a cookie and sets it again moves it to the
    // end each time, so only the entries must agree, not their order.
    TARVIK_FUZZ_CHECK(Entries(twice) == Entries(once));
  }

  std::string oldText = carried, newText = set;
  std::string merged = MergeCookieTexts(oldText, newText);
  TARVIK_FUZZ_CHECK(!fuzz::HasLineBreak(merged) && merged == oldText);
  std::string again = merged, sameNew = set;
  TARVIK_FUZZ_CHECK(MergeCookieTexts(again, sameNew) == merged);
  return 0;
}
