/*
 * Keeps the language in use in one process-wide atomic that guards no other data, and reads a
 * locale name by its leading code alone.
 */
#include "platform/language/language.h"

#include <atomic>
#include <string>

namespace tarvik {
namespace {

std::atomic<Language> gLanguage{Language::kChinese};

}  // namespace

Language CurrentLanguage() { return gLanguage.load(std::memory_order_relaxed); }

void SetLanguage(Language language) { gLanguage.store(language, std::memory_order_relaxed); }

std::optional<Language> ParseLanguage(std::string_view name) {
  // The language part: what comes before "_", "-", "." or "@".
  const std::string_view code = name.substr(0, name.find_first_of("_-.@"));
  if (code.size() < 2) return std::nullopt;
  std::string lower;
  // Folds ASCII capitals by hand, whatever the C locale: "ZH_tw" is cut to "ZH" and becomes "zh".
  for (char c : code) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "zh") return Language::kChinese;
  if (lower == "en") return Language::kEnglish;
  return std::nullopt;
}

}  // namespace tarvik
