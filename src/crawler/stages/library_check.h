// CheckLibrary: whether the pictures the ledger knows of are still whole on
// disk, judged by the same checks a download passes. A damaged picture is
// moved aside and, like a missing one, kept in the ledger as failed, so that
// a crawl with --retry-failed fetches both again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ledger/ledger.h"

namespace tarvik {

struct LibraryCheck {
  int32_t galleries = 0;
  int32_t pictures = 0;  // announced by the galleries, looked at
  int32_t whole = 0;
  int32_t damaged = 0;  // moved aside as "<n>.jpg.damaged"
  int32_t missing = 0;
};

// One picture that is not whole: its path (GBK, as the system shows it) and
// why ("missing", "cut short: no JPEG end marker; moved to 7.jpg.damaged").
using LibraryProblem = std::function<void(const std::string& path, const std::string& why)>;

// Checks every announced picture of every gallery |ledger| (open for a
// crawl) holds under |root| (GBK), telling |problem| of each that is not
// whole and recording it failed in the ledger. Ends early, with what was
// looked at so far, once |stopped| (may be empty) says so. One thread.
LibraryCheck CheckLibrary(Ledger& ledger, const std::string& root, const LibraryProblem& problem,
                          const std::function<bool()>& stopped = {});

}  // namespace tarvik
