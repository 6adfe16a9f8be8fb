#include "crawler/stages/library_check.h"

#include "crawler/stages/download_stage.h"
#include "fetch/picture_check.h"
#include "platform/fs/file_system.h"
#include "text/text.h"

namespace tarvik {

LibraryCheck CheckLibrary(Ledger& ledger, const std::string& root, const LibraryProblem& problem,
                          const std::function<bool()>& stopped) {
  LibraryCheck check;
  for (const LedgerGallery& gallery : ledger.Galleries()) {
    ++check.galleries;
    const std::string folder = root + "\\" + gallery.folder;
    for (int32_t m = 1; m <= gallery.announced; ++m) {
      if (stopped && stopped()) {
        ledger.Flush();
        return check;
      }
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
      }
      std::string reason = "damaged on disk: ";
      reason += why;
      ledger.RecordFailure(gallery.url, m, reason, 0);
      problem(ShownPath(path), why);
    }
  }
  ledger.Flush();
  return check;
}

}  // namespace tarvik
