/*
 * Checks how cookies are held as one string, in which each "name=value" has "; " before and behind
 * it, and how that string changes. Replace sets the whole string, Merge and MergeResponse update
 * entries where they stand or append new ones, and Delete removes them; the tests compare Text()
 * after such steps. The readers of Set-Cookie headers are tested on their own, as they list a
 * response's pairs without a jar. Values are treated as raw bytes throughout, so a last byte that
 * looks like half of a GBK character must not hide the delimiter after it.
 */
#include "http/cookie_jar.h"

#include <gtest/gtest.h>

#include "http/set_cookie_pairs.h"

namespace tarvik {
namespace {

// Starts a case from a given string by Replace, so that Merge, which other cases test, has no part
// in the setup. An empty string gives the empty jar "; ".
CookieJar JarWith(std::string_view text) {
  CookieJar jar;
  jar.Replace(text);
  return jar;
}

TEST(CookieJarTest, ReplaceCompletesTheJarForm) {
  struct Case {
    std::string given, jar;
  } cases[] = {
      {"", "; "},
      {"a=1", "; a=1; "},
      {"a=1;", "; a=1; "},
      {"; a=1; ", "; a=1; "},
      {"a=1; b=2", "; a=1; b=2; "},
      // A trailing space used to give "; a=1 ;", which no Merge could update.
      {"a=1 ", "; a=1; "},
      {"a=1;  ", "; a=1; "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JarWith(c.given).Text(), c.jar) << c.given;
  }
  // Merging into an empty jar and replacing its text must end in the same form, or later updates
  // would depend on how the jar was filled.
  CookieJar merged;
  merged.Merge("a=1");
  EXPECT_EQ(merged.Text(), JarWith("a=1").Text());
  CookieJar spaced = JarWith("a=1 ");
  spaced.Merge("a=2");
  EXPECT_EQ(spaced.Text(), "; a=2; ");
  // Joined leaves off the outer delimiters, which belong to the stored form, while Length counts
  // them: an empty jar is "; " and so has length 2.
  EXPECT_EQ(JarWith("a=1; b=2").Joined(), "a=1; b=2");
  EXPECT_EQ(CookieJar().Joined(), "");
  EXPECT_EQ(CookieJar().Length(), 2);
}

TEST(CookieJarTest, MergeDeleteAndGet) {
  CookieJar jar;
  EXPECT_TRUE(jar.Merge("x=1;y=2"));
  EXPECT_EQ(jar.Text(), "; x=1; y=2; ");
  // One usable pair is enough for true; the word without "=" is dropped. The new x takes the place
  // of the old one, ahead of y.
  EXPECT_TRUE(jar.Merge(" x=3; novalue"));
  EXPECT_EQ(jar.Text(), "; x=3; y=2; ");
  EXPECT_FALSE(jar.Merge("novalue"));
  EXPECT_TRUE(jar.Delete("x"));
  EXPECT_EQ(jar.Text(), "; y=2; ");
  // Only the name before "=" counts, so y goes although its value is 2.
  EXPECT_TRUE(jar.Delete("y=ignored"));
  EXPECT_EQ(jar.Text(), "; ");
  EXPECT_FALSE(jar.Delete("absent"));

  // "; a=" must not be found inside "; ab=".
  CookieJar names = JarWith("ab=1; a=2");
  // The second argument chooses between the bare value and the whole pair. Asking for "b" must not
  // match the end of "ab", and an empty name finds nothing.
  EXPECT_EQ(names.Get("a", false), "2");
  EXPECT_EQ(names.Get("a", true), "a=2");
  EXPECT_EQ(names.Get("b", false), "");
  EXPECT_EQ(names.Get("", false), "");
}

// A value ending in 0x81..0xFE used to hide the "; " behind it, so a later
// merge appended a second entry of the same name.
TEST(CookieJarTest, MergeIsIdempotentWhateverTheLastByteOfAValue) {
  struct Case {
    std::string first, name, value, second, after;
  } cases[] = {
      {"name=\xE5\xBC\xA0; sid=1", "name", "\xE5\xBC\xA0", "sid=2", "; name=\xE5\xBC\xA0; sid=2; "},
      {"a=\x81; b=1", "a", "\x81", "b=2; a=3", "; a=3; b=2; "},
      {"a=\xD5\xC5; b=\xFE", "b", "\xFE", "b=2", "; a=\xD5\xC5; b=2; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    CookieJar jar;
    ASSERT_TRUE(jar.Merge(c.first));
    std::string once = jar.Text();
    // Merging the same text again must change nothing; an entry whose end was missed would show up
    // here as a duplicate.
    jar.Merge(c.first);
    EXPECT_EQ(jar.Text(), once);
    EXPECT_EQ(jar.Get(c.name, false), c.value);
    jar.Merge(c.second);
    // Entries keep their places whatever the order of the merged text: "b=2; a=3" still leaves a
    // before b.
    EXPECT_EQ(jar.Text(), c.after);
    EXPECT_TRUE(jar.Delete(c.name));
    EXPECT_EQ(jar.Get(c.name, false), "");
  }
}

TEST(CookieJarTest, MergeResponseTakesSetCookieHeaders) {
  struct Case {
    const char* name;
    std::string jar, headers;
    // With true, an existing cookie survives an empty value or a deletion from the server, but a
    // new cookie with an empty value is still added.
    bool ignoreEmpty;
    std::string after;
    // The expected return value, true in the cases where the jar's text differs afterwards.
    bool changed;
  } cases[] = {
      {"replace in place", "a=1; b=2", "Set-Cookie: a=9; path=/\r\n", false, "; a=9; b=2; ", true},
      {"append new", "a=1", "Set-Cookie: b=3; path=/\r\n", false, "; a=1; b=3; ", true},
      {"delete", "a=1; b=2", "Set-Cookie: a=deleted; path=/\r\n", false, "; b=2; ", true},
      {"delete kept with ignoreEmpty", "a=1; b=2", "Set-Cookie: a=DELETED;\r\n", true,
       "; a=1; b=2; ", false},
      {"Deleted also deletes", "a=1", "Set-Cookie: a=Deleted;\r\n", false, "; ", true},
      {"DeLeTeD is a value", "a=1", "Set-Cookie: a=DeLeTeD;\r\n", false, "; a=DeLeTeD; ", true},
      {"deleting an absent cookie adds nothing", "a=1", "Set-Cookie: z=deleted;\r\n", false,
       "; a=1; ", false},
      {"empty value replaces", "a=1", "Set-Cookie: a=; path=/\r\n", false, "; a=; ", true},
      {"empty value kept with ignoreEmpty", "a=1", "Set-Cookie: a=;\r\n", true, "; a=1; ", false},
      {"empty value appended when new", "", "Set-Cookie: a=;\r\n", true, "; a=; ", true},
      {"no Set-Cookie", "a=1", "Content-Type: text/html\r\n", false, "; a=1; ", false},
      {"lower-case marker counts", "", "set-cookie: s=1; path=/\r\n", false, "; s=1; ", true},
      // Without ";" the pair ends with its line and never swallows the next.
      {"header without semicolon", "",
       "Set-Cookie: b=2\r\nX-Other: x\r\nSet-Cookie: c=3; path=/\r\n", false, "; b=2; c=3; ", true},
      {"last header without semicolon", "", "Set-Cookie: b=2", false, "; b=2; ", true},
      {"pair without =", "", "Set-Cookie: flag; path=/\r\n", false, "; ", false},
      {"a marker inside another name is no Set-Cookie", "", "X-Set-Cookie: a=1\r\n", false, "; ",
       false},
      // A value's last byte of 0x81..0xFE used to take the CR LF or ";" behind it.
      {"raw UTF-8 value", "", "Set-Cookie: name=\xE5\xBC\xA0\r\nSet-Cookie: sid=42\r\n", false,
       "; name=\xE5\xBC\xA0; sid=42; ", true},
      {"lead byte before the attributes", "", "Set-Cookie: a=\x81; path=/\r\nSet-Cookie: b=2\r\n",
       false, "; a=\x81; b=2; ", true},
      {"replacing a value ending in a lead byte", "a=\x81; b=2", "Set-Cookie: a=3\r\n", false,
       "; a=3; b=2; ", true},
      {"deleting a value ending in a lead byte", "a=\x81; b=2", "Set-Cookie: a=deleted\r\n", false,
       "; b=2; ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CookieJar jar = JarWith(c.jar);
    EXPECT_EQ(jar.MergeResponse(c.headers, c.ignoreEmpty), c.changed);
    EXPECT_EQ(jar.Text(), c.after);
  }
}

TEST(SetCookiePairsTest, ResponseCookieReaders) {
  // The name a comes twice, b is a deletion, and c has no space after the colon.
  std::string headers =
      "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=deleted; path=/\r\nSet-Cookie: a=2\r\n"
      "Set-Cookie:c=3\r\n";
  // Unlike a jar, this list does not merge: both values of a stay, in header order, and the
  // deleted b is left out.
  EXPECT_EQ(ResponseCookies(headers), "a=1; a=2; c=3");
  // Of two cookies with the same name the first one answers, and the name is matched without
  // regard to case.
  EXPECT_EQ(ResponseCookie(headers, "a"), "1");
  EXPECT_EQ(ResponseCookie(headers, "A"), "1");
  EXPECT_EQ(ResponseCookie(headers, "c"), "3");
  EXPECT_EQ(ResponseCookie(headers, "zz"), "");
  EXPECT_EQ(ResponseCookies(""), "");
  EXPECT_EQ(ResponseCookies("Content-Length: 3\r\n"), "");

  // Raw values keep their bytes and end with their line or at their ";".
  std::string raw =
      "Set-Cookie: name=\xE5\xBC\xA0\r\nSet-Cookie: sid=42\r\nSet-Cookie: t=\x81; path=/\r\n";
  // Each pair ends in ";" even where its header had none.
  EXPECT_EQ(SetCookiePairs(raw),
            (std::vector<std::string>{"name=\xE5\xBC\xA0;", "sid=42;", "t=\x81;"}));
  EXPECT_EQ(ResponseCookie(raw, "name"), "\xE5\xBC\xA0");
  EXPECT_EQ(ResponseCookie(raw, "sid"), "42");
  EXPECT_EQ(ResponseCookie(raw, "t"), "\x81");
}

}  // namespace
}  // namespace tarvik
