// What the demo gallery site serves: its size, its pictures, and the faults
// and delays it injects. A plain value; DemoSite copies it at construction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// How one picture misbehaves.
enum class PictureFaultKind {
  kNotFound,          // always 404
  kServerErrorFirst,  // 500 for the first |count| requests, then the picture
  kTruncatedBody,     // full Content-Length, half the body, then the connection closes
  kResetConnection,   // the connection is reset before any byte of the answer
  kStall,             // |stallMs| of silence, then the picture
  kTrickle,           // the picture one byte every |stallMs|
  kEndless,           // a chunked body that never ends
  kRateLimited,       // 429 with "Retry-After: <stallMs / 1000>" for the first |count| requests
  kHtmlUntyped,       // 200 with an HTML error page and no Content-Type
  kHtmlAsJpeg,        // 200 with an HTML error page sent as image/jpeg
  kCutUnsized,        // no Content-Length: half the picture, then the connection closes
  kGzipped,           // the picture gzip-compressed, though nobody asked for it
};

// A fault bound to picture |image| (from 1) of gallery |gallery| (its number).
struct PictureFault {
  int gallery = 0;
  int image = 0;
  PictureFaultKind kind = PictureFaultKind::kNotFound;
  int count = 1;    // kServerErrorFirst only
  int stallMs = 0;  // kStall and kTrickle; kRateLimited: the Retry-After, in ms
};

struct DemoOptions {
  // Categories come from the site's fixed slug table, in the order
  // xinggan, qingchun, mingxing, qipao, chemo, xiaohua; 1 to 6 of them.
  int categories = 3;
  int listPagesPerCategory = 3;
  int galleriesPerListPage = 6;
  // Each gallery gets a picture count in [minPictures, maxPictures], fixed by
  // its number.
  int minPictures = 8;
  int maxPictures = 20;
  int pictureWidth = 480;
  int pictureHeight = 360;
  int jpegQuality = 85;
  // Every picture request answered 429 with "Retry-After: <this>" (seconds):
  // a site that asks for a long pause. 0 for none.
  int pictureRetryAfterSeconds = 0;
  // A cookie ("name=value") every page and picture request must carry, as a
  // site behind a login or an age check wants; others are answered 403.
  // Empty for none.
  std::string requiredCookie;
  // Bytes of filler inside each picture (comment segments behind its start
  // marker, rounded up to whole segments), made as they are sent: pictures of
  // any size without holding them.
  int64_t picturePadding = 0;
  // Index (from 0) of a category whose own pages are served in UTF-8 instead
  // of GBK; -1 for none. The home page stays GBK.
  int utf8Category = -1;
  // Gives the first galleries titles that try to escape or break a folder
  // name: "../", "/", "\", "..", control bytes, a GBK character whose second
  // byte is 0x5C, a 150-character title.
  bool hostileTitles = false;
  // Gives the first twelve galleries titles that are equal, or equal once
  // made safe as folder names: "同名图集" three times, "dot.", "dot", "dot ",
  // "a/b", "a:b", "a_b", "..", ".", " ".
  bool sharedTitles = false;
  // Lists the first gallery of each category's first list page again on the
  // category's last list page, as "hot" and "new" lists overlap.
  bool relistGalleries = false;
  // The home page names its own menu entry "主页" instead of "首页", as
  // after a redesign: the default front marker of the category menu is
  // nowhere on the page.
  bool brokenMenuMarker = false;
  // Categories live under slugs the crawler's table does not know
  // ("xinggan-2024"), as after the site moved its sections; the menu's names
  // stay as they were.
  bool newSlugs = false;
  // A redesign the crawl's patterns do not know: the first category's list
  // pages write their gallery links with one more attribute in front,
  // and the first gallery page of the last category shows no picture count.
  bool changedMarkup = false;
  // Counts beyond belief: the first gallery announces 999999999 pictures, and
  // the last category's pager names list page 999999999 while its first list
  // page lists 1500 more galleries than it has.
  bool hugeCounts = false;
  // Galleries added to the top of each category's first list page, numbered
  // after all the others: the site as it looks after new galleries appeared.
  int newGalleries = 0;
  // Delay before every answer, pages and pictures alike.
  int latencyMs = 0;
  std::vector<PictureFault> faults;
  // Galleries (by number) whose gallery page answers 503 every time.
  std::vector<int> unavailableGalleries;
  // Each keep-alive connection holds one worker for as long as it is open,
  // so this bounds the number of clients served at once.
  int workerThreads = 160;
  // Every request is appended to the log (see DemoSite::RequestLog); turn it
  // off for long benchmark runs. Counters are kept either way.
  bool keepRequestLog = true;
};

}  // namespace tarvik
