// A browser's cookies.txt: which cookie goes with which request, and a
// clear message for a line that is not a cookie.
#include "http/cookies_file.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik {
namespace {

constexpr int64_t kNow = 1'800'000'000;

TEST(CookiesFileTest, EachCookieGoesOnlyWhereItBelongs) {
  CookiesFile file;
  std::string error;
  ASSERT_TRUE(
      file.Parse("# Netscape HTTP Cookie File\n"
                 "\n"
                 ".example.com\tTRUE\t/\tFALSE\t0\tage_ok\t1\n"
                 "www.example.com\tFALSE\t/\tFALSE\t1900000000\tsid\tabc\n"
                 "#HttpOnly_.example.com\tTRUE\t/pic\tFALSE\t0\tpics\tyes\r\n"
                 ".example.com\tTRUE\t/\tTRUE\t0\tsecure\ts\n"
                 "www.example.com\tFALSE\t/\tFALSE\t1700000000\told\tgone\n"
                 "other.org\tTRUE\t/\tFALSE\t0\telsewhere\tx\n"
                 "www.example.com\tFALSE\t/\tFALSE\t0\tempty\n",
                 &error))
      << error;
  EXPECT_EQ(file.Count(), 7u);
  struct Case {
    const char* url;
    const char* cookies;
  };
  const Case cases[] = {
      // The domain itself and, for a domain cookie, the hosts below it.
      {"http://www.example.com/", "age_ok=1; sid=abc; empty="},
      {"http://img.example.com/pic/1/2.jpg", "age_ok=1; pics=yes"},
      {"http://IMG.Example.COM/pic", "age_ok=1; pics=yes"},
      {"http://example.com/", "age_ok=1"},
      // Not a host below it, and not a path below "/pic".
      {"http://badexample.com/", ""},
      {"http://img.example.com/picture/1.jpg", "age_ok=1"},
      {"http://img.example.com/pic?x=1", "age_ok=1; pics=yes"},
      // Secure cookies only over https.
      {"https://img.example.com/", "age_ok=1; secure=s"},
      {"http://other.org/a", "elsewhere=x"},
  };
  for (const Case& c : cases) EXPECT_EQ(file.HeaderFor(c.url, kNow), c.cookies) << c.url;
}

TEST(CookiesFileTest, AMalformedLineIsNamedAndNothingIsKept) {
  const test::LanguageScope english(Language::kEnglish);  // the reasons as written
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"a.com\tTRUE\t/\tFALSE\t0\tn\tv\nnot a cookie line\n", "line 2: expected 7 fields"},
      {"# c\n\na.com\tYES\t/\tFALSE\t0\tn\tv\n", "line 3: the second and fourth fields"},
      {"a.com\tTRUE\t/\tFALSE\tsoon\tn\tv\n", "line 1: the expiry \"soon\""},
      {"\tTRUE\t/\tFALSE\t0\tn\tv\n", "line 1: the domain is empty"},
      {"a.com\tTRUE\t/\tFALSE\t0\t\tv\n", "line 1: the cookie has no name"},
      {"a.com\tTRUE\t/\tFALSE\t0\tn\tv;w\n", "line 1: the cookie's name or value"},
  };
  for (const Case& c : cases) {
    CookiesFile file;
    std::string error;
    EXPECT_FALSE(file.Parse(c.text, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(file.Count(), 0u);
  }
}

}  // namespace
}  // namespace tarvik
