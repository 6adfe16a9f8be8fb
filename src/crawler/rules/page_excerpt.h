// Cutting the pieces of a page that show what a rule matched, for the rule
// check's report.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace tarvik {

struct PageExcerpt {
  std::string text;                  // GBK, cut at character boundaries
  std::vector<ByteSpan> highlights;  // within |text|, in order
};

// Bytes of the page kept on each side of a highlight, and the most an
// excerpt holds.
inline constexpr size_t kExcerptContext = 160;
inline constexpr size_t kMaxExcerptBytes = 6000;

// The pieces of |page| around |spans| (in order, not overlapping, within the
// page): |context| bytes on each side, widened to whole lines where a line
// ends within a few dozen bytes, else to whole tags where one does, and to
// whole characters, with
// pieces that meet merged and a line "..." wherever page text is left out
// (also before the first piece and after the last). The spans become the
// excerpt's highlights; once the pieces reach |maxBytes| the rest is left
// out, a span cut at the end included only as far as it goes. Without spans,
// the first 2 * |context| bytes of the page.
PageExcerpt CutExcerpt(std::string_view page, const std::vector<ByteSpan>& spans,
                       size_t context = kExcerptContext, size_t maxBytes = kMaxExcerptBytes);

}  // namespace tarvik
