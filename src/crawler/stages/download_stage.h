// The last stage: one picture of one gallery.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "crawler/state/crawl.h"

namespace tarvik {

// Pops one image job of |crawl| and saves the picture as "<folder>\<m>.jpg",
// unless that file is already there (then only the skipped count rises).
// The picture is fetched through FetchUrl, its body streaming into an
// unnamed file that takes the picture's name only when the transfer
// completed with status 200 and its bytes are a whole picture (PictureCheck:
// never an error page or a body cut short); time-outs, transport failures,
// 408, 429, 5xx and bodies cut short are tried again as the crawl's retry
// policy allows, until Stop. A picture that cannot be
// fetched or written leaves no file, no row change and no downloaded count,
// raises the failed count and is reported with its reason (unless Stop
// ended it). Runs on downloadPool; counts itself in activeDownloadTasks
// while a transfer or write is under way.
void DownloadImageTask(Crawl& crawl);

// Where picture |number| of the gallery in |folder| (GBK) is kept:
// "<folder>\<number>.jpg".
std::string PicturePath(std::string_view folder, int32_t number);

}  // namespace tarvik
