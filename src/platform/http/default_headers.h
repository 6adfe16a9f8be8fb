// The request headers every exchange of the program carries unless its caller
// sets its own, kept in one place so that pages and pictures look alike to a
// site and a change reaches every request.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarvik {

inline constexpr std::string_view kDefaultUserAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
inline constexpr std::string_view kDefaultAccept = "*/*";
inline constexpr std::string_view kDefaultAcceptLanguage = "zh-cn";
inline constexpr std::string_view kDefaultContentType = "application/x-www-form-urlencoded";

// The certificate-error flags (unknown authority, wrong usage, invalid
// common name, invalid or expired date) that, written to the component's
// option kOptionIgnoreCertErrors, let an exchange go on despite them.
inline constexpr int32_t kIgnoreAllCertificateErrors = 0x3300;

}  // namespace tarvik
