// The GBK text helpers of text/text.h against slow references built on the
// one character rule (GbkCharLength): a search finds the first character
// boundary holding the needle, splits and replacements cut only there, and
// trimming removes nothing but spaces.
// Input: text NUL needle NUL back marker NUL replacement.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "text/gbk_char.h"
#include "text/text.h"

namespace {

using namespace tarvik;

// The search as text.h states it, by walking every character boundary.
int32_t SlowFind(std::string_view text, std::string_view needle, int32_t start, bool ignoreCase) {
  // Positions are 1-based and a start must lie on a byte of the text. An empty text therefore
  // answers -1 for every start, even with an empty needle, as this test comes first.
  if (start < 1 || static_cast<size_t>(start) > text.size()) return -1;
  // An empty needle matches at start as given, with no check that start is a character boundary.
  if (needle.empty()) return start;
  std::string hay = ignoreCase ? ToLowerAscii(text) : std::string(text);
  std::string want = ignoreCase ? ToLowerAscii(needle) : std::string(needle);
  // The walk begins at byte 0 even for a later start, since only the bytes before a position tell
  // whether it begins a character.
  for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) {
    // A start inside a two-byte character moves on to the next boundary. With less text left than
    // the needle has bytes, compare sees a shorter piece and does not match.
    if (i + 1 >= static_cast<size_t>(start) && hay.compare(i, want.size(), want) == 0) {
      return static_cast<int32_t>(i) + 1;
    }
  }
  return -1;
}

// The separator must not be empty, or begin would stay where it is and the loop would not end.
// "a,b," cut at "," gives hit 2 and "a", begin 2, hit 4 and "b", begin 4; that is the text's size,
// so the last piece is "".
std::vector<std::string> SlowSplitKeepAll(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  size_t begin = 0;
  for (;;) {
    // The search gets the whole text and a start, not the remaining text, so that character
    // boundaries are still counted from the first byte.
    int32_t hit = begin < text.size()
                      ? SlowFind(text, separator, static_cast<int32_t>(begin) + 1, false)
                      : -1;
    if (hit < 0) break;
    pieces.emplace_back(text.substr(begin, hit - 1 - begin));
    begin = hit - 1 + separator.size();
  }
  pieces.emplace_back(text.substr(begin));
  return pieces;
}

std::string Join(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string joined;
  for (size_t i = 0; i < pieces.size(); ++i) joined.append(i ? separator : "").append(pieces[i]);
  return joined;
}

bool IsSpaceAt(std::string_view text, size_t i) {
  // \xA1\xA1 is the full-width space of GBK. The length test comes first, so a one-byte character
  // is compared with the plain space alone.
  return GbkCharLength(text, i) == 1 ? text[i] == ' ' : text.substr(i, 2) == "\xA1\xA1";
}

// True when every character of |text| from byte |from| on is a space and
// |from| is a character boundary.
bool SpacesFrom(std::string_view text, size_t from) {
  size_t i = 0;
  for (; i < from; i += GbkCharLength(text, i)) {
  }
  // If from lies within a two-byte character, the walk steps over it and i ends up greater.
  if (i != from) return false;
  for (; i < text.size(); i += GbkCharLength(text, i)) {
    if (!IsSpaceAt(text, i)) return false;
  }
  return true;
}

// True when |trimmed| is |text| less whole space characters at both ends.
bool IsTrimOf(std::string_view text, std::string_view trimmed) {
  for (size_t i = 0;; i += GbkCharLength(text, i)) {
    // The i bytes passed so far are the spaces cut in front, and what follows the match must be
    // spaces too. For " a " and "a", i = 0 fails, i = 1 matches and the rest from byte 2 is a
    // space. Spaces left standing in trimmed are accepted here; CheckTrimAndCase tests its ends.
    if (text.substr(i).starts_with(trimmed) && SpacesFrom(text, i + trimmed.size())) return true;
    if (i >= text.size() || !IsSpaceAt(text, i)) return false;
  }
}

void CheckSearches(std::string_view text, std::string_view needle) {
  auto size = static_cast<int32_t>(text.size());
  // For 10 bytes these are 1, 0, -1, 4, 5, 10 and 11: both ends, two places inside, and three
  // starts that must give -1.
  for (int32_t start : {1, 0, -1, size / 3 + 1, size / 2, size, size + 1}) {
    TARVIK_FUZZ_CHECK(FindText(text, needle, start) == SlowFind(text, needle, start, false));
    TARVIK_FUZZ_CHECK(FindTextIgnoreCase(text, needle, start) ==
                      SlowFind(text, needle, start, true));
  }
  if (!text.empty() && !needle.empty()) {
    TARVIK_FUZZ_CHECK(StartsWithIgnoreCase(text, needle) ==
                      (FindTextIgnoreCase(text, needle) == 1));
  }
}

