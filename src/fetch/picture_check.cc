/*
 * Judges a streamed body from its first 16 bytes, its last 4096 and its byte count. Feed updates
 * these with each piece and, until the JPEG walk has ended, hands the piece to WalkJpegSegments,
 * which looks for where image data starts. KindOf picks the format from the head, CutShort applies
 * that format's end test, and Problem turns both results into a message. The answers cover only
 * what has been fed so far, so they are final only after the last piece.
 */
#include "fetch/picture_check.h"
#include "platform/language/catalogue.h"

namespace tarvik {
namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1A\n", 8);

// |bytes| as "3C 21 44 4F", for a message about what came instead.
std::string HexStart(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < bytes.size() && i < 4; ++i) {
    if (i > 0) text += ' ';
    // Unsigned first: as a signed char, a byte such as 0x89 would be negative and index outside
    // kDigits.
    auto b = static_cast<unsigned char>(bytes[i]);
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

bool LooksLikeText(std::string_view head) {
  size_t i = head.find_first_not_of(" \t\r\n");
  // A head of nothing but blanks counts as text, since no picture signature starts with one; an
  // empty head does not.
  if (i == std::string_view::npos) return !head.empty();
  // "\xEF\xBB\xBF" is a UTF-8 byte order mark in front of a page.
  if (head.substr(i).starts_with("\xEF\xBB\xBF")) i += 3;
  return i < head.size() && (head[i] == '<' || head[i] == '{' || head[i] == '[');
}

uint32_t LittleEndian32(std::string_view bytes) {
  uint32_t value = 0;
  // Goes from the last byte to the first: 24 10 00 00 gives 0x1024, that is 4132. The caller must
  // supply at least four bytes.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

}  // namespace

void PictureCheck::Feed(std::string_view piece) {
  if (piece.empty()) return;
  if (head_.size() < kHeadBytes) head_.append(piece.substr(0, kHeadBytes - head_.size()));
  // size_ still excludes this piece here, so it is the piece's offset in the body; adding the
  // piece's size first would shift every segment position.
  if (walking_) WalkJpegSegments(piece, size_);
  size_ += static_cast<int64_t>(piece.size());
  if (piece.size() >= kTrailBytes) {
    tail_.assign(piece.substr(piece.size() - kTrailBytes));
    return;
  }
  // Drops just enough old bytes to make room: 4000 held and 200 new erase 104, leaving 4096.
  if (tail_.size() + piece.size() > kTrailBytes)
    tail_.erase(0, tail_.size() + piece.size() - kTrailBytes);
  tail_.append(piece);
}

void PictureCheck::WalkJpegSegments(std::string_view piece, int64_t pieceAt) {
  const int64_t pieceEnd = pieceAt + static_cast<int64_t>(piece.size());
  while (walking_) {
    int64_t next = segmentAt_ + static_cast<int64_t>(segmentHead_.size());
    // The byte wanted lies in a later piece. A segment longer than a piece is passed over this way
    // without reading its contents.
    if (next >= pieceEnd) return;
    segmentHead_.append(piece.substr(static_cast<size_t>(next - pieceAt), 4 - segmentHead_.size()));
    // A marker split between two pieces waits in segmentHead_, and the next call goes on from
    // there.
    if (segmentHead_.size() < 4) return;
    auto byte = [this](size_t i) { return static_cast<unsigned char>(segmentHead_[i]); };
    unsigned char code = byte(1);
    if (byte(0) != 0xFF) {
      // Not laid out as headers should be: any end marker will do.
      imageDataAt_ = 0;
      walking_ = false;
    } else if (code == 0xDA) {
      imageDataAt_ = segmentAt_;
      walking_ = false;
    } else if (code == 0xFF || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
      // A fill byte, or a marker without a length.
      int64_t step = code == 0xFF ? 1 : 2;
      segmentAt_ += step;
      // Bytes already gathered past the skipped ones are kept: FF FF E0 00 becomes FF E0 00, and
      // one more byte completes it.
      segmentHead_.erase(0, static_cast<size_t>(step));
    } else {
      // The length is big-endian and counts its own two bytes but not the marker: FF E0 00 10 at
      // offset 2 puts the next marker at 2 + 2 + 16 = 20. A value below 2 is therefore impossible
      // in a sound header.
      int64_t length = (int64_t{byte(2)} << 8) | byte(3);
      if (length < 2) {
        imageDataAt_ = 0;
        walking_ = false;
      }
      segmentAt_ += 2 + length;
      segmentHead_.clear();
    }
  }
}

bool PictureCheck::JpegEnded() const {
  size_t end = tail_.rfind("\xFF\xD9");
  if (end == std::string::npos) return false;
  // Turns the tail position into a body offset: with 10000 bytes fed, 4096 in the tail and the
  // marker at 4094, it is 9998. While no image data has been seen, the result stays false.
  int64_t endAt = size_ - static_cast<int64_t>(tail_.size()) + static_cast<int64_t>(end);
  return imageDataAt_ != kNotSeen && endAt > imageDataAt_;
}

PictureCheck::Kind PictureCheck::KindOf() const {
  std::string_view head(head_);
  if (head.starts_with("\xFF\xD8\xFF")) return Kind::kJpeg;
  if (head.starts_with(kPngSignature)) return Kind::kPng;
  if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) return Kind::kGif;
  // The 12-byte minimum also guarantees that CutShort can read the size field at offset 4.
  if (head.size() >= 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WEBP") {
    return Kind::kWebp;
  }
  return Kind::kUnknown;
}

bool PictureCheck::CutShort() const {
  if (size_ == 0) return false;
  switch (KindOf()) {
    case Kind::kJpeg:
      return !JpegEnded();
    case Kind::kPng:
      return tail_.find("IEND") == std::string::npos;
    case Kind::kGif:
      // Unlike the JPEG and PNG tests, this needs the trailer to be the very last byte.
      return !tail_.ends_with(';');
    case Kind::kWebp:
      // The RIFF size leaves out the 8 bytes before its contents, so a field of 4132 needs 4140
      // bytes in all. The sum is made in 64 bits so that a size near 4 GB cannot wrap.
      return size_ < int64_t{LittleEndian32(std::string_view(head_).substr(4, 4))} + 8;
    case Kind::kUnknown:
      break;
  }
  return false;
}

std::string PictureCheck::Problem() const {
  if (size_ == 0) return Tr("an empty answer instead of a picture");
  if (CutShort()) {
    switch (KindOf()) {
      case Kind::kJpeg:
        return Tr("cut short: no JPEG end marker");
      case Kind::kPng:
        return Tr("cut short: no PNG end chunk");
      case Kind::kGif:
        return Tr("cut short: no GIF trailer");
      // Only WebP arrives here, because CutShort is false for an unknown kind.
      default:
        return Tr("cut short: the WebP file is shorter than it says");
    }
  }
  if (KindOf() != Kind::kUnknown) return {};
  std::string_view head(head_);
  if (LooksLikeText(head)) {
    return Tr(head.find('<') != std::string_view::npos ? "an HTML page instead of a picture"
                                                       : "text instead of a picture");
  }
  if (head.starts_with("\x1F\x8B")) return Tr("a compressed file instead of a picture");
  return TrArgs("not a picture (it starts with %1)", {HexStart(head)});
}

}  // namespace tarvik
