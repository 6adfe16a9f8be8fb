#include "crawler/stages/gallery_stage.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "concurrency/active_task.h"
#include "crawler/stages/download_stage.h"
#include "crawler/stages/list_page_stage.h"
#include "crawler/stages/page_fetch.h"
#include "crawler/stages/pattern_search.h"
#include "crawler/state/image_job.h"
#include "http/http_request.h"
#include "mainwindow/control_ids.h"
#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/language/catalogue.h"
#include "regex/regex_object.h"
#include "site/link_resolver.h"
#include "site/site_address.h"
#include "site/site_markup.h"
#include "text/text.h"

namespace tarvik {
namespace {

// How a gallery entry of a list page was handled.
enum class Sighting {
  kNone,      // no usable link
  kRepeat,    // met before in this crawl
  kFinished,  // every announced picture already on disk: no request
  kStarted,   // read and its missing pictures queued
  kFailed,    // its page could not be read
};

// Pictures queued and not yet taken by a download task. A gallery waits for
// the queue to drain below this before it queues its own, so that a crawl
// of any size holds a bounded number of jobs: gallery pages are read much
// faster than their pictures are fetched.
constexpr int32_t kMaxQueuedPictures = 10'000;
constexpr int64_t kQueueCheckMs = 20;

// False when Stop came first.
bool WaitForRoomInQueue(Crawl& g) {
  Clock& clock = g.gate.GetClock();
  while (g.imageQueue.Count() > kMaxQueuedPictures) {
    if (!clock.SleepUntil(clock.NowMs() + kQueueCheckMs, *g.stopFlag)) return false;
  }
  return !g.StopRequested();
}

// The folder's own name: what follows the category folder.
std::string OwnName(const LedgerGallery& gallery) {
  size_t skip = gallery.category.empty() ? 0 : gallery.category.size() + 1;
  return gallery.folder.size() > skip ? gallery.folder.substr(skip) : gallery.folder;
}

// Adds one row to the results list under sharedLock: its number, the folder
// name and the picture count text; returns its number.
int32_t AddRow(Crawl& g, std::string_view title, std::string_view countText) {
  std::lock_guard<CriticalSection> lock(g.sharedLock);
  int32_t number = g.counters.nextRowNumber.fetch_add(1);
  int32_t row = g.window.ListAppendRow(kListResults);
  g.window.ListSetCell(kListResults, row, 0, ToDecimal(number));
  g.window.ListSetCell(kListResults, row, 1, title);
  g.window.ListSetCell(kListResults, row, 2, countText);
  g.window.ListSetCell(kListResults, row, 3, "");
  g.window.ListShowRow(kListResults, row);
  g.counters.galleryCount.fetch_add(1);
  return number;
}

// The row of a gallery a retry fetches again: the one it has had since the
// last crawl, updated; a new one when it has none.
int32_t RetriedGalleryRow(Crawl& g, const LedgerGallery& gallery, std::string_view countText) {
  std::optional<int32_t> row = g.galleries.RowOf(gallery.url);
  if (!row) return AddRow(g, OwnName(gallery), countText);
  g.window.ListSetCell(kListResults, *row - 1, 2, countText);
  g.window.ListShowRow(kListResults, *row - 1);
  return *row;
}

Sighting CollectGallery(Crawl& g, HttpRequest& request, const std::string& categoryFolder,
                        const ListedGallery& entry) {
  const std::string& galleryUrl = entry.url;
  if (galleryUrl.empty()) return Sighting::kNone;  // no link, or one holding control bytes
  // "Hot" and "new" lists overlap: a gallery is handled where it is met first.
  if (!g.galleries.FirstSighting(galleryUrl)) return Sighting::kRepeat;

  // A gallery whose pictures are all on disk costs no request.
  std::optional<LedgerGallery> known = g.ledger.Find(galleryUrl);
  if (known && known->announced > 0 &&
      PicturesOnDisk(g.crawlRoot + "\\" + known->folder, known->announced) == known->announced) {
    int32_t row = AddRow(g, OwnName(*known), ToDecimal(known->announced));
    g.galleries.NoteRow(row, {galleryUrl, g.crawlRoot + "\\" + known->folder, known->announced});
    SetProgressCell(g, row, known->announced, known->announced);
    g.counters.totalImageCount.fetch_add(known->announced);
    g.counters.skippedImageCount.fetch_add(known->announced);
    g.events.Add(GalleryEvent(galleryUrl, g.crawlRoot + "\\" + known->folder, known->title,
                              known->announced, known->announced));
    g.ledger.Touch(galleryUrl);
    return Sighting::kFinished;
  }

  PageResult galleryPage = FetchPage(g, request, galleryUrl);
  if (!galleryPage.ok) {
    // No folder and no row for a gallery that could not be read.
    ReportFailedPage(g, galleryUrl, galleryPage, PageKind::kGallery);
    return Sighting::kFailed;
  }
  PictureCount count = ReadPictureCount(galleryPage.text);
  if (!count.announcement || count.beyondCap) {
    // No count means the page is not what the crawl knows as a gallery page
    // (the site changed); a count beyond belief means a broken page. Either
    // way nothing of the gallery is fetched, and the report says why.
    FailPage(g, galleryUrl, PageKind::kGallery,
             !count.announcement
                 ? Tr("the gallery page shows no picture count (\"共<N>页\"): the site's markup "
                      "may have changed")
                 : TrArgs("the gallery page announces %1 pictures, more than the %2 a gallery "
                          "may have; none fetched",
                          {count.countText, ToDecimal(kMaxPicturesPerGallery)}));
    return Sighting::kFailed;
  }
  g.ledger.ClearPageFailure(galleryUrl);
  LedgerGallery claimed =
      g.ledger.Claim(galleryUrl, categoryFolder, entry.safeTitle, count.pictures);
  StartGallery(g, claimed, count.countText, {});
  return Sighting::kStarted;
}

}  // namespace

ListedGallery ListedGalleryAt(const RegexObject& regex, int32_t match, std::string_view listUrl) {
  ListedGallery entry;
  entry.url = ResolveLink(listUrl, regex.SubMatchText(match, 1));
  entry.title = regex.SubMatchText(match, 4);
  entry.safeTitle = SafeFolderName(entry.title);
  return entry;
}

int32_t PicturesOnDisk(const std::string& folder, int32_t announced) {
  int32_t onDisk = 0;
  for (int32_t m = 1; m <= announced; ++m) {
    if (PathExists(PicturePath(folder, m))) ++onDisk;
  }
  return onDisk;
}

void SetProgressCell(Crawl& g, int32_t row, int32_t onDisk, int32_t announced) {
  // "已下载" counts the gallery's pictures on disk, saved now or before, so a
  // finished gallery reads its full count.
  g.window.ListSetCell(kListResults, row - 1, 3, ToDecimal(onDisk));
  g.window.ListSetCell(kListResults, row - 1, 4, ToDecimal(onDisk) + "/" + ToDecimal(announced));
}

void StartGallery(Crawl& g, const LedgerGallery& gallery, std::string_view countText,
                  const std::vector<int32_t>& only) {
  std::string folder = g.crawlRoot + "\\" + gallery.folder;
  // An estimate makes no folder: it only counts what is there.
  const bool existed = PathExists(folder) != 0;
  bool folderReady = g.dryRun || existed || EnsureFolder(folder);

  // A folder made just now holds no picture: none is looked for in it.
  auto onDiskAt = [&](int32_t m) { return existed && PathExists(PicturePath(folder, m)) != 0; };
  std::vector<bool> present(static_cast<size_t>(gallery.announced) + 1, false);
  int32_t onDisk = 0;
  for (int32_t m = 1; m <= gallery.announced; ++m) {
    present[static_cast<size_t>(m)] = onDiskAt(m);
    onDisk += present[static_cast<size_t>(m)] ? 1 : 0;
  }
  std::vector<int32_t> wanted = only;
  if (only.empty()) {
    for (int32_t m = 1; m <= gallery.announced; ++m) wanted.push_back(m);
  }
  std::vector<int32_t> missing;
  for (int32_t m : wanted) {
    // A number past the announced count (the gallery shrank) is looked up alone.
    bool there = m <= gallery.announced ? present[static_cast<size_t>(m)] : onDiskAt(m);
    if (there) {
      g.ledger.ClearFailure(gallery.url, m);  // saved since it failed
    } else {
      missing.push_back(m);
    }
  }
  int32_t considered = static_cast<int32_t>(wanted.size());
  g.counters.totalImageCount.fetch_add(considered);
  g.counters.skippedImageCount.fetch_add(considered - static_cast<int32_t>(missing.size()));

  if (!missing.empty() && !g.dryRun && !WaitForRoomInQueue(g)) return;
  std::lock_guard<CriticalSection> lock(g.sharedLock);
  // Only a retry names the pictures; it keeps the rows of the last crawl.
  int32_t row = only.empty() ? AddRow(g, OwnName(gallery), countText)
                             : RetriedGalleryRow(g, gallery, countText);
  g.galleries.NoteRow(row, {gallery.url, folder, gallery.announced});
  SetProgressCell(g, row, onDisk, gallery.announced);
  g.events.Add(GalleryEvent(gallery.url, folder, gallery.title, gallery.announced,
                            considered - static_cast<int32_t>(missing.size())));
  if (!folderReady) {
    // Nothing of this gallery can be saved: fetching its pictures would only
    // throw them away.
    g.counters.failedImageCount.fetch_add(static_cast<int32_t>(missing.size()));
    const std::string reason =
        TrArgs("the gallery's folder could not be created; its %1 pictures were not fetched",
               {ToDecimal(static_cast<int32_t>(missing.size()))});
    g.report.Add(ReportKind::kPictureFailed, ShownPath(folder), reason);
    for (int32_t m : missing) {
      g.events.Add(PictureFailedEvent(ImageUrl(g.settings.ImageServer(), gallery.url, m),
                                      gallery.url, m, reason));
    }
    return;
  }
  if (g.dryRun) return;  // an estimate fetches no picture
  int32_t index = g.galleries.Add({gallery.url, folder, row, gallery.announced, onDisk});
  for (int32_t m : missing) g.imageQueue.PushText(EncodeImageJob({index, row, m}));
  // A picture loop takes every job queued while it runs; a task for each
  // lane starts the loops that do not run yet.
  const size_t tasks = std::min(missing.size(), static_cast<size_t>(Crawl::kPictureLanes));
  for (size_t i = 0; i < tasks; ++i) {
    if (!g.downloadPool.Post<DownloadImageTask>(g)) break;  // stopped meanwhile
  }
  g.WakePictureLoops();
}

void CollectGalleriesTask(Crawl& g) {
  HttpRequest listRequest;
  HttpRequest galleryRequest;
  RegexObject regex;

  std::string record;
  g.listPageQueue.PopBytes(&record);
  std::optional<ListPageJob> job = DecodeListPageJob(record);
  if (!job) return;
  if (g.collectPool.State() != PoolState::Running) return;
  ActiveTask active(g.counters.activeCollectTasks);

  std::string listUrl = ListPageUrl(job->categoryUrl, job->prefix, job->page);
  if (listUrl.empty()) {
    // The pager named a page that would leave the category's site.
    FailPage(g, job->categoryUrl, PageKind::kList,
             "list page " + ToDecimal(job->page) + " of the pager (\"list_" + job->prefix +
                 "_...\") is no address on the category's site; not fetched");
    return;
  }
  PageResult listPage;
  if (!job->pageText.empty()) {
    listPage.ok = true;  // read by the category stage already
    listPage.text = std::move(job->pageText);
  } else {
    listPage = FetchPage(g, listRequest, listUrl);
  }
  // A page that cannot be read says nothing about the next: the walk goes on.
  bool walkOn = job->walk && job->page < job->total;
  if (!listPage.ok) {
    ReportFailedPage(g, listUrl, listPage, PageKind::kList);
  } else {
    regex.SetMatchCap(kMaxGalleriesPerListPage);
    int32_t count = SearchPage(g, regex, g.settings.GalleryRegex(), listPage.text,
                               Tr(kGalleryRegexCaption), listUrl);
    if (regex.LastSearchFoundTooMany() || (count == 0 && !regex.LastSearchCutShort())) {
      // A real list page lists a few dozen galleries: none means the site
      // changed or the pattern is wrong, and thousands a broken page.
      FailPage(g, listUrl, PageKind::kList,
               count == 0
                   ? TrArgs("the gallery pattern (%1) matches nothing on this list page: the "
                            "site's markup may have changed, or the pattern is wrong",
                            {Tr(kGalleryRegexCaption)})
                   : TrArgs("the list page has more than %1 gallery entries (%2); none of them "
                            "read",
                            {ToDecimal(kMaxGalleriesPerListPage), Tr(kGalleryRegexCaption)}));
      return;
    }
    g.ledger.ClearPageFailure(listUrl);
    bool allFinished = true;
    for (int32_t j = 1; j <= count; ++j) {
      // After Stop the rest of the page would only add rows nobody downloads.
      if (g.collectPool.State() != PoolState::Running) return;
      Sighting sighting = CollectGallery(g, galleryRequest, job->categoryFolder,
                                         ListedGalleryAt(regex, j, listUrl));
      allFinished =
          allFinished && (sighting == Sighting::kFinished || sighting == Sighting::kRepeat);
    }
    // Update mode: a page of galleries all finished before means everything
    // older is finished too.
    if (count == 0 || allFinished) walkOn = false;
  }
  if (walkOn) {
    ListPageJob next = *job;
    ++next.page;
    next.pageText.clear();
    g.listPageQueue.PushBytes(EncodeListPageJob(next));
    g.collectPool.Post<CollectGalleriesTask>(g);
  }
}

}  // namespace tarvik
