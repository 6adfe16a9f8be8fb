#include "crawler/stages/retry_failed_stage.h"

#include <optional>
#include <string>
#include <vector>

#include "crawler/stages/gallery_stage.h"
#include "site/site_markup.h"
#include "text/text.h"

namespace tarvik {

void RunRetryFailedStage(Crawl& g, const std::string& onlyGallery) {
  std::vector<LedgerFailure> failures = g.ledger.Failures();  // by gallery, then number
  size_t i = 0;
  while (i < failures.size()) {
    const std::string url = failures[i].galleryUrl;
    std::vector<int32_t> numbers;
    for (; i < failures.size() && failures[i].galleryUrl == url; ++i) {
      // Only numbers a gallery can have; a hand-edited ledger may hold others.
      if (failures[i].number >= 1 && failures[i].number <= kMaxPicturesPerGallery) {
        numbers.push_back(failures[i].number);
      }
    }
    if (!onlyGallery.empty() && url != onlyGallery) continue;
    std::optional<LedgerGallery> gallery = g.ledger.Find(url);
    // Failures are recorded only for claimed galleries; a ledger edited by
    // hand may still hold others, which have no folder to go to.
    if (!gallery || numbers.empty() || !g.galleries.FirstSighting(url)) continue;
    StartGallery(g, *gallery, ToDecimal(gallery->announced), numbers);
  }
}

}  // namespace tarvik
