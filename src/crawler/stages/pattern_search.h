// Running one of the user's patterns over a page, as every stage does.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "crawler/state/crawl.h"
#include "regex/regex_object.h"

namespace tarvik {

// Compiles |pattern| into |regex| with the flags every stage uses and runs
// it over |text|; returns the number of matches (SubMatchText reads them).
// A raised *|interrupt| (may be null) ends the search as cut short. Any
// thread; touches nothing of the crawl.
int32_t RunPattern(RegexObject& regex, std::string_view pattern, std::string_view text,
                   const std::atomic<bool>* interrupt);

// RunPattern for |crawl|: its Stop interrupts a long search. A
// search the engine's limits cut short keeps the matches found before the
// cut and is reported, naming the box |boxCaption| (GBK) and |url|.
int32_t SearchPage(Crawl& crawl, RegexObject& regex, const std::string& pattern,
                   std::string_view text, std::string_view boxCaption, std::string_view url);

// Captions of the pattern boxes as the settings page labels them (UTF-8,
// for Tr: the user reads them in the window's language).
inline constexpr char kCategoryRegexCaption[] = "正则图片分类";
inline constexpr char kGalleryRegexCaption[] = "正则每页目录";

}  // namespace tarvik
