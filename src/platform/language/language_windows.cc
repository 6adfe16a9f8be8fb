/*
 * Asks Windows for the display language and compares its primary part alone, so regional variants
 * match.
 */
#include <windows.h>

#include "platform/language/language.h"

namespace tarvik {

std::optional<Language> SystemLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? Language::kChinese
                                                                   : Language::kEnglish;
}

}  // namespace tarvik
