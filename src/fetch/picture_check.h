// PictureCheck: whether a body that streamed past is a whole picture, judged
// on the bytes themselves, so that no error page, text or cut-off body is
// ever kept as a picture. It keeps a few bytes from the start and looks at
// every piece once as it passes; it never holds the body.
//
// One object per body, one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik {

class PictureCheck {
 public:
  // Looks at the next |piece| of the body.
  void Feed(std::string_view piece);

  // Why the body fed so far is not a whole picture, for the user: "an HTML
  // page instead of a picture", "cut short: no JPEG end marker", ...; empty
  // when it is a whole JPEG (start and end markers), PNG (signature to
  // IEND), GIF (signature to trailer) or WebP (a RIFF whose size it fills).
  std::string Problem() const;

 private:
  enum class Kind { kUnknown, kJpeg, kPng, kGif, kWebp };
  static constexpr size_t kHeadBytes = 16;

  Kind KindOf() const;
  void Scan(std::string_view bytes);

  std::string head_;  // the first kHeadBytes bytes
  std::string tail_;  // the last 3 bytes fed, for markers cut by pieces
  int64_t size_ = 0;  // bytes fed
  // A JPEG's end marker (FF D9; entropy-coded data never holds one) or a
  // PNG's "IEND" went past; filler after them is allowed, as viewers do.
  bool jpegEnd_ = false;
  bool pngEnd_ = false;
};

}  // namespace tarvik
