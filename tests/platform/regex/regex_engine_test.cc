#include "platform/regex/regex_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/encoding/encoding.h"

namespace tarvik {
namespace {

using std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string Gbk(std::string_view utf8) { return Utf8ToGbk(utf8); }

std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// "(a+)+[bc]" over this backtracks through about a million steps per run of
// "a": each attempt stays under the step limit, but a search that tried every
// start position would take minutes.
std::string RunawayMebibyte() {
  std::string runs;
  while (runs.size() < 1024 * 1024) runs += std::string(20, 'a') + "x";
  return runs;
}

double Milliseconds(steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

TEST(RegexEngineTest, ReplacementTokens) {
  struct Case {
    std::string replacement;
    std::string expected;
  };
  const Case cases[] = {
      {"$2 at $1", "mail host at bob now"},
      {"[$&]", "mail [bob@host] now"},
      {"<$`>", "mail <mail > now"},
      {"<$'>", "mail < now> now"},
      {"$$1", "mail $1 now"},
      {"$3", "mail $3 now"},     // no such group: literal
      {"$10", "mail bob0 now"},  // two digits only when that group exists
      {"$01", "mail bob now"},
      {"$0", "mail $0 now"},
      {"$x$", "mail $x$ now"},
      {"", "mail  now"},
      {Gbk("“$2”"), Gbk("mail “host” now")},
  };
  RegexEngine engine("(\\w+)@(\\w+)");
  for (const Case& c : cases) {
    EXPECT_EQ(engine.Replace("mail bob@host now", c.replacement), c.expected) << c.replacement;
  }
}

TEST(RegexEngineTest, ReplaceWithManyGroupsAndUnsetGroups) {
  std::string pattern;
  for (char c = 'a'; c <= 'l'; ++c) pattern.append({'(', c, ')'});  // twelve groups
  RegexEngine twelve(pattern);
  EXPECT_EQ(twelve.Replace("abcdefghijkl", "$12$11$1"), "lka");
  RegexEngine either("(a)|(b)");
  EXPECT_EQ(either.Replace("ab", "[$1$2]"), "[a][b]");
  RegexEngine firstOnly("\\d", RegexOptions{.global = false});
  EXPECT_EQ(firstOnly.Replace("1 2 3", "#"), "# 2 3");
}

// After an empty match the next search starts one character on, so a
// double-byte character is never split and every gap is visited once.
TEST(RegexEngineTest, EmptyMatchesStepOneCharacter) {
  RegexEngine engine("x*");
  EXPECT_EQ(engine.Replace("axb", "-"), "-a--b-");
  EXPECT_EQ(engine.Replace(Gbk("中文"), "-"), Gbk("-中-文-"));
  auto matches = engine.Execute("axb");
  ASSERT_TRUE(matches);
  EXPECT_EQ(matches->Count(), 4);
  EXPECT_EQ(matches->Text(1, 0), "x");
  auto empty = engine.Execute("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Count(), 1);
}

TEST(RegexEngineTest, Dialect) {
  struct Case {
    std::string pattern;
    std::string subject;
    int count;
    RegexOptions options = {};
  };
  const Case cases[] = {
      {"a.c", "a\nc", 0},
      {"a.c", "a\rc", 1},  // only the line feed ends a line
      {"a[^]c", "a\nc", 1},
      {"\\u4e2d", Gbk("中"), 1},
      {"[\\u4e00-\\u9fa5]+", Gbk("ab中文cd"), 1},
      {"^b$", "a\nb\nc", 1},
      {"^b$", "a\nb\nc", 0, RegexOptions{.multiline = false}},
      {"a$", "a\n", 0, RegexOptions{.multiline = false}},
      {"(a)?b\\1", "b", 1},  // a group that took no part matches empty
      {"ABC", "abc", 0, RegexOptions{.ignoreCase = false}},
      {"(?<=<b>)\\w+", "<b>x</b> y", 1},
      {"<b>(.*?)</b>", Gbk("<b>一</b>\n<b>二</b>"), 2},
      // \G holds only where the previous match ended, also past long gaps.
      {"\\Gab", "abab" + std::string(1024, ' ') + "ab", 2},
      // Past a long stretch without a match: a match right at its end, and
      // no search started inside a double-byte character.
      {"ab", std::string(1024, ' ') + "ab", 1},
      {Gbk("[^中]"), Repeat(Gbk("中"), 1000), 0},
  };
  for (const Case& c : cases) {
    RegexEngine engine(c.pattern, c.options);
    ASSERT_TRUE(engine.IsValid()) << c.pattern;
    auto matches = engine.Execute(c.subject);
    ASSERT_TRUE(matches) << c.pattern;
    EXPECT_EQ(matches->Count(), c.count) << c.pattern;
  }
}

// Start positions are tried a window at a time, and a window again one
// position at a time when an attempt needs many steps (a long lazy group).
// Neither may lose or add a match, wherever the windows end: inside gaps of
// double-byte text, inside a match, right before one.
TEST(RegexEngineTest, LongGapsAndLongMatchesLoseNothing) {
  std::string subject;
  std::vector<std::string> bodies;
  for (int i = 0; i < 400; ++i) {
    subject += Repeat(Gbk("中"), (i * 97) % 1500);
    bodies.push_back(i % 50 == 7 ? std::string(30'000, 'x') : std::to_string(i));
    subject += "<b>" + bodies.back() + "</b>";
  }
  for (bool allowJit : {true, false}) {
    RegexEngine engine("<b>(.*?)</b>", RegexOptions{.allowJit = allowJit});
    auto matches = engine.Execute(subject);
    ASSERT_TRUE(matches);
    ASSERT_EQ(matches->Count(), 400) << allowJit;
    for (int i = 0; i < 400; ++i) ASSERT_EQ(matches->Text(i, 1), bodies[i]) << allowJit;
    EXPECT_EQ(engine.LastStop(), RegexStop::kComplete);
  }
}

TEST(RegexEngineTest, InvalidPatternsFailEverySearch) {
  EXPECT_EQ(RegexEngine("(a)").CompileError(), "");
  // \C would match half a character: refused like a syntax error.
  for (std::string pattern : {"(", "a)", "[a", "*a", "a{2,1}", "\xff(", "\\", "a\\C"}) {
    RegexEngine engine(pattern);
    EXPECT_FALSE(engine.IsValid()) << pattern;
    // The engine's reason and where, for the message that names the box.
    EXPECT_NE(engine.CompileError().find(" at offset "), std::string::npos) << pattern;
    EXPECT_EQ(engine.Pattern(), pattern);
    EXPECT_EQ(engine.GroupCount(), 0);
    EXPECT_FALSE(engine.Execute("abc"));
    EXPECT_FALSE(engine.Replace("abc", "x"));
  }
}

// Machines without compiled matching run the interpreter: same results, and
// the same limits keep runaway patterns and long pages safe.
TEST(RegexEngineTest, InterpreterGivesTheSameResults) {
  const RegexOptions interpreted{.allowJit = false};
  std::string page;
  for (int i = 0; i < 2000; ++i) {
    page += "<li><a href='/c/" + std::to_string(i) + "/'>" + Gbk("分类") + "</a></li>" +
            std::string(1000, ' ');
  }
  RegexEngine lists("<li><a href='(.*?)'>(.*?)</a></li>", interpreted);
  auto matches = lists.Execute(page);
  ASSERT_TRUE(matches);
  ASSERT_EQ(matches->Count(), 2000);
  EXPECT_EQ(matches->Text(1999, 1), "/c/1999/");
  EXPECT_EQ(matches->Text(1999, 2), Gbk("分类"));

  RegexEngine runaway("(a+)+[bc]", interpreted);
  auto none = runaway.Execute(std::string(100'000, 'a'));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->Count(), 0);
  EXPECT_EQ(runaway.LastStop(), RegexStop::kLimit);
  // A lazy group that runs across a long line without a newline.
  RegexEngine longLazy("<b>(.*?)</b>", interpreted);
  auto open = longLazy.Execute("<b>" + std::string(1'000'000, 'x') + "</b>");
  ASSERT_TRUE(open);
  EXPECT_EQ(open->Count(), 1);
  EXPECT_EQ(longLazy.LastStop(), RegexStop::kComplete);
}

// A runaway part of a page used to fail the whole search, losing the matches
// before it; and a search ran on for minutes while each attempt kept under the
// step limit.
TEST(RegexEngineTest, CutShortSearchKeepsTheMatchesBeforeTheCut) {
  const std::string entries = "ab ab ab ";  // three matches
  const std::string longRun(100'000, 'a');  // its first attempt passes the step limit
  const std::string runs = RunawayMebibyte();
  struct Case {
    const char* name;
    std::string tail;
    bool allowJit;
    RegexStop stop;
  };
  const Case cases[] = {
      {"nothing after the entries", "", true, RegexStop::kComplete},
      {"an attempt over the step limit", longRun, true, RegexStop::kLimit},
      {"an attempt over the step limit, interpreted", longRun, false, RegexStop::kLimit},
      {"1 MiB of runaway runs", runs, true, RegexStop::kLimit},
      {"1 MiB of runaway runs, interpreted", runs, false, RegexStop::kLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegexEngine engine("(a+)+[bc]", RegexOptions{.allowJit = c.allowJit});
    auto begin = steady_clock::now();
    auto matches = engine.Execute(entries + c.tail);
    auto took = steady_clock::now() - begin;
    std::cout << c.name << ": " << Milliseconds(took) << " ms\n";
    ASSERT_TRUE(matches);
    EXPECT_EQ(matches->Count(), 3);
    EXPECT_EQ(matches->Text(2, 0), "ab");
    EXPECT_EQ(engine.LastStop(), c.stop);
    EXPECT_LT(took, 10s);  // the budget is a second; room for a loaded machine
  }
  RegexEngine engine("(a+)+[bc]");
  EXPECT_EQ(engine.Replace(entries + longRun, "X"), "X X X " + longRun);
  EXPECT_EQ(engine.LastStop(), RegexStop::kLimit);
}

// A cap stops the search one match past it: the caller learns there were
// more than it allows without holding them all.
TEST(RegexEngineTest, AMatchCapStopsOneMatchPastIt) {
  RegexEngine engine("<li>(\\d+)</li>");
  std::string page;
  for (int i = 1; i <= 6; ++i) page += "<li>" + std::to_string(i) + "</li>";
  for (size_t cap : {size_t{3}, size_t{6}, size_t{0}}) {
    SCOPED_TRACE(cap);
    engine.SetMatchCap(cap);
    auto matches = engine.Execute(page);
    ASSERT_TRUE(matches);
    bool beyond = cap != 0 && cap < 6;
    EXPECT_EQ(matches->Count(), beyond ? static_cast<int>(cap) + 1 : 6);
    EXPECT_EQ(engine.LastStop(), beyond ? RegexStop::kTooMany : RegexStop::kComplete);
  }
}

// Raised 100 ms in, the flag must end a search that would otherwise run for
// its whole time budget. The input is made and the engine has run once
// before the clock starts: on a slow (sanitized) build the first run's
// set-up alone took longer than the 100 ms, and the interrupt came before
// the first match.
TEST(RegexEngineTest, InterruptFromAnotherThreadEndsTheSearch) {
  std::atomic<bool> interrupt{false};
  RegexEngine engine("(a+)+[bc]");
  engine.SetInterruptFlag(&interrupt);
  const std::string input = "ab " + RunawayMebibyte();
  ASSERT_EQ(engine.Execute("ab")->Count(), 1);
  steady_clock::time_point raisedAt;
  auto begin = steady_clock::now();
  std::thread raiser([&] {
    std::this_thread::sleep_for(100ms);
    raisedAt = steady_clock::now();
    interrupt = true;
  });
  auto matches = engine.Execute(input);
  auto end = steady_clock::now();
  raiser.join();
  std::cout << "ended " << Milliseconds(end - raisedAt) << " ms after the interrupt\n";
  ASSERT_TRUE(matches);
  EXPECT_EQ(matches->Count(), 1);
  EXPECT_EQ(engine.LastStop(), RegexStop::kInterrupted);  // not the time budget
  EXPECT_LT(end - begin, 2s);

  // The flag stays raised until its owner lowers it.
  EXPECT_EQ(engine.Execute("ab")->Count(), 0);
  EXPECT_EQ(engine.LastStop(), RegexStop::kInterrupted);
  interrupt = false;
  EXPECT_EQ(engine.Execute("ab")->Count(), 1);
  EXPECT_EQ(engine.LastStop(), RegexStop::kComplete);
}

}  // namespace
}  // namespace tarvik
