// The language the program speaks to its user: Chinese (the system's own
// captions, the default) or English. Decided once at start-up, from the
// user's choice or else the environment, before any thread or text is made.
#pragma once

#include <optional>
#include <string_view>

namespace tarvik {

enum class Language { kChinese, kEnglish };

// The language in use; kChinese until SetLanguage. Any thread.
Language CurrentLanguage();

// Sets the language in use. Call before the window or any crawl exists:
// texts already made stay in the language they were made in.
void SetLanguage(Language language);

// A language named as locales and the command line name them: "zh",
// "zh_CN.UTF-8", "zh-TW" (Chinese); "en", "en_US.UTF-8" (English); nothing
// for any other name, "C" and "POSIX" included.
std::optional<Language> ParseLanguage(std::string_view name);

// The language the user's environment asks for: on Linux the first of
// LC_ALL, LC_MESSAGES and LANG that is set, Chinese for Chinese and English
// for any other language; nothing when none is set or it is "C" or
// "POSIX" (no choice made: the window then speaks Chinese, the command line
// English, as such tools do). On Windows the user's display language.
std::optional<Language> SystemLanguage();

}  // namespace tarvik
