#include "site/site_markup.h"

#include <algorithm>
#include <vector>

namespace tarvik {
namespace {

constexpr char kCountFront[] = "\xB9\xB2";  // 共
constexpr char kCountBack[] = "\xD2\xB3";   // 页

// Whether the number |text| starts with (read as ToInt does, saturating)
// exceeds |cap|.
bool BeyondCap(std::string_view text, int32_t cap) { return ToInt(text) > cap; }

}  // namespace

PictureCount ReadPictureCount(std::string_view page) {
  PictureCount count;
  std::optional<ByteSpan> number = FindBetween(page, kCountFront, kCountBack);
  if (!number) return count;
  count.announcement =
      ByteSpan{number->begin - (sizeof kCountFront - 1), number->end + (sizeof kCountBack - 1)};
  count.countText = std::string(page.substr(number->begin, number->end - number->begin));
  count.beyondCap = BeyondCap(count.countText, kMaxPicturesPerGallery);
  count.pictures = std::clamp(ToInt(count.countText), 0, kMaxPicturesPerGallery);
  return count;
}

ListPagePlan PlanListPages(std::string_view countText) {
  ListPagePlan plan;
  if (ContainsText(countText, "_")) {
    std::vector<std::string> pieces = SplitText(countText, "_");
    // "6_" has no second piece: no pages, as for a count without digits.
    if (pieces.size() < 2) return plan;
    plan.prefix = pieces[0];
    plan.total = ToInt(pieces[1]);
    plan.beyondCap = BeyondCap(pieces[1], kMaxListPages);
  } else {
    plan.total = ToInt(countText);
    plan.beyondCap = BeyondCap(countText, kMaxListPages);
  }
  plan.total = std::clamp(plan.total, 0, kMaxListPages);
  return plan;
}

ListPageCount ReadListPageCount(std::string_view page, std::string_view front,
                                std::string_view back) {
  ListPageCount count;
  count.link = FindBetween(page, front, back);
  if (count.link) {
    std::string_view link = page.substr(count.link->begin, count.link->end - count.link->begin);
    count.countText = TextBetween(link, "list_", ".html");
    // Markers that enclose the bare number work as well.
    if (count.countText.empty()) count.countText = std::string(link);
  }
  count.plan = PlanListPages(count.countText);
  count.fromPager = count.plan.total >= 1;
  // A category small enough for one page has no pager: the page it was read
  // from is its only list page.
  if (!count.fromPager) count.plan = {"", 1};
  return count;
}

}  // namespace tarvik
