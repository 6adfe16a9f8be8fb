/*
 * Checks that DecodePageText turns a page's raw bytes into GBK, whichever charset they arrive in.
 * A table of small pages settles which evidence wins when the byte order mark, the Content-Type
 * header, the meta tag and the bytes themselves disagree. A second test pins how far into the body
 * a meta declaration still counts.
 */
#include "platform/encoding/page_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik {
namespace {

// 中文标题 in GBK and in UTF-8. The GBK form holds no 页, whose absence once
// made an undeclared GBK page read as UTF-8 and its title come out "_______".
const std::string kGbkTitle = "\xd6\xd0\xce\xc4\xb1\xea\xcc\xe2";
// Plain literal, so it is UTF-8 only while the compiler's execution charset is.
const std::string kUtf8Title = "中文标题";

// The markup is ASCII, so the title's bytes alone set the page's encoding.
std::string Page(const std::string& head, const std::string& title) {
  return "<html><head>" + head + "<title>" + title + "</title></head></html>";
}

TEST(DecodePageTextTest, ReadsThePageByItsDeclaredOrEvidentCharset) {
  struct Case {
    const char* name;
    std::string contentType;
    std::string body;
    std::string expected;
  };
  // Doubles as the expected result for undeclared UTF-8 pages, whose same title must come out in
  // GBK.
  const std::string gbkPage = Page("", kGbkTitle);
  // GBK bytes that happen to be valid UTF-8 (涓枃 read as UTF-8 is 中文):
  // only a declaration keeps them GBK.
  const std::string utf8LookingGbk = "\xe4\xb8\xad\xe6\x96\x87";
  // The byte order mark is absent from the expected output. Latin-1 ö and ß, which code page 936
  // lacks, become four-byte sequences, while é has the pair A8 A6.
  const Case cases[] = {
      {"gbk in the header", "text/html; charset=GBK", gbkPage, gbkPage},
      {"gbk undeclared", "text/html", gbkPage, gbkPage},
      {"gb2312 in meta http-equiv", "text/html",
       Page("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\">",
            utf8LookingGbk),
       Page("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\">",
            utf8LookingGbk)},
      {"utf-8 in meta charset only", "text/html", Page("<meta charset=\"utf-8\">", kUtf8Title),
       Page("<meta charset=\"utf-8\">", kGbkTitle)},
      {"utf-8 undeclared, with an emoji", "", Page("", kUtf8Title + "😀"),
       Page("", kGbkTitle + "\x94\x39\xfc\x36")},
      {"header beats meta", "text/html; charset=gbk", Page("<meta charset=utf-8>", kGbkTitle),
       Page("<meta charset=utf-8>", kGbkTitle)},
      {"quoted upper-case header beats meta", "text/html; Charset=\"UTF-8\"",
       Page("<meta charset=gbk>", kUtf8Title), Page("<meta charset=gbk>", kGbkTitle)},
      {"iso-8859-1", "text/html; charset=iso-8859-1", Page("", "caf\xe9 Gr\xf6\xdf"),
       Page("", "caf\xa8\xa6 Gr\x81\x30\x8b\x32\x81\x30\x89\x38")},
      {"big5", "text/html; charset=big5", Page("", "\xa4\xa4\xa4\xe5"),
       Page("", "\xd6\xd0\xce\xc4")},
      {"unknown charset falls back to the bytes", "text/html; charset=x-unheard-of", gbkPage,
       gbkPage},
      {"unknown charset falls back to utf-8", "text/html; charset=x-unheard-of",
       Page("", kUtf8Title), gbkPage},
      {"byte order mark beats the header", "text/html; charset=gbk",
       "\xef\xbb\xbf" + Page("", kUtf8Title), gbkPage},
      {"empty", "text/html", "", ""},
  };
  for (const auto& c : cases) {
    // The body goes first, though a Case lists the content type first.
    EXPECT_EQ(DecodePageText(c.body, c.contentType), c.expected) << c.name;
  }
}

TEST(DecodePageTextTest, LooksForMetaOnlyInTheFirstBytes) {
  const std::string meta = "<meta charset=gbk>";
  const std::string utf8LookingGbk = "\xe4\xb8\xad\xe6\x96\x87";
  // The 18-byte tag ends exactly on the window's last byte.
  const std::string early = std::string(kMetaScanBytes - meta.size(), ' ') + meta;
  EXPECT_EQ(DecodePageText(early + utf8LookingGbk, ""), early + utf8LookingGbk);
  // Here the tag starts one byte past the window, so the six bytes are converted to four.
  const std::string late = std::string(kMetaScanBytes, ' ') + meta;
  EXPECT_EQ(DecodePageText(late + utf8LookingGbk, ""), late + "\xd6\xd0\xce\xc4")
      << "read as UTF-8";
}

}  // namespace
}  // namespace tarvik
