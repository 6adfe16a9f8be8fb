/*
 * Checks that interface texts are translated both ways between Chinese and English, that numbered
 * placeholders are filled, and that a locale name yields its language. The text itself is the
 * lookup key, and a text without a translation comes back unchanged. A LanguageScope picks the
 * language for the block it stands in; the translation checks outside one expect Chinese.
 */
#include "platform/language/catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/encoding/encoding.h"
#include "platform/language/language.h"
#include "support/language_scope.h"

namespace tarvik {
namespace {

using test::LanguageScope;

TEST(CatalogueTest, EachLanguageTranslatesTheTextsWrittenInTheOther) {
  struct Case {
    Language language;
    const char* source;
    const char* expected;
  } cases[] = {
      {Language::kEnglish, "开始爬", "Start"},
      {Language::kChinese, "开始爬", "开始爬"},  // written in Chinese already
      {Language::kChinese, "page failed", "页面失败"},
      {Language::kEnglish, "page failed", "page failed"},
      {Language::kEnglish, "no such text", "no such text"},  // kept as it is
      {Language::kEnglish, " 剩余 %1", " %1 left"},          // spaces are part of a text
  };
  for (const Case& c : cases) {
    LanguageScope scope(c.language);
    EXPECT_EQ(TrUtf8(c.source), c.expected) << c.source;
    // Tr takes the same UTF-8 source as TrUtf8 but answers in GBK, so the expected text is
    // converted before comparing.
    EXPECT_EQ(Tr(c.source), Utf8ToGbk(c.expected)) << c.source;
  }
}

TEST(CatalogueTest, ArgumentsTakeTheirPlaceInEachLanguagesOrder) {
  const std::string sentence =
      "校验完成：%2 个图集中的 %1 张图片，完好 %3，损坏 %4（已改名为 "
      "N.jpg.damaged），缺失 %5";
  {
    LanguageScope scope(Language::kEnglish);
    // Arguments go by number, not by position: the Chinese text names %2 before %1, the English
    // one %1 first, so "6" and "2" become "6 pictures in 2 galleries".
    EXPECT_EQ(TrArgs(sentence, {"6", "2", "5", "1", "0"}),
              "Verified: 6 pictures in 2 galleries, 5 whole, 1 damaged (moved to "
              "N.jpg.damaged), 0 missing");
  }
  EXPECT_EQ(GbkToUtf8(TrArgs(sentence, {"6", "2", "5", "1", "0"})),
            "校验完成：2 个图集中的 6 张图片，完好 5，损坏 1（已改名为 N.jpg.damaged），缺失 0");
  // The command line's form: UTF-8 in and out.
  EXPECT_EQ(TrUtf8Args("%1 pages failed (reasons above)", {"3"}), "3 个页面失败（原因见上）");
  // A placeholder without an argument, and a lone "%", stay as they are.
  EXPECT_EQ(TrArgs("%1 of %2, 100%", {"a"}), "a of %2, 100%");
}

TEST(LanguageTest, LocaleNamesGiveTheirLanguage) {
  struct Case {
    const char* name;
    std::optional<Language> expected;
  } cases[] = {
      {"zh", Language::kChinese},
      {"zh_CN.UTF-8", Language::kChinese},
      {"zh-TW", Language::kChinese},
      {"ZH_cn", Language::kChinese},
      {"en", Language::kEnglish},
      {"en_US.UTF-8", Language::kEnglish},
      {"en_GB@euro", Language::kEnglish},
      {"de_DE.UTF-8", std::nullopt},
      {"C", std::nullopt},
      {"", std::nullopt},
  };
  // German gives nullopt here, although SystemLanguage answers English for it.
  for (const Case& c : cases) EXPECT_EQ(ParseLanguage(c.name), c.expected) << c.name;
}

}  // namespace
}  // namespace tarvik
