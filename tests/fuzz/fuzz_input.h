// What the fuzz targets share: cutting one input into its fields, and
// stopping at a broken property so that libFuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

// Prints the property |holds| names and where, then traps; libFuzzer reports
// the trap as a crash and writes the input out.
#define TARVIK_FUZZ_CHECK(holds)                                                        \
  do {                                                                                  \
    if (!(holds)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #holds); \
      __builtin_trap();                                                                 \
    }                                                                                   \
  } while (0)

namespace tarvik::fuzz {

// |data| cut at its first |count| - 1 NUL bytes into |count| fields; the last
// field holds the rest, fields past the end of |data| are empty. The seed
// files of tests/fuzz/corpus are written in this form.
inline std::vector<std::string_view> Fields(const uint8_t* data, size_t size, size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < count) {
    size_t nul = rest.find('\0');
    fields.push_back(rest.substr(0, nul));
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  }
  fields.push_back(rest);
  return fields;
}

// True when |text| holds a byte below 0x20 or 0x7F.
inline bool HasControlByte(std::string_view text) {
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return true;
  }
  return false;
}

inline bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace tarvik::fuzz
