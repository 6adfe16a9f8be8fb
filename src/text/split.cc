/*
 * Cuts the text at each separator found from a character boundary, with the mode deciding which
 * empty pieces stay.
 */
#include "text/char_boundary.h"
#include "text/text.h"

namespace tarvik {

std::vector<std::string> SplitText(std::string_view text, std::string_view separator,
                                   EmptyPieces empty) {
  std::vector<std::string> pieces;
  // Needed for kKeepAll, where the last step would otherwise add one empty piece.
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  auto add = [&](std::string_view piece) {
    if (!piece.empty() || empty != EmptyPieces::kDropAll) pieces.emplace_back(piece);
  };
  size_t begin = 0;
  size_t boundary = 0;
  for (;;) {
    size_t hit = text_internal::FindFromBoundary(text, separator, boundary);
    if (hit == std::string_view::npos) break;
    add(text.substr(begin, hit - begin));
    begin = hit + separator.size();
    boundary = text_internal::NextBoundary(text, hit, begin);
  }
  std::string_view rest = text.substr(begin);
  // For "a__" split at "_" the rest is empty: the default gives "a" and "", kKeepAll adds a second
  // "", and kDropAll leaves only "a".
  if (!rest.empty() || empty == EmptyPieces::kKeepAll) pieces.emplace_back(rest);
  return pieces;
}

}  // namespace tarvik
