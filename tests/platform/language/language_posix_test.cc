#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/language/language.h"

namespace tarvik {
namespace {

// The environment as a user's shell sets it: the first of LC_ALL,
// LC_MESSAGES and LANG that is set decides; "C" or nothing is no choice.
TEST(LanguagePosixTest, TheFirstLocaleVariableSetDecides) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    std::optional<Language> expected;
  } cases[] = {
      {nullptr, nullptr, "zh_CN.UTF-8", Language::kChinese},
      {nullptr, nullptr, "en_US.UTF-8", Language::kEnglish},
      {nullptr, nullptr, "de_DE.UTF-8", Language::kEnglish},  // not Chinese: English
      {"en_US.UTF-8", nullptr, "zh_CN.UTF-8", Language::kEnglish},
      {nullptr, "zh_CN.UTF-8", "en_US.UTF-8", Language::kChinese},
      {"", nullptr, "zh_CN.UTF-8", Language::kChinese},  // an empty one is not set
      {nullptr, nullptr, "C.UTF-8", std::nullopt},
      {"POSIX", nullptr, "zh_CN.UTF-8", std::nullopt},
      {nullptr, nullptr, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    const char* values[] = {c.all, c.messages, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i] != nullptr) {
        setenv(names[i], values[i], 1);
      } else {
        unsetenv(names[i]);
      }
    }
    EXPECT_EQ(SystemLanguage(), c.expected)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace tarvik
