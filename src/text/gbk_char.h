// The one rule for where a GBK character begins and ends (code page 936,
// where byte 0x80 stands alone as the euro sign). Every search, conversion and
// name check of the system walks text by these, so they all agree on where
// characters begin.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarvik {

// True for 0x81..0xFE, the bytes that begin a two-byte character.
constexpr bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// True for 0x40..0xFE except 0x7F, the bytes that can end a two-byte character.
constexpr bool IsGbkTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Length in bytes (1 or 2) of the character that starts at |text|[|pos|]: a
// lead byte followed by another byte makes two.
inline size_t GbkCharLength(std::string_view text, size_t pos) {
  return (IsGbkLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size()) ? 2 : 1;
}

}  // namespace tarvik
