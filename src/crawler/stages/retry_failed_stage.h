// The stage that replaces the home page when only failed pictures are
// retried.
#pragma once

#include <string>

#include "crawler/state/crawl.h"

namespace tarvik {

// Queues a download job for every picture the ledger lists as failed that is
// still missing from disk, gallery by gallery with a row each, without a
// single page request; a listed picture found on disk is counted as skipped
// and its failure forgotten. With |onlyGallery| not empty, only the failures
// of that gallery. Runs on |crawl|'s thread, the ledger open.
void RunRetryFailedStage(Crawl& crawl, const std::string& onlyGallery);

}  // namespace tarvik
