// PictureCheck: whether a body that streamed past is a whole picture, judged
// on the bytes themselves, so that no error page, text or cut-off body is
// ever kept as a picture. It keeps a few bytes from the start and the last
// kTrailBytes; it never holds the body and reads each byte at most once,
// most of them not at all (a picture's end is looked for only in its tail).
//
// One object per body, one thread at a time.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace tarvik {

class PictureCheck {
 public:
  // Looks at the next |piece| of the body.
  void Feed(std::string_view piece);

  // Why the body fed so far is not a whole picture, for the user: "an HTML
  // page instead of a picture", "cut short: no JPEG end marker", ...; empty
  // when it is a whole JPEG (start marker, headers, image data, end marker),
  // PNG (signature to IEND), GIF (signature to trailer) or WebP (a RIFF
  // whose size it fills). Filler of up to kTrailBytes after a JPEG's or
  // PNG's end is allowed, as viewers allow it.
  std::string Problem() const;

  // True when the body begins as a picture does but ends before the picture
  // does: a transfer cut short, which may go through when tried again
  // (an error page never will).
  bool CutShort() const;

  static constexpr size_t kTrailBytes = size_t{4} * 1024;

 private:
  enum class Kind { kUnknown, kJpeg, kPng, kGif, kWebp };
  static constexpr size_t kHeadBytes = 16;
  static constexpr int64_t kNotSeen = std::numeric_limits<int64_t>::max();

  Kind KindOf() const;
  void WalkJpegSegments(std::string_view piece, int64_t pieceAt);
  bool JpegEnded() const;

  std::string head_;  // the first kHeadBytes bytes
  std::string tail_;  // the last kTrailBytes bytes
  int64_t size_ = 0;  // bytes fed
  // A JPEG's headers are walked by their lengths up to the first image data
  // (SOS): an end marker inside them (an embedded thumbnail's) does not end
  // the picture. Image data never holds one: its FF bytes are escaped.
  bool walking_ = true;
  int64_t segmentAt_ = 2;    // offset of the next segment's marker
  std::string segmentHead_;  // its marker and length bytes gathered so far
  int64_t imageDataAt_ = kNotSeen;
};

}  // namespace tarvik
