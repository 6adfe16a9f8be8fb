#include "crawler/rules/page_excerpt.h"

#include <algorithm>

#include "text/gbk_char.h"

namespace tarvik {
namespace {

// Where page text is left out: before the first piece, between two, after
// the last.
constexpr char kLeftOutFirst[] = "...\n";
constexpr char kLeftOutBetween[] = "\n...\n";
constexpr char kLeftOutLast[] = "\n...";

// How far a piece grows to begin or end with a whole line.
constexpr size_t kLineSlack = 80;

// Character boundaries of a page, found in one walk forward: the positions
// asked for must not go back.
class BoundaryWalk {
 public:
  explicit BoundaryWalk(std::string_view page) : page_(page) {}

  // The last boundary at or before |pos|.
  size_t AtOrBefore(size_t pos) {
    while (at_ < page_.size()) {
      size_t next = at_ + GbkCharLength(page_, at_);
      if (next > pos) break;
      at_ = next;
    }
    return at_;
  }

  // The first boundary at or after |pos| (the page's end at most).
  size_t AtOrAfter(size_t pos) {
    while (at_ < pos && at_ < page_.size()) at_ += GbkCharLength(page_, at_);
    return at_;
  }

 private:
  std::string_view page_;
  size_t at_ = 0;  // a boundary
};

// The last boundary of |page| at or before |limit|, walking from the
// boundary |from|.
size_t BoundaryBefore(std::string_view page, size_t from, size_t limit) {
  while (from < page.size()) {
    size_t next = from + GbkCharLength(page, from);
    if (next > limit) break;
    from = next;
  }
  return from;
}

}  // namespace

PageExcerpt CutExcerpt(std::string_view page, const std::vector<ByteSpan>& spans, size_t context,
                       size_t maxBytes) {
  PageExcerpt excerpt;
  BoundaryWalk walk(page);
  if (spans.empty()) {
    size_t end = walk.AtOrAfter(std::min(page.size(), 2 * context));
    excerpt.text = page.substr(0, end);
    if (end < page.size()) excerpt.text += kLeftOutLast;
    return excerpt;
  }
  // The windows around the spans, merged where they meet.
  std::vector<ByteSpan> windows;
  for (const ByteSpan& span : spans) {
    size_t begin = span.begin > context ? span.begin - context : 0;
    size_t end = std::min(page.size(), span.end + context);
    // Whole lines where they end close by. A line feed is never part of a
    // double-byte character, so the byte after one begins a character.
    // Else whole tags, since markup cut mid-token reads as noise ("E html>").
    // "<" and ">" are never part of a double-byte character either.
    size_t lineStart = page.rfind('\n', begin);
    size_t tagStart = page.rfind('<', begin);
    if (lineStart != std::string_view::npos && begin - lineStart <= kLineSlack) {
      begin = lineStart + 1;
    } else if (tagStart != std::string_view::npos && begin - tagStart <= kLineSlack) {
      begin = tagStart;
    }
    size_t lineEnd = page.find('\n', end);
    size_t tagEnd = end > 0 ? page.find('>', end - 1) : std::string_view::npos;
    if (lineEnd != std::string_view::npos && lineEnd - end <= kLineSlack) {
      end = lineEnd;
    } else if (tagEnd != std::string_view::npos && tagEnd + 1 - end <= kLineSlack) {
      end = tagEnd + 1;
    }
    if (!windows.empty() && begin <= windows.back().end) {
      windows.back().end = std::max(windows.back().end, end);
    } else {
      windows.push_back({begin, end});
    }
  }
  size_t shownEnd = 0;  // where the last piece ended in the page
  size_t next = 0;      // the first span not yet placed
  bool full = false;
  for (const ByteSpan& window : windows) {
    size_t begin = walk.AtOrBefore(window.begin);
    size_t end = walk.AtOrAfter(window.end);
    if (begin > shownEnd || (excerpt.text.empty() && begin > 0)) {
      excerpt.text += excerpt.text.empty() ? kLeftOutFirst : kLeftOutBetween;
    }
    size_t room = maxBytes > excerpt.text.size() ? maxBytes - excerpt.text.size() : 0;
    if (end - begin > room) {
      end = BoundaryBefore(page, begin, begin + room);
      full = true;
    }
    size_t offset = excerpt.text.size();
    excerpt.text += page.substr(begin, end - begin);
    for (; next < spans.size() && spans[next].begin < end; ++next) {
      const ByteSpan& span = spans[next];
      size_t from = std::max(span.begin, begin);
      size_t to = std::min(span.end, end);
      if (to > from) excerpt.highlights.push_back({offset + from - begin, offset + to - begin});
    }
    shownEnd = end;
    if (full) break;
  }
  if (shownEnd < page.size()) excerpt.text += kLeftOutLast;
  return excerpt;
}

}  // namespace tarvik
