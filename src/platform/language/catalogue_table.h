// The catalogue's tables, written at build time from translations/*.ts by
// scripts/lib/ts_to_table.py; sorted by source (bytewise) for a binary search.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarvik {

struct CatalogueEntry {
  std::string_view source;       // as written in the code, UTF-8
  std::string_view translation;  // UTF-8
};

extern const CatalogueEntry kEnglishTexts[];  // Chinese texts in English
extern const size_t kEnglishTextCount;
extern const CatalogueEntry kChineseTexts[];  // English texts in Chinese
extern const size_t kChineseTextCount;

}  // namespace tarvik
