#include "crawler/stages/library_check.h"

#include "crawler/stages/download_stage.h"
#include "fetch/picture_check.h"
#include "ledger/ledger.h"
#include "platform/fs/file_system.h"
#include "text/text.h"

namespace tarvik {

namespace {

// The ledger of |root| opened for the check, or why not: only one that is
// there already, and held against a crawl.
std::string OpenExisting(Ledger& ledger, const std::string& root) {
  LedgerOpenResult opened = ledger.Open(root, LedgerAccess::kRead);
  if (opened.status == LedgerStatus::kOpen) {
    ledger.Close();
    opened = ledger.Open(root, LedgerAccess::kCrawl);
  }
  return opened.status == LedgerStatus::kOpen ? std::string() : opened.message;
}

}  // namespace

LibraryCheck CheckLibrary(const std::string& root, const LibraryProblem& problem,
                          const std::function<bool()>& stopped) {
  LibraryCheck check;
  Ledger ledger;
  check.cannotRun = OpenExisting(ledger, root);
  if (!check.cannotRun.empty()) return check;
  // What is recorded must reach the file, or --retry-failed would not know.
  auto committed = [&ledger, &check] {
    if (!ledger.Flush()) check.ledgerError = ledger.WriteError();
    return check;
  };
  for (const LedgerGallery& gallery : ledger.Galleries()) {
    ++check.galleries;
    const std::string folder = root + "\\" + gallery.folder;
    for (int32_t m = 1; m <= gallery.announced; ++m) {
      if (stopped && stopped()) return committed();
      ++check.pictures;
      const std::string path = PicturePath(folder, m);
      if (!PathExists(path)) {
        ++check.missing;
        ledger.RecordFailure(gallery.url, m, "missing on disk", 0);
        problem(ShownPath(path), "missing");
        continue;
      }
      PictureCheck picture;
      std::string why;
      if (!ReadFileInPieces(path, [&picture](std::string_view piece) { picture.Feed(piece); })) {
        why = "cannot be read";
      } else {
        why = picture.Problem();
      }
      if (why.empty()) {
        ++check.whole;
        continue;
      }
      ++check.damaged;
      // Moved aside, not deleted: the bytes stay the user's to look at, and
      // the name is free for the picture fetched again.
      const std::string aside = ToDecimal(m) + ".jpg.damaged";
      std::string asidePath = folder;
      asidePath += '\\';
      asidePath += aside;
      if (RenamePath(path, asidePath)) {
        why += "; moved to ";
        why += aside;
      } else {
        // Left in place, it would count as saved to the next crawl.
        why += "; it could not be moved aside: delete it, and the next crawl fetches it again";
      }
      std::string reason = "damaged on disk: ";
      reason += why;
      ledger.RecordFailure(gallery.url, m, reason, 0);
      problem(ShownPath(path), why);
    }
  }
  return committed();
}

}  // namespace tarvik
