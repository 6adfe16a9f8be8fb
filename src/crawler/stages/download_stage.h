// The last stage: one picture of one gallery.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik {

// Pops one image job and saves the picture as "<folder>\<m>.jpg", unless
// that file is already there (then only the skipped count rises). The body
// streams into an unnamed file that takes the picture's name only when the
// transfer completed with status 200, a non-empty body and a Content-Type
// other than text/html; time-outs, transport failures, 5xx and 429 are tried
// again (Attempts() in all, each in its host's turn at the gate, the growing
// delay or the site's Retry-After apart) until Stop. A picture that
// cannot be fetched or written leaves no file, no row change and no
// downloaded count, raises the failed count and is reported with its reason
// (unless Stop ended it). Runs on downloadPool; counts itself in
// activeDownloadTasks while a transfer or write is under way.
void DownloadImageTask(int32_t number, int32_t unused);

// Where picture |number| of the gallery in |folder| (GBK) is kept:
// "<folder>\<number>.jpg".
std::string PicturePath(std::string_view folder, int32_t number);

// The image URL of picture |number| of the gallery at |galleryUrl|:
// |imageBase| (ending in "/", added when missing) + gallery number + "/" +
// number + ".jpg", the gallery number being what stands between the "/" and
// the "." of the URL's part between ".com/" and "html".
std::string ImageUrl(std::string_view imageBase, std::string_view galleryUrl, int32_t number);

}  // namespace tarvik
