// Bytewise helpers for the structure of header and cookie texts. CR LF, ";",
// "=" and ":" are plain ASCII and are matched wherever their byte stands: a
// header value is raw bytes in whatever encoding the server chose, and a GBK
// search would let a value's last byte (0x81..0xFE) swallow the separator
// behind it. Values keep their bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik::http_text {

constexpr size_t kNone = std::string_view::npos;

// |text| cut at every |separator|; empty pieces are kept except after the
// last separator. An empty separator gives the whole text as one piece. The
// pieces view |text|.
inline std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  if (separator.empty()) {
    if (!text.empty()) pieces.push_back(text);
    return pieces;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == kNone) end = text.size();
    pieces.push_back(text.substr(start, end - start));
    start = end + separator.size();
  }
  return pieces;
}

// Removes leading and trailing ASCII spaces and tabs.
inline std::string_view TrimAsciiBlanks(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == kNone) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// The value of |line| (spaces and tabs around it removed) when it is a
// "Name: value" header line whose name is |name|, ASCII letters matching in
// any case; nullopt for any other line.
inline std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (line.size() <= name.size() || line[name.size()] != ':') return std::nullopt;
  for (size_t i = 0; i < name.size(); ++i) {
    if (lower(line[i]) != lower(name[i])) return std::nullopt;
  }
  return TrimAsciiBlanks(line.substr(name.size() + 1));
}

// Removes leading ASCII spaces and full-width spaces (bytes A1 A1).
inline std::string TrimLeadingBlanks(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
    } else if (text.substr(at, 2) == "\xA1\xA1") {
      at += 2;
    } else {
      break;
    }
  }
  return std::string(text.substr(at));
}

}  // namespace tarvik::http_text
