#include <string>
#include <string_view>

#include "text/gbk_char.h"
#include "text/text.h"

namespace tarvik {
namespace {

bool IsBlank(unsigned char c) { return c < 0x20 || c == 0x7F || c == ' '; }

}  // namespace

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    // Characters first, then markup: only a lead byte with a real trail byte
    // is one character. A lead byte before "<" would otherwise carry the
    // "<" past the escaping as its second half.
    const auto lead = static_cast<unsigned char>(text[i]);
    const bool pair = IsGbkLeadByte(lead) && i + 1 < text.size() &&
                      IsGbkTrailByte(static_cast<unsigned char>(text[i + 1]));
    size_t n = pair ? 2 : 1;
    char c = text[i];
    if (pair) {
      out += text.substr(i, 2);
    } else if (IsGbkLeadByte(lead)) {
      out += '?';  // half a character: nothing a viewer could pair up
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == '\'') {
      out += "&#39;";
    } else if (c != '\n' && c != '\t' && IsBlank(static_cast<unsigned char>(c))) {
      out += ' ';  // control bytes, CR included
    } else {
      out += c;
    }
    i += n;
  }
  return out;
}

}  // namespace tarvik
