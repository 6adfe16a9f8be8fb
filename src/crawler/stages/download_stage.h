// The last stage: one picture of one gallery.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "crawler/state/crawl.h"

namespace tarvik {

// Fetches the queued pictures of |crawl| from this one thread, a share of
// its download threads setting at once (at most kPictureLanes loops run);
// returns once none is queued, waiting or in flight, or at Stop. Whoever
// queues pictures then posts a task for each lane: a loop already running
// takes the new jobs too, and the tasks start the lanes that are not.
//
// Picture m of a gallery is saved as "<folder>\<m>.jpg". It is fetched
// through FetchUrl, its body streaming into an unnamed file that takes the
// picture's name only when the transfer completed with status 200 and its
// bytes are a whole picture (PictureCheck: never an error page or a body cut
// short). Each attempt takes its host's turn at the gate; time-outs,
// transport failures, 408, 429, 5xx and bodies cut short are tried again as
// the crawl's retry policy allows, until Stop. A picture that cannot be
// fetched or written leaves no file, no row change and no downloaded count,
// raises the failed count and is reported with its reason (unless Stop
// ended it). Pause lets transfers in flight end and starts no other.
// Runs on downloadPool; activeDownloadTasks counts its transfers in flight.
void DownloadImageTask(Crawl& crawl);

// Where picture |number| of the gallery in |folder| (GBK) is kept:
// "<folder>\<number>.jpg".
std::string PicturePath(std::string_view folder, int32_t number);

}  // namespace tarvik
