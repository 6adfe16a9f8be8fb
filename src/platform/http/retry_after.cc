#include "platform/http/retry_after.h"

#include <curl/curl.h>

#include <ctime>
#include <string>

namespace tarvik {

std::optional<int64_t> RetryAfterMs(std::string_view value) {
  size_t begin = value.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return std::nullopt;
  size_t end = value.find_last_not_of(" \t");
  std::string text(value.substr(begin, end - begin + 1));
  if (text.find_first_not_of("0123456789") == std::string::npos) {
    // "0000000005" is five seconds: the length that counts is the number's.
    size_t digits = text.find_first_not_of('0');
    if (digits == std::string::npos) return 0;
    text.erase(0, digits);
    if (text.size() > 9) return int64_t{999'999'999} * 1000;  // longer than any cap
    return std::stoll(text) * 1000;
  }
  // libcurl reads every date format HTTP has used.
  time_t when = curl_getdate(text.c_str(), nullptr);
  if (when == -1) return std::nullopt;
  int64_t seconds = static_cast<int64_t>(when) - static_cast<int64_t>(std::time(nullptr));
  return seconds > 0 ? seconds * 1000 : 0;
}

}  // namespace tarvik
