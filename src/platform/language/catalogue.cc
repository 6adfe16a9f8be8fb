#include "platform/language/catalogue.h"

#include <algorithm>
#include <iterator>

#include "platform/encoding/encoding.h"
#include "platform/language/catalogue_table.h"
#include "platform/language/language.h"

namespace tarvik {
namespace {

// The translation of |source| in a table sorted by source; itself when absent.
std::string_view Lookup(const CatalogueEntry* begin, const CatalogueEntry* end,
                        std::string_view source) {
  const CatalogueEntry* found = std::lower_bound(
      begin, end, source, [](const CatalogueEntry& e, std::string_view s) { return e.source < s; });
  return found != end && found->source == source ? found->translation : source;
}

// |pattern| with "%1" to "%9" replaced by |args|. Neither GBK's second
// bytes nor UTF-8's continuation bytes are ever '%' or a digit, so a
// byte-wise scan is safe in both.
std::string Substitute(const std::string& pattern, std::initializer_list<std::string_view> args) {
  std::string text;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const size_t which = i + 1 < pattern.size() ? static_cast<size_t>(pattern[i + 1] - '1') : 9;
    if (pattern[i] == '%' && which < args.size()) {
      text += *std::next(args.begin(), static_cast<ptrdiff_t>(which));
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

}  // namespace

std::string TrUtf8(std::string_view utf8) {
  if (CurrentLanguage() == Language::kEnglish) {
    return std::string(Lookup(kEnglishTexts, kEnglishTexts + kEnglishTextCount, utf8));
  }
  return std::string(Lookup(kChineseTexts, kChineseTexts + kChineseTextCount, utf8));
}

std::string Tr(std::string_view utf8) { return Utf8ToGbk(TrUtf8(utf8)); }

std::string TrArgs(std::string_view utf8, std::initializer_list<std::string_view> args) {
  return Substitute(Tr(utf8), args);
}

std::string TrUtf8Args(std::string_view utf8, std::initializer_list<std::string_view> args) {
  return Substitute(TrUtf8(utf8), args);
}

}  // namespace tarvik
