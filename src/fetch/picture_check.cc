#include "fetch/picture_check.h"

#include <cstring>

namespace tarvik {
namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1A\n", 8);

// |bytes| as "3C 21 44 4F", for a message about what came instead.
std::string HexStart(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < bytes.size() && i < 4; ++i) {
    if (i > 0) text += ' ';
    auto b = static_cast<unsigned char>(bytes[i]);
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

bool LooksLikeText(std::string_view head) {
  size_t i = head.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos) return !head.empty();
  // "\xEF\xBB\xBF" is a UTF-8 byte order mark in front of a page.
  if (head.substr(i).starts_with("\xEF\xBB\xBF")) i += 3;
  return i < head.size() && (head[i] == '<' || head[i] == '{' || head[i] == '[');
}

uint32_t LittleEndian32(std::string_view bytes) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

}  // namespace

void PictureCheck::Feed(std::string_view piece) {
  if (piece.empty()) return;
  if (head_.size() < kHeadBytes) head_.append(piece.substr(0, kHeadBytes - head_.size()));
  // A marker may straddle two pieces: the seam is looked at too.
  std::string seam = tail_;
  seam.append(piece.substr(0, 3));
  Scan(seam);
  Scan(piece);
  size_ += static_cast<int64_t>(piece.size());
  tail_.append(piece.substr(piece.size() > 3 ? piece.size() - 3 : 0));
  if (tail_.size() > 3) tail_.erase(0, tail_.size() - 3);
}

void PictureCheck::Scan(std::string_view bytes) {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (!jpegEnd_ && p < end) {
    p = static_cast<const char*>(std::memchr(p, 0xFF, static_cast<size_t>(end - p)));
    if (p == nullptr) break;
    if (p + 1 < end && p[1] == '\xD9') jpegEnd_ = true;
    ++p;
  }
  if (!pngEnd_ && bytes.find("IEND") != std::string_view::npos) pngEnd_ = true;
}

PictureCheck::Kind PictureCheck::KindOf() const {
  std::string_view head(head_);
  if (head.starts_with("\xFF\xD8\xFF")) return Kind::kJpeg;
  if (head.starts_with(kPngSignature)) return Kind::kPng;
  if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) return Kind::kGif;
  if (head.size() >= 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WEBP") {
    return Kind::kWebp;
  }
  return Kind::kUnknown;
}

std::string PictureCheck::Problem() const {
  if (size_ == 0) return "an empty answer instead of a picture";
  switch (KindOf()) {
    case Kind::kJpeg:
      return jpegEnd_ ? "" : "cut short: no JPEG end marker";
    case Kind::kPng:
      return pngEnd_ ? "" : "cut short: no PNG end chunk";
    case Kind::kGif:
      return tail_.ends_with(';') ? "" : "cut short: no GIF trailer";
    case Kind::kWebp: {
      int64_t riffSize = int64_t{LittleEndian32(std::string_view(head_).substr(4, 4))} + 8;
      return size_ >= riffSize ? "" : "cut short: the WebP file is shorter than it says";
    }
    case Kind::kUnknown:
      break;
  }
  std::string_view head(head_);
  if (LooksLikeText(head)) {
    return head.find('<') != std::string_view::npos ? "an HTML page instead of a picture"
                                                    : "text instead of a picture";
  }
  if (head.starts_with("\x1F\x8B")) return "a compressed file instead of a picture";
  return "not a picture (it starts with " + HexStart(head) + ")";
}

}  // namespace tarvik
