// Searches, TextBetween and case folding.
#include <algorithm>
#include <limits>

#include "text/char_boundary.h"
#include "text/text.h"

namespace tarvik {
namespace {

using text_internal::CharLength;
using text_internal::FindAtBoundary;

// Highest value a 1-based result can take. A 0-based hit must stay below it, because FindFrom adds
// 1 before returning.
constexpr size_t kMaxPosition = static_cast<size_t>(std::numeric_limits<int32_t>::max());

// Positions are 1-based and -1 means not found. A start past the end fails before the needle is
// looked at, so an empty text contains nothing, not even an empty needle.
int32_t FindFrom(std::string_view text, std::string_view needle, int32_t start) {
  if (start < 1 || static_cast<size_t>(start) > text.size()) return -1;
  if (needle.empty()) return start;
  // A start on the second byte of a character moves on to the next character.
  size_t hit = FindAtBoundary(text, needle, static_cast<size_t>(start) - 1);
  if (hit == std::string_view::npos || hit >= kMaxPosition) return -1;
  return static_cast<int32_t>(hit) + 1;
}

}  // namespace

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size();) {
    size_t n = CharLength(text, i);
    // Only single-byte characters are folded: in the pair C4 41 the 0x41 is half a character, not
    // an "A".
    if (n == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
    i += n;
  }
  return out;
}

int32_t FindText(std::string_view text, std::string_view needle, int32_t start) {
  return FindFrom(text, needle, start);
}

int32_t FindTextIgnoreCase(std::string_view text, std::string_view needle, int32_t start) {
  // Folding keeps every byte in place, so positions in the folded text are
  // positions in the original.
  return FindFrom(ToLowerAscii(text), ToLowerAscii(needle), start);
}

bool ContainsText(std::string_view text, std::string_view needle) {
  return FindText(text, needle, 1) != -1;
}

// For "a[bc]d" with "[" and "]", p is 2, s is 3 and q is 5, giving the 0-based span 2 to 4, which
// is "bc".
std::optional<ByteSpan> FindBetween(std::string_view text, std::string_view front,
                                    std::string_view back, std::optional<int32_t> start,
                                    bool ignoreCase) {
  auto find = ignoreCase ? FindTextIgnoreCase : FindText;
  int32_t p = find(text, front, start.value_or(1));
  if (p < 1) return std::nullopt;
  int64_t s = int64_t{p} + static_cast<int64_t>(front.size());
  if (s > static_cast<int64_t>(text.size())) return std::nullopt;
  int32_t q = find(text, back, static_cast<int32_t>(s));
  // Catches -1 as well. With a front marker that is not empty, "[]" still passes and gives an
  // empty span, which differs from nullopt.
  if (q <= p) return std::nullopt;
  return ByteSpan{static_cast<size_t>(s) - 1, static_cast<size_t>(q) - 1};
}

std::string TextBetween(std::string_view text, std::string_view front, std::string_view back,
                        std::optional<int32_t> start, bool includeMarkers, bool wholeIfMissing,
                        bool ignoreCase) {
  std::optional<ByteSpan> span = FindBetween(text, front, back, start, ignoreCase);
  // By default a missing marker and an empty gap both come back as empty text; FindBetween tells
  // them apart.
  if (!span) return wholeIfMissing ? std::string(text) : std::string();
  if (includeMarkers) {
    // Cannot go below zero, since the span starts right after the front marker. In "a[bc]d" this
    // is 1, and the length 4 + 1 - 1 yields "[bc]".
    size_t begin = span->begin - front.size();
    return std::string(text.substr(begin, span->end + back.size() - begin));
  }
  return std::string(text.substr(span->begin, span->end - span->begin));
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  // Fold whole characters of the text, so a second byte that happens to be
  // an ASCII letter is never folded.
  return ToLowerAscii(text.substr(0, prefix.size())) == ToLowerAscii(prefix);
}

}  // namespace tarvik
