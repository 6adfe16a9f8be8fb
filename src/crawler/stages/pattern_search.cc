/*
 * Compiles a pattern, runs it over a page and returns the match count, leaving the matches in the
 * caller's RegexObject. SearchPage adds the crawl's stop flag as the interrupt and a report entry
 * when the engine's limits ended the search early.
 */
#include "crawler/stages/pattern_search.h"

#include "crawler/state/crawl.h"
#include "platform/language/catalogue.h"

namespace tarvik {

int32_t RunPattern(RegexObject& regex, std::string_view pattern, std::string_view text,
                   const std::atomic<bool>* interrupt) {
  regex.Create(pattern);
  regex.SetInterruptFlag(interrupt);
  return regex.Execute(text);
}

int32_t SearchPage(Crawl& g, RegexObject& regex, const std::string& pattern, std::string_view text,
                   std::string_view boxCaption, std::string_view url) {
  int32_t count = RunPattern(regex, pattern, text, g.stopFlag.get());
  // Too many matches is the caller's to judge.
  if (regex.LastSearchCutShort() && !regex.LastSearchFoundTooMany() && !g.stopFlag->load()) {
    // Stop cuts a search short too; the flag test above keeps that out of the report.
    g.report.Add(ReportKind::kCutShort, std::string(url),
                 TrArgs("the pattern of %1 ran into the regex engine's limits; %2 matches "
                        "before that were kept",
                        {boxCaption, std::to_string(count)}));
  }
  return count;
}

}  // namespace tarvik
