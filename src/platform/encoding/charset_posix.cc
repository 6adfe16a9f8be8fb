// CharsetToUtf8 on Linux.
#include <iconv.h>

#include <cerrno>
#include <string>

#include "platform/encoding/encoding.h"
#include "platform/encoding/utf.h"

namespace tarvik {
namespace {

// A page's charset to UTF-8 through glibc's iconv, which knows every charset
// a page names. A descriptor serves one thread, so each call opens its own;
// opening is cheap next to a page.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // iconv_open's failure value is (iconv_t)-1.
  bool ok() const {
    return cd_ != reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
  }

  // Converts |in|; each byte the conversion cannot read becomes "?".
  std::string Run(std::string_view in) {
    std::string out;
    if (!ok() || in.empty()) return out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a cached descriptor starts afresh
    out.reserve(in.size() * 2);
    char buffer[4096];
    size_t pos = 0;
    while (pos < in.size()) {
      char* inPtr = const_cast<char*>(in.data() + pos);
      size_t inLeft = in.size() - pos;
      char* outPtr = buffer;
      size_t outLeft = sizeof(buffer);
      size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      int err = errno;
      out.append(buffer, static_cast<size_t>(outPtr - buffer));
      pos = in.size() - inLeft;
      if (result != static_cast<size_t>(-1)) break;
      if (err == E2BIG) continue;
      // EILSEQ or EINVAL (a character cut off at the end).
      out += '?';
      ++pos;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

bool CharsetToUtf8(std::string_view charset, std::string_view bytes, std::string* utf8) {
  // An empty name would mean the locale's charset to iconv, and "//" starts
  // its options: neither is a charset a page can name.
  if (charset.empty() || charset.find('/') != std::string_view::npos) return false;
  Converter converter("UTF-8", std::string(charset).c_str());
  if (!converter.ok()) return false;
  std::string converted = converter.Run(bytes);
  // Some converters (UCS-4 from iconv) write code points past U+10FFFF as
  // five- and six-byte sequences: each byte of such is a "?" too.
  utf8->clear();
  for (size_t i = 0; i < converted.size();) {
    size_t n = WellFormedUtf8Length(converted, i);
    if (n == 0) {
      *utf8 += '?';
      ++i;
    } else {
      utf8->append(converted, i, n);
      i += n;
    }
  }
  return true;
}

}  // namespace tarvik
