/*
 * Checks a regular expression object that takes and returns GBK text while its engine works in
 * UTF-8. The order of use is Create with a pattern, Execute on a subject, then reading matches and
 * groups by number; Replace works on its own subject and leaves those results alone. A table of
 * cases covers matching, and further tests cover byte spans, stale results, large pages, searches
 * that are cut short, the interrupt flag and use on several threads. Missing matches and bad
 * patterns show up as empty results, not as errors.
 */
#include "regex/regex_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/encoding/encoding.h"

namespace tarvik {
namespace {

// Test texts are written in UTF-8 here and handed over in GBK, as the crawler does.
std::string Gbk(std::string_view utf8) { return Utf8ToGbk(utf8); }

// The main window's default category and gallery-entry patterns.
const std::string kCategoryPattern = "<li><a href='(.*?)'>(.*?)</a></li>";
// Four groups are captured: the link, the image source, the alt text and the caption. The width
// and height are matched but not captured, so the caption is group 4.
const std::string kGalleryPattern =
    "<a target=\"_blank\" href=\"(.*?)\"><img src=\"(.*?)\" alt=\"(.*?)\" width=\".*?\" "
    "height=\".*?\" />(.*?)</a>";

// 錦 in GBK: its second byte is "\", which a byte-wise engine would read as an escape.
const std::string kBackslashTrail = "\xe5\x5c";

// The text expected for one group. Matches and groups both count from 1; a number outside the
// range is expected to read as an empty string.
struct Group {
  int32_t match;
  int32_t group;
  std::string text;
};

// One row of the table below. The three flags default to on, so only rows that turn one off spell
// them out, and they must then be given in this order.
struct Case {
  const char* name;
  std::string pattern;
  std::string subject;
  int32_t count;
  int32_t subMatchCount;
  std::vector<Group> groups;
  bool ignoreCase = true;
  bool multiline = true;
  bool global = true;
};

TEST(RegexObjectTest, MatchesAndGroups) {
  // When nothing matches, the group count is 0 even if the pattern has groups. The literal with
  // \xff is split in two because a hex escape takes in all hex digits that follow, and the "b"
  // after it would become part of the number.
  const Case cases[] = {
      {"category items",
       kCategoryPattern,
       Gbk("<ul><li><a href='/a/'>美女</a></li>\r\n<li><a href='/b/'>风景</a></li></ul>"),
       2,
       2,
       {{1, 1, "/a/"},
        {2, 1, "/b/"},
        {2, 2, Gbk("风景")},
        {1, 3, ""},
        {0, 1, ""},
        {3, 1, ""},
        {1, 0, ""},
        {-1, 1, ""}}},
      {"category items in capitals",
       kCategoryPattern,
       Gbk("<LI><A HREF='/A/'>美女</A></LI><LI><A HREF='/B/'>风景</A></LI>"),
       2,
       2,
       {{1, 1, "/A/"}, {2, 2, Gbk("风景")}}},
      {"gallery entry in capitals",
       kGalleryPattern,
       Gbk("<A TARGET=\"_BLANK\" HREF=\"/g/17.html\"><IMG SRC=\"/t/17.jpg\" ALT=\"x\" "
           "WIDTH=\"120\" HEIGHT=\"160\" />第十七集</A>"),
       1,
       4,
       {{1, 1, "/g/17.html"}, {1, 4, Gbk("第十七集")}}},
      {"lazy group stops at the first closing marker",
       "<b>(.*?)</b>",
       "<b>one</b> and <b>two</b>",
       2,
       1,
       {{1, 1, "one"}, {2, 1, "two"}}},
      {"dot takes a double-byte character whole",
       "\\[(.)(.)\\]",
       Gbk("[中文]"),
       1,
       2,
       {{1, 1, Gbk("中")}, {1, 2, Gbk("文")}}},
      {"second byte 0x5C inside a capture and in the pattern",
       kBackslashTrail + "(.*?)<",
       "x" + kBackslashTrail + "a" + kBackslashTrail + "b<",
       1,
       1,
       {{1, 1, "a" + kBackslashTrail + "b"}}},
      {"case folding beyond ASCII", Gbk("ω+ж"), Gbk("-ΩωЖ-"), 1, 0, {{1, 0, ""}}},
      {"no match", kCategoryPattern, "<p>nothing</p>", 0, 0, {{1, 1, ""}}},
      {"invalid pattern", "(", "(((", 0, 0, {{1, 1, ""}}},
      {"group that took no part", "(a)|(b)", "b", 1, 2, {{1, 1, ""}, {1, 2, "b"}}},
      {"invalid GBK in the subject reads as ?",
       "<b>(.*?)</b>",
       "<b>a\xff"
       "b</b>",
       1,
       1,
       {{1, 1, "a?b"}}},
      {"empty subject", "<b>(.*?)</b>", "", 0, 0, {}},
      {"global off keeps the first match",
       "<b>(.*?)</b>",
       "<b>1</b><b>2</b>",
       1,
       1,
       {{1, 1, "1"}, {2, 1, ""}},
       true,
       true,
       false},
      {"ignore-case off", kCategoryPattern, "<LI><A HREF='/A/'>x</A></LI>", 0, 0, {}, false},
      {"multi-line on: ^ after a line feed", "^(\\w+)$", "ab\ncd", 2, 1, {{2, 1, "cd"}}},
      {"multi-line off: ^ only at the start", "^(\\w+)$", "ab\ncd", 0, 0, {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object per row, so no matches or flags carry over from the row before.
    RegexObject regex;
    // Create returns 1 for the invalid pattern "(" as well; such a pattern shows only by matching
    // nothing.
    EXPECT_EQ(regex.Create(c.pattern, c.ignoreCase, c.multiline, c.global), 1);
    EXPECT_EQ(regex.Execute(c.subject), c.count);
    EXPECT_EQ(regex.MatchCount(), c.count);
    EXPECT_EQ(regex.SubMatchCount(), c.subMatchCount);
    for (const Group& g : c.groups) {
      EXPECT_EQ(regex.SubMatchText(g.match, g.group), g.text) << g.match << "," << g.group;
    }
  }
}

TEST(RegexObjectTest, MatchTextIsTheWholeMatch) {
  RegexObject regex;
  regex.Create("<b>(.*?)</b>");
  ASSERT_EQ(regex.Execute(Gbk("<b>一</b><b>二</b>")), 2);
  EXPECT_EQ(regex.MatchText(2), Gbk("<b>二</b>"));
  EXPECT_EQ(regex.MatchText(0), "");
  EXPECT_EQ(regex.MatchText(3), "");
}

// Spans count GBK bytes of the subject, not the engine's UTF-8 ones: each
// character before the match is two bytes here and three inside the engine.
TEST(RegexObjectTest, MatchSpansAreGbkByteOffsets) {
  RegexObject regex;
  regex.Create("<b>(.*?)</b>");
  // The second match sits behind a character whose trail byte is a backslash, so the conversion of
  // offsets has to step over that one correctly as well.
  const std::string subject = Gbk("一二<b>三</b>") + kBackslashTrail + Gbk("<b>x</b>");
  ASSERT_EQ(regex.Execute(subject), 2);
  for (int32_t m = 1; m <= 2; ++m) {
    // Group 0 stands for the whole match here, whereas SubMatchText gives an empty string for it;
    // hence the choice between two calls below.
    for (int32_t group : {0, 1}) {
      std::optional<ByteSpan> span = regex.MatchSpan(m, group);
      ASSERT_TRUE(span) << m << "," << group;
      std::string text = group == 0 ? regex.MatchText(m) : regex.SubMatchText(m, group);
      EXPECT_EQ(subject.substr(span->begin, span->end - span->begin), text) << m << "," << group;
    }
  }
  // The two characters in front take 4 bytes, and the match takes 3 + 2 + 4 = 9, so it runs from 4
  // up to but not including 13. Counted in UTF-8 it would be 6 to 16.
  EXPECT_EQ(regex.MatchSpan(1), (ByteSpan{4, 13}));
  EXPECT_FALSE(regex.MatchSpan(3));
  EXPECT_FALSE(regex.MatchSpan(1, 2));
}

TEST(RegexObjectTest, WithoutCreateEverythingIsEmpty) {
  RegexObject regex;
  EXPECT_EQ(regex.Execute("abc"), 0);
  EXPECT_EQ(regex.GetPattern(), "");
  // Without a pattern Replace returns an empty string, not the subject.
  EXPECT_EQ(regex.Replace("abc", "x"), "");
  EXPECT_EQ(regex.MatchText(1), "");
  EXPECT_EQ(regex.SubMatchCount(), 0);
}

TEST(RegexObjectTest, SecondCreateDropsThePreviousMatches) {
  RegexObject regex;
  regex.Create("(a)");
  ASSERT_EQ(regex.Execute("aa"), 2);
  EXPECT_EQ(regex.Create(Gbk("(b)(中)")), 1);
  EXPECT_EQ(regex.GetPattern(), Gbk("(b)(中)"));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
  // The new pattern has two groups, but the count stays 0 until an Execute finds a match.
  EXPECT_EQ(regex.SubMatchCount(), 0);
  EXPECT_EQ(regex.Execute(Gbk("b中")), 1);
  EXPECT_EQ(regex.SubMatchCount(), 2);
}

TEST(RegexObjectTest, CutShortExecuteDropsThePreviousMatches) {
  RegexObject regex;
  // The second alternative matches "x" at once and fills group 2. A long run of a's can be split
  // between the nested repeats in a huge number of ways, and none of them ends in b or c.
  regex.Create("(a+)+[bc]|(x)");
  ASSERT_EQ(regex.Execute("x"), 1);
  EXPECT_FALSE(regex.LastSearchCutShort());
  EXPECT_EQ(regex.Execute(std::string(100'000, 'a')), 0);  // gives up on backtracking
  EXPECT_TRUE(regex.LastSearchCutShort());
  EXPECT_EQ(regex.MatchCount(), 0);
  // Group 2 held "x" after the first search, so an empty text here shows that the old match is
  // gone.
  EXPECT_EQ(regex.SubMatchText(1, 2), "");
  EXPECT_EQ(regex.SubMatchCount(), 0);
}

TEST(RegexObjectTest, ReplaceLeavesTheMatchesAlone) {
  RegexObject regex;
  regex.Create("(\\d+)");
  ASSERT_EQ(regex.Execute("a1b22"), 2);
  // $1 puts back what group 1 captured. Subject, replacement and result are all GBK.
  EXPECT_EQ(regex.Replace(Gbk("第1页第22页"), "<$1>"), Gbk("第<1>页第<22>页"));
  // The replacement defaults to empty, so the digits are simply removed.
  EXPECT_EQ(regex.Replace("a1b22"), "ab");
  EXPECT_EQ(regex.SubMatchText(2, 1), "22");
  regex.Create("(");
  // An invalid pattern gives an empty result, unlike a search that is cut short, which gives the
  // subject back unchanged.
  EXPECT_EQ(regex.Replace("a1", "x"), "");
}

// A list page of 2 MB with 2000 gallery entries on one line: the lazy groups
// must not run out of stack or limits, and every entry comes out whole.
TEST(RegexObjectTest, LargeListPageYieldsEveryEntry) {
  constexpr int kEntries = 2000;
  // These 926 bytes bring each entry to more than 1000, which takes the 2000 entries past the 2 MB
  // asserted below.
  const std::string filler = "<span class=\"info\">" + std::string(900, 'x') + "</span>";
  std::string page = Gbk("<html><head><title>列表</title></head><body><ul>");
  for (int i = 1; i <= kEntries; ++i) {
    std::string n = std::to_string(i);
    page += "<li><a target=\"_blank\" href=\"/g/" + n + ".html\"><img src=\"/t/" + n +
            ".jpg\" alt=\"a\" width=\"120\" height=\"160\" />" + Gbk("图集") + kBackslashTrail + n +
            "</a>" + filler + "</li>";
  }
  page += "</ul></body></html>";
  ASSERT_GT(page.size(), 2'000'000u);

  RegexObject regex;
  regex.Create(kGalleryPattern);
  ASSERT_EQ(regex.Execute(page), kEntries);
  for (int i = 1; i <= kEntries; ++i) {
    std::string n = std::to_string(i);
    ASSERT_EQ(regex.SubMatchText(i, 1), "/g/" + n + ".html");
    // The caption holds a character with a backslash as its second byte, so this also checks that
    // captures are converted back whole.
    ASSERT_EQ(regex.SubMatchText(i, 4), Gbk("图集") + kBackslashTrail + n);
  }
}

// Runaway backtracking must give up, as a search cut short, instead of
// holding a worker for minutes; a bound of seconds leaves room for a loaded
// machine.
TEST(RegexObjectTest, CatastrophicBacktrackingGivesUpQuickly) {
  const std::string as(100'000, 'a');
  struct Case {
    std::string pattern;
    bool cutShort;
  };
  const Case cases[] = {
      {"(a+)+b", false},  // ends early: "b" never occurs
      {"(a+)+[bc]", true},
      {"(a*)*[bc]", true},
      {"(a|a)*[bc]", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    RegexObject regex;
    regex.Create(c.pattern);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(regex.Execute(as), 0);
    EXPECT_EQ(regex.LastSearchCutShort(), c.cutShort);
    EXPECT_EQ(regex.SubMatchText(1, 1), "");
    // A replacement that gives up returns the subject unchanged. So does the first pattern, which
    // simply finds nothing to replace.
    EXPECT_EQ(regex.Replace(as, "x"), as);
    EXPECT_EQ(regex.LastSearchCutShort(), c.cutShort);
    // The time covers both searches, Execute and Replace.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
}

// A list page whose unfinished entries sent the search past its limits
// yielded no entry at all; the good entries before them must come out.
TEST(RegexObjectTest, UnfinishedEntriesKeepTheGoodOnesBefore) {
  // Builds one gallery entry; an unfinished one lacks only the closing "</a>" that the pattern
  // ends with.
  auto entry = [](int n, bool finished) {
    std::string s = "<li><a target=\"_blank\" href=\"/g/" + std::to_string(n) +
                    ".html\"><img src=\"/t/" + std::to_string(n) +
                    ".jpg\" alt=\"a\" width=\"120\" height=\"160\" />" + Gbk("图集");
    return finished ? s + "</a></li>" : s + "</li>";
  };
  std::string page = "<ul>";
  for (int i = 1; i <= 5; ++i) page += entry(i, true);
  // No "</a>" follows from entry 6 on, and the page is a single line, so the lazy groups run on
  // through all the later entries without finding an end. That is what uses up the limits.
  for (int i = 6; i <= 905; ++i) page += entry(i, false);
  page += "</ul>";

  RegexObject regex;
  regex.Create(kGalleryPattern);
  ASSERT_EQ(regex.Execute(page), 5);
  // A count above 0 does not mean that the whole page was searched; this flag is what tells the
  // two apart.
  EXPECT_TRUE(regex.LastSearchCutShort());
  EXPECT_EQ(regex.SubMatchText(5, 1), "/g/5.html");
  EXPECT_EQ(regex.SubMatchText(6, 1), "");
  // Create alone clears the flag, before any new search.
  regex.Create(kGalleryPattern);
  EXPECT_FALSE(regex.LastSearchCutShort());
}

// The crawler stops a task by raising its flag; the flag reaches the engine of
// every later Create until removed.
TEST(RegexObjectTest, InterruptFlagEndsSearchesUntilRemoved) {
  // Declared before the object, so it is destroyed after it: the object keeps the pointer and
  // reads the flag during searches.
  std::atomic<bool> interrupt{true};
  RegexObject regex;
  regex.SetInterruptFlag(&interrupt);
  regex.Create("(\\d+)");
  // The flag is already up when the search starts, so not even the first number is found.
  EXPECT_EQ(regex.Execute("1 2"), 0);
  EXPECT_TRUE(regex.LastSearchCutShort());
  EXPECT_EQ(regex.Replace("1 2", "x"), "1 2");
  EXPECT_TRUE(regex.LastSearchCutShort());
  // Lowering the flag is enough: the same object searches again without another Create.
  interrupt = false;
  EXPECT_EQ(regex.Execute("1 2"), 2);
  EXPECT_FALSE(regex.LastSearchCutShort());
  // Raised again but then detached, so the search below must ignore it. This too takes effect
  // without a new Create.
  interrupt = true;
  regex.SetInterruptFlag(nullptr);
  EXPECT_EQ(regex.Execute("1 2"), 2);
  EXPECT_FALSE(regex.LastSearchCutShort());
}

// Gallery tasks run side by side, each with its own object.
TEST(RegexObjectTest, ObjectsOnSeveralThreadsAreIndependent) {
  std::string page;
  for (int i = 1; i <= 200; ++i) {
    page += "<li><a href='/c/" + std::to_string(i) + "/'>" + Gbk("分类") + "</a></li>\n";
  }
  // Both vectors get their full size before the threads start, and each thread writes only to its
  // own slot, so no lock is needed.
  std::vector<int32_t> counts(4, 0);
  std::vector<std::string> lasts(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < counts.size(); ++t) {
    // The index is captured by value, because the loop changes t while the threads are running.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        RegexObject regex;
        regex.Create(kCategoryPattern);
        counts[t] = regex.Execute(page);
        lasts[t] = regex.SubMatchText(200, 1) + regex.SubMatchText(200, 2);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (size_t t = 0; t < counts.size(); ++t) {
    EXPECT_EQ(counts[t], 200);
    EXPECT_EQ(lasts[t], "/c/200/" + Gbk("分类"));
  }
}

}  // namespace
}  // namespace tarvik
