// CheckLibrary: whether the pictures the ledger knows of are still whole on
// disk, judged by the same checks a download passes. A damaged picture is
// moved aside and, like a missing one, kept in the ledger as failed, so that
// a crawl with --retry-failed fetches both again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tarvik {

struct LibraryCheck {
  // Why no picture was looked at (no ledger, a crawl holds the folder), for
  // the user (GBK); empty when the check ran.
  std::string cannotRun;
  int32_t galleries = 0;
  int32_t pictures = 0;  // announced by the galleries, looked at
  int32_t whole = 0;
  int32_t damaged = 0;  // moved aside as "<n>.jpg.damaged"
  int32_t missing = 0;
  // Why the failures found could not be written to the ledger (GBK); empty
  // when they were.
  std::string ledgerError;
};

// One picture that is not whole: its path (GBK, as the system shows it) and
// why ("missing", "cut short: no JPEG end marker; moved to 7.jpg.damaged").
using LibraryProblem = std::function<void(const std::string& path, const std::string& why)>;

// Checks every announced picture of every gallery the ledger of the picture
// root |root| (GBK) holds, telling |problem| of each that is not whole and
// recording it failed in the ledger. The ledger is held as a crawl holds
// it, so no crawl writes the folder meanwhile; a folder without one gets
// none made. Ends early, with what was looked at so far, once |stopped|
// (may be empty) says so. One thread.
LibraryCheck CheckLibrary(const std::string& root, const LibraryProblem& problem,
                          const std::function<bool()>& stopped = {});

}  // namespace tarvik
