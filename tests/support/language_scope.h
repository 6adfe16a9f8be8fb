// LanguageScope: the program's language for the length of a test, then
// Chinese (the default) again. For tests of texts written in one language.
#pragma once

#include "platform/language/language.h"

namespace tarvik::test {

class LanguageScope {
 public:
  explicit LanguageScope(Language language) { SetLanguage(language); }
  ~LanguageScope() { SetLanguage(Language::kChinese); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;
};

}  // namespace tarvik::test
