// Reading a Retry-After header (429 and 503 answers).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvik {

// The wait |value| asks for in milliseconds: a number of seconds, or an HTTP
// date (then its distance from now, 0 for a date past). Nothing for an empty
// or unreadable value.
std::optional<int64_t> RetryAfterMs(std::string_view value);

}  // namespace tarvik
