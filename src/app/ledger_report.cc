/*
 * Two commands that judge a picture folder as it stands: RunReport compares the ledger's records
 * with the files on disk, and RunVerify lets CheckLibrary go through the folder and prints what it
 * finds. Both load the settings into a WindowModel first and take the folder from CrawlSettings.
 * Findings and totals go to stdout, the reasons for not running to stderr. The exit status is
 * kExitBadArguments when the work cannot start, kExitOk when nothing is amiss and kExitSomeFailed
 * otherwise, except that a stopped RunVerify returns the signal's status.
 */
#include "app/ledger_report.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "app/app_setup.h"
#include "crawler/stages/download_stage.h"
#include "crawler/stages/gallery_stage.h"
#include "crawler/stages/library_check.h"
#include "ledger/ledger.h"
#include "mainwindow/crawl_settings.h"
#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/process/process.h"
#include "platform/sync/stop_signals.h"
#include "platform/window/window_model.h"
#include "text/text.h"

namespace tarvik {
namespace {

using Json = nlohmann::ordered_json;

std::string Readable(const std::string& gbk) { return GbkToUtf8(gbk); }

std::string UtcTime(int64_t seconds) {
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&time, &utc);
  // A time with a four-digit year needs 23 characters and the terminator: 0 gives "1970-01-01
  // 00:00:00 UTC".
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

}  // namespace

int RunReport(const AppOptions& options) {
  WindowModel window;
  // Has to come before CrawlSettings, which works out the picture folder from what the window
  // holds.
  if (!ReadSettingsWithoutWindow(options, window)) return kExitBadArguments;
  std::string root = CrawlSettings(window, DataDirectory()).PictureRoot();

  Ledger ledger;
  LedgerOpenResult opened = ledger.Open(root, LedgerAccess::kRead);
  // This happens before anything is printed, so on failure stdout stays empty, with --json too.
  if (opened.status != LedgerStatus::kOpen) {
    PrintText(stderr, "tarvik: %s\n", Readable(opened.message).c_str());
    return kExitBadArguments;
  }

  // Lines of text, or the pieces of one JSON document.
  const bool json = options.json;
  // Explicit arrays, because a default Json is null: an empty list must come out as [].
  Json galleries = Json::array();
  Json failures = Json::array();
  Json pages = Json::array();

  int32_t complete = 0;
  int32_t incomplete = 0;
  int64_t onDiskTotal = 0;
  int64_t announcedTotal = 0;
  std::map<std::string, std::string> folderOf;  // gallery URL -> folder
  for (const LedgerGallery& gallery : ledger.Galleries()) {
    // Recorded for complete galleries too, as the failure loop further down needs the folder of
    // whichever gallery it meets.
    folderOf[gallery.url] = gallery.folder;
    const std::string folder = root + "\\" + gallery.folder;
    int32_t onDisk = PicturesOnDisk(folder, gallery.announced);
    // The verdict rests on the files counted, not on what the ledger says was saved. With 18 of 20
    // pictures present the totals grow by 18 and 20 and the gallery is incomplete; one that
    // announced 0 pictures counts as complete.
    onDiskTotal += onDisk;
    announcedTotal += gallery.announced;
    (onDisk >= gallery.announced ? complete : incomplete) += 1;
    if (json) {
      galleries.push_back({{"url", Readable(gallery.url)},
                           {"title", Readable(gallery.title)},
                           {"folder", NativePath(folder)},
                           {"pictures", gallery.announced},
                           {"on_disk", onDisk},
                           {"complete", onDisk >= gallery.announced},
                           {"last_seen", UtcTime(gallery.lastSeen)}});
    } else if (onDisk < gallery.announced) {
      // Text output names only the incomplete galleries, while the JSON document lists the
      // complete ones as well.
      PrintText(stdout, "incomplete: %s (%s): %d of %d pictures on disk\n",
                NativePath(gallery.folder).c_str(), Readable(gallery.title).c_str(), onDisk,
                gallery.announced);
    }
  }
  int32_t failed = 0;
  for (const LedgerFailure& failure : ledger.Failures()) {
    // A failure may belong to a URL that is not among the ledger's galleries. Its folder is then
    // shown as "?", the disk is not consulted and the failure counts.
    auto folder = folderOf.find(failure.galleryUrl);
    std::string picture =
        PicturePath(folder == folderOf.end() ? std::string("?") : folder->second, failure.number);
    // Saved by hand or by a crawl since: the disk is the truth.
    std::string path = root;
    path += "\\";
    path += picture;
    if (folder != folderOf.end() && PathExists(path)) continue;
    // Counted before the output forms part, so text and JSON give the same total.
    ++failed;
    if (json) {
      failures.push_back({{"gallery", Readable(failure.galleryUrl)},
                          {"picture", failure.number},
                          {"path", NativePath(path)},
                          {"reason", Readable(failure.reason)},
                          {"time", UtcTime(failure.time)}});
      continue;
    }
    // The reason already says how many attempts were made.
    PrintText(stdout, "failed: %s (picture %d of %s): %s (%s)\n", NativePath(picture).c_str(),
              failure.number, Readable(failure.galleryUrl).c_str(),
              Readable(failure.reason).c_str(), UtcTime(failure.time).c_str());
  }
  // Pages given up: a gallery whose page failed has no folder and shows
  // nowhere above; a failed list page hides the galleries it lists.
  int32_t galleryPages = 0;
  int32_t listPages = 0;
  for (const LedgerPageFailure& page : ledger.PageFailures()) {
    // A kind other than kGallery is counted and shown as a list page.
    bool gallery = page.kind == LedgerPageKind::kGallery;
    (gallery ? galleryPages : listPages) += 1;
    if (json) {
      pages.push_back({{"url", Readable(page.url)},
                       {"kind", gallery ? "gallery" : "list"},
                       {"reason", Readable(page.reason)},
                       {"time", UtcTime(page.time)}});
      continue;
    }
    PrintText(stdout, "failed page: %s (%s): %s (%s)\n", Readable(page.url).c_str(),
              gallery ? "gallery page" : "list page", Readable(page.reason).c_str(),
              UtcTime(page.time).c_str());
  }
  // A failed page spoils the result even if the known galleries are full: five complete galleries
  // and one failed list page still end with kExitSomeFailed. An empty ledger counts as whole.
  const bool whole = incomplete == 0 && failed == 0 && galleryPages == 0 && listPages == 0;
  if (json) {
    // The three arrays are moved into the document and must not be read after this.
    Json document = {{"folder", NativePath(root)},
                     {"complete", whole},
                     {"totals",
                      {{"galleries", complete + incomplete},
                       {"complete", complete},
                       {"incomplete", incomplete},
                       {"pictures", announcedTotal},
                       {"on_disk", onDiskTotal},
                       {"failed", failed},
                       {"gallery_pages_failed", galleryPages},
                       {"list_pages_failed", listPages}}},
                     {"galleries", std::move(galleries)},
                     {"failures", std::move(failures)},
                     {"failed_pages", std::move(pages)}};
    // Written in one go after the loops, so stdout holds a single document. Bytes that are not
    // valid UTF-8 are replaced, where the default handler would throw.
    WriteText(stdout, document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
    return whole ? kExitOk : kExitSomeFailed;
  }
  // The pictures figure reads on disk/announced, such as 18/20. The casts match %lld, since
  // int64_t is plain long on some platforms.
  PrintText(stdout,
            "totals: galleries=%d complete=%d incomplete=%d pictures=%lld/%lld failed=%d "
            "gallery_pages_failed=%d list_pages_failed=%d\n",
            complete + incomplete, complete, incomplete, static_cast<long long>(onDiskTotal),
            static_cast<long long>(announcedTotal), failed, galleryPages, listPages);
  return whole ? kExitOk : kExitSomeFailed;
}

int RunVerify(const AppOptions& options) {
  WindowModel window;
  if (!ReadSettingsWithoutWindow(options, window)) return kExitBadArguments;
  std::string root = CrawlSettings(window, DataDirectory()).PictureRoot();
  // Installed before the check begins, so a signal that arrives during it shows in StopSignal(),
  // which the second callback hands to CheckLibrary.
  InstallStopSignals();
  LibraryCheck check = CheckLibrary(
      root,
      [](const std::string& path, const std::string& why) {
        PrintText(stdout, "%s: %s\n", Readable(path).c_str(), Readable(why).c_str());
        // Flushed after each finding so that it appears at once even when stdout is a pipe or a
        // file.
        std::fflush(stdout);
      },
      [] { return StopSignal() != 0; });
  // Here there are no counts worth printing. A ledgerError is different: the totals are still
  // shown, but the exit status cannot be kExitOk.
  if (!check.cannotRun.empty()) {
    PrintText(stderr, "tarvik: %s\n", Readable(check.cannotRun).c_str());
    return kExitBadArguments;
  }
  PrintText(stdout, "verify: galleries=%d pictures=%d whole=%d damaged=%d missing=%d\n",
            check.galleries, check.pictures, check.whole, check.damaged, check.missing);
  if (!check.ledgerError.empty()) {
    PrintText(stderr, "tarvik: ledger: %s\n", Readable(check.ledgerError).c_str());
  }
  // Comes after the totals, so a stopped check still shows its counts, and before the verdict, so
  // an unfinished check that met no damage is not reported as success.
  if (StopSignal() != 0) return StopStatus(StopSignal());
  const int32_t notWhole = check.damaged + check.missing;
  // The message says the pictures are marked failed, which cannot be promised after a ledger
  // error, so it is left out then.
  if (notWhole > 0 && check.ledgerError.empty()) {
    PrintText(stderr,
              "tarvik: %d pictures are marked failed; tarvik --headless --retry-failed with "
              "the same picture folder fetches them again\n",
              notWhole);
  }
  return notWhole == 0 && check.ledgerError.empty() ? kExitOk : kExitSomeFailed;
}

}  // namespace tarvik
