// CookiesFile: the cookies of a Netscape cookies.txt, the file browsers'
// export extensions and curl write, and which of them go with a request.
//
// One cookie a line, seven fields separated by tabs: domain, whether hosts
// below the domain get it too (TRUE/FALSE), path, whether it goes only over
// https (TRUE/FALSE), expiry (seconds since 1970; 0 for a session cookie),
// name, value. Blank lines and lines starting with "#" are skipped, except
// "#HttpOnly_<domain>", which is a cookie like any other. The file is only
// read, never written. Any thread once read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

struct FileCookie {
  std::string domain;  // without a leading "."
  bool includeSubdomains = false;
  std::string path;
  bool secure = false;
  int64_t expires = 0;  // seconds since 1970; 0: for the session
  std::string name;
  std::string value;
};

class CookiesFile {
 public:
  // Reads |text|, the whole file. False at the first line that is none of
  // the above, with "line N: why" in |*error|; nothing is kept then.
  bool Parse(std::string_view text, std::string* error);

  // Reads the file at |gbkPath|; false with why (GBK) when it cannot be
  // read or a line is malformed.
  bool Load(std::string_view gbkPath, std::string* error);

  // The cookies for |url| at |nowSeconds| as a Cookie header's text
  // ("a=1; b=2"), empty for none: its host is the cookie's domain (or below
  // it when the cookie says so), its path starts with the cookie's path,
  // https when the cookie is secure, and the cookie has not expired.
  std::string HeaderFor(std::string_view url, int64_t nowSeconds) const;

  size_t Count() const { return cookies_.size(); }

 private:
  std::vector<FileCookie> cookies_;
};

}  // namespace tarvik