void CheckTextBetween(std::string_view text, std::string_view front, std::string_view back) {
  for (int flags = 0; flags < 16; ++flags) {
    bool include = flags & 1, whole = flags & 2, fold = flags & 4;
    std::optional<int32_t> start;
    // A text of one byte or none makes this an explicit start of 0, which the search rejects,
    // unlike an absent start, which counts as 1.
    if (flags & 8) start = static_cast<int32_t>(text.size() / 2);
    std::string got = TextBetween(text, front, back, start, include, whole, fold);
    // This result stands when a marker is missing: the whole text if asked for, otherwise nothing.
    std::string expected = whole ? std::string(text) : std::string();
    int32_t p = SlowFind(text, front, start.value_or(1), fold);
    // For "x<a>y" with "<" and ">", p = 2, s = 3 and q = 4: with the markers substr(1, 3) is
    // "<a>", without them substr(2, 1) is "a". When p is -1 the sum has no meaning, so p is tested
    // before s is used.
    size_t s = p + front.size();  // 1-based position behind the front marker
    int32_t q =
        p >= 1 && s <= text.size() ? SlowFind(text, back, static_cast<int32_t>(s), fold) : -1;
    // A back marker where an empty front marker stands does not count.
    if (q > p) {
      expected = include ? std::string(text.substr(p - 1, q + back.size() - p))
                         : std::string(text.substr(s - 1, q - s));
    }
    TARVIK_FUZZ_CHECK(got == expected);
  }
}

void CheckSplitAndReplace(std::string_view text, std::string_view separator, std::string_view to) {
  if (text.empty() || separator.empty()) return;
  std::vector<std::string> all = SplitText(text, separator, EmptyPieces::kKeepAll);
  TARVIK_FUZZ_CHECK(all == SlowSplitKeepAll(text, separator));
  TARVIK_FUZZ_CHECK(Join(all, separator) == text);

  std::vector<std::string> innerOnly = all;
  // One empty piece at the end goes, no more: "a,," splits into "a", "", "" and keeps "a", "". The
  // list has at least one piece, so back() is valid.
  if (innerOnly.back().empty()) innerOnly.pop_back();
  TARVIK_FUZZ_CHECK(SplitText(text, separator, EmptyPieces::kKeepInnerDropLast) == innerOnly);
  std::vector<std::string> nonEmpty;
  for (const std::string& piece : all) {
    if (!piece.empty()) nonEmpty.push_back(piece);
  }
  TARVIK_FUZZ_CHECK(SplitText(text, separator, EmptyPieces::kDropAll) == nonEmpty);

  // Joining the pieces with the new text means a replacement is not searched again: "a" to "aa" in
  // "ba" gives "baa".
  TARVIK_FUZZ_CHECK(ReplaceAll(text, separator, to) == Join(all, to));
  TARVIK_FUZZ_CHECK(RemoveAll(text, separator) == Join(all, ""));
  TARVIK_FUZZ_CHECK(ReplaceAll(text, separator, separator) == text);
}

void CheckTrimAndCase(std::string_view text) {
  std::string trimmed = TrimText(text);
  TARVIK_FUZZ_CHECK(IsTrimOf(text, trimmed));
  size_t last = 0;  // start of the last character of |trimmed|
  // The last character is found from the front, because a byte at the end may be the second half
  // of a character.
  for (size_t i = 0; i < trimmed.size(); i += GbkCharLength(trimmed, i)) last = i;
  TARVIK_FUZZ_CHECK(trimmed.empty() || (!IsSpaceAt(trimmed, 0) && !IsSpaceAt(trimmed, last)));
  TARVIK_FUZZ_CHECK(TrimText(trimmed) == trimmed);

  std::string lower = ToLowerAscii(text);
  TARVIK_FUZZ_CHECK(lower.size() == text.size());
  for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) {
    for (size_t k = i; k < i + GbkCharLength(text, i); ++k) {
      // The second byte of a GBK character can have the value of a capital letter, as in \x81\x41,
      // and must stay as it is.
      bool folds = GbkCharLength(text, i) == 1 && text[k] >= 'A' && text[k] <= 'Z';
      TARVIK_FUZZ_CHECK(lower[k] == (folds ? text[k] - 'A' + 'a' : text[k]));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto fields = tarvik::fuzz::Fields(data, size, 4);
  std::string_view text = fields[0], needle = fields[1], back = fields[2], to = fields[3];
  // The needle serves as search word, front marker and separator in turn, so one input exercises
  // all three.
  CheckSearches(text, needle);
  CheckTextBetween(text, needle, back);
  CheckSplitAndReplace(text, needle, to);
  CheckTrimAndCase(text);
  return 0;
}
