#include "fetch/picture_check.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik {
namespace {

// |body| fed in pieces of |step| bytes.
std::string ProblemOf(const std::string& body, size_t step) {
  PictureCheck check;
  for (size_t at = 0; at < body.size(); at += step)
    check.Feed(std::string_view(body).substr(at, step));
  return check.Problem();
}

TEST(PictureCheckTest, OnlyWholePicturesPass) {
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(300, 'j') + "\xFF\xD9";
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
      {"jpeg with filler after its end", jpeg + std::string(5000, '\0'), ""},
      {"jpeg cut short", jpeg.substr(0, 200), "cut short: no JPEG end marker"},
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
      EXPECT_EQ(ProblemOf(c.body, step), c.problem) << c.name << ", pieces of " << step;
    }
  }
}

}  // namespace
}  // namespace tarvik
