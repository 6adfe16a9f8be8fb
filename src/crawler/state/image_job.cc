/*
 * Turns a picture's job into a text record and back: gallery 4, row 2, picture 17 travel as "4 2
 * 17".
 */
#include "crawler/state/image_job.h"

#include <vector>

#include "text/text.h"

namespace tarvik {

std::string EncodeImageJob(const ImageJob& job) {
  return ToDecimal(job.gallery) + " " + ToDecimal(job.row) + " " + ToDecimal(job.number);
}

std::optional<ImageJob> DecodeImageJob(std::string_view record) {
  std::vector<std::string> fields = SplitText(record, " ", EmptyPieces::kKeepAll);
  if (fields.size() != 3 || fields[0].empty()) return std::nullopt;
  ImageJob job{ToInt(fields[0]), ToInt(fields[1]), ToInt(fields[2])};
  // Gallery indices start at 0 but picture numbers at 1; the row is not checked.
  if (job.gallery < 0 || job.number < 1) return std::nullopt;
  return job;
}

}  // namespace tarvik
