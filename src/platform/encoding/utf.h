// Reading and writing one character of UTF-8 and UTF-16, the way every
// conversion of this folder walks its texts: a character that does not read
// covers the bytes (or the one unit) a careful decoder would skip, and stands
// as one "?" wherever it is written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvik {

// What a reader gives for a character that does not read.
inline constexpr char32_t kUnreadable = 0xFFFFFFFF;

// Reads the character at |utf8|[|pos|] (pos < size) into |*cp|: a
// well-formed character (shortest form, no surrogate, at most U+10FFFF), or
// kUnreadable for anything else. Returns the bytes it covers, at least 1: an
// unreadable sequence covers its lead and the continuation bytes its lead
// announces that really follow.
size_t ReadUtf8(std::string_view utf8, size_t pos, char32_t* cp);

// Reads the character at |utf16|[|pos|]: a surrogate pair is one character
// of two units, an unpaired surrogate is kUnreadable of one unit.
size_t ReadUtf16(std::u16string_view utf16, size_t pos, char32_t* cp);

// Appends |cp| (at most U+10FFFF, no surrogate), or "?" for kUnreadable.
void AppendUtf8(char32_t cp, std::string* out);
// The same into a buffer with room for four bytes; returns the end of what it
// wrote.
char* WriteUtf8(char32_t cp, char* out);
void AppendUtf16(char32_t cp, std::u16string* out);

// Length of the well-formed UTF-8 character at |bytes|[|pos|]; 0 when there
// is none.
size_t WellFormedUtf8Length(std::string_view bytes, size_t pos);

}  // namespace tarvik
