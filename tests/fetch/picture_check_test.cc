#include "fetch/picture_check.h"

#include <gtest/gtest.h>

#include <string>

#include "support/language_scope.h"

namespace tarvik {
namespace {

// |body| fed in pieces of |step| bytes.
PictureCheck Checked(const std::string& body, size_t step) {
  PictureCheck check;
  for (size_t at = 0; at < body.size(); at += step)
    check.Feed(std::string_view(body).substr(at, step));
  return check;
}

TEST(PictureCheckTest, OnlyWholePicturesPass) {
  const test::LanguageScope english(Language::kEnglish);  // the reasons as written
  // Start marker, a header segment, an EXIF segment whose thumbnail has an
  // end marker of its own, the start of the image data (escaped FF bytes in
  // it), the end marker.
  const std::string thumbnail = std::string("\xFF\xD8", 2) + std::string(20, 't') + "\xFF\xD9";
  const std::string headers = std::string("\xFF\xD8\xFF\xE0\x00\x10", 6) + std::string(14, 'h') +
                              std::string("\xFF\xE1\x00", 3) + char(2 + thumbnail.size()) +
                              thumbnail + std::string("\xFF\xDA\x00\x08", 4) + std::string(6, 's');
  const std::string data = std::string(300, 'j') + std::string("\xFF\x00", 2) + std::string(9, 'j');
  const std::string jpeg = headers + data + "\xFF\xD9";
  const std::string png =
      std::string("\x89PNG\r\n\x1A\n", 8) + std::string(50, 'p') + "IEND\xAE\x42\x60\x82";
  const std::string webp = std::string("RIFF\x0C\x00\x00\x00WEBPVP8 ", 16);
  struct Case {
    const char* name;
    std::string body;
    const char* problem;  // empty: a whole picture
  };
  const Case cases[] = {
      {"jpeg", jpeg, ""},
      {"jpeg with filler after its end", jpeg + std::string(3000, '\0'), ""},
      {"jpeg cut short", jpeg.substr(0, jpeg.size() - 100), "cut short: no JPEG end marker"},
      {"jpeg cut after its thumbnail", headers, "cut short: no JPEG end marker"},
      {"jpeg cut inside its headers", jpeg.substr(0, 30), "cut short: no JPEG end marker"},
      {"jpeg with too much after its end", jpeg + std::string(PictureCheck::kTrailBytes + 1, 'x'),
       "cut short: no JPEG end marker"},
      {"jpeg with a header it cannot walk",
       std::string("\xFF\xD8\xFF\xE0\x00\x01", 6) + data + "\xFF\xD9", ""},
      {"png", png, ""},
      {"png cut short", png.substr(0, 40), "cut short: no PNG end chunk"},
      {"gif", "GIF89a" + std::string(20, 'g') + ";", ""},
      {"gif cut short", "GIF89a" + std::string(20, 'g'), "cut short: no GIF trailer"},
      {"webp", webp + "xxxx", ""},
      {"webp cut short", webp, "cut short: the WebP file is shorter than it says"},
      {"html page", "<!DOCTYPE html><html><body>gone</body></html>",
       "an HTML page instead of a picture"},
      {"html after blanks and a BOM", "\r\n \xEF\xBB\xBF<html></html>",
       "an HTML page instead of a picture"},
      {"json", "{\"error\": \"forbidden\"}", "text instead of a picture"},
      {"still compressed", std::string("\x1F\x8B\x08\x00", 4) + "xxxx",
       "a compressed file instead of a picture"},
      {"something else", "MZ\x90", "not a picture (it starts with 4D 5A 90)"},
      {"empty", "", "an empty answer instead of a picture"},
  };
  for (const Case& c : cases) {
    // One piece, single bytes, and pieces that cut every marker in two.
    for (size_t step : {size_t{100000}, size_t{1}, size_t{3}, size_t{7}}) {
      const PictureCheck check = Checked(c.body, step);
      EXPECT_EQ(check.Problem(), c.problem) << c.name << ", pieces of " << step;
      // Only a picture cut short is worth another try.
      EXPECT_EQ(check.CutShort(), std::string(c.problem).starts_with("cut short"))
          << c.name << ", pieces of " << step;
    }
  }
}

}  // namespace
}  // namespace tarvik
