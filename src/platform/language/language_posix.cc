#include <cstdlib>
#include <string_view>

#include "platform/language/language.h"

namespace tarvik {

std::optional<Language> SystemLanguage() {
  // As gettext reads them: the first that is set and not empty decides.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    const std::string_view locale(value);
    if (locale == "C" || locale.starts_with("C.") || locale == "POSIX") return std::nullopt;
    return ParseLanguage(locale).value_or(Language::kEnglish);
  }
  return std::nullopt;
}

}  // namespace tarvik
