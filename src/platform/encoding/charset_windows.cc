// CharsetToUtf8 on Windows: the system's code pages, looked up by the names
// pages give their charsets. (GBK, GB18030 and UTF-8 never come here: the
// project's own codec reads them.)
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "platform/encoding/encoding.h"
#include "platform/encoding/utf.h"

namespace tarvik {
namespace {

// The code page of |name| (lower case); 0 when Windows has none by that name.
UINT CodePage(const std::string& name) {
  static const std::pair<const char*, UINT> kNames[] = {
      {"iso-8859-1", 28591},  {"latin1", 28591},      {"l1", 28591},
      {"iso-8859-2", 28592},  {"iso-8859-3", 28593},  {"iso-8859-4", 28594},
      {"iso-8859-5", 28595},  {"iso-8859-6", 28596},  {"iso-8859-7", 28597},
      {"iso-8859-8", 28598},  {"iso-8859-9", 28599},  {"iso-8859-13", 28603},
      {"iso-8859-15", 28605}, {"us-ascii", 20127},    {"ascii", 20127},
      {"windows-1250", 1250}, {"windows-1251", 1251}, {"windows-1252", 1252},
      {"windows-1253", 1253}, {"windows-1254", 1254}, {"windows-1255", 1255},
      {"windows-1256", 1256}, {"windows-1257", 1257}, {"windows-1258", 1258},
      {"big5", 950},          {"big5-hkscs", 950},    {"cp950", 950},
      {"shift_jis", 932},     {"shift-jis", 932},     {"sjis", 932},
      {"cp932", 932},         {"windows-31j", 932},   {"euc-jp", 20932},
      {"euc-kr", 949},        {"cp949", 949},         {"ks_c_5601-1987", 949},
      {"koi8-r", 20866},      {"koi8-u", 21866},      {"iso-2022-jp", 50220},
  };
  for (const auto& [known, page] : kNames) {
    if (name == known) return page;
  }
  return 0;
}

}  // namespace

bool CharsetToUtf8(std::string_view charset, std::string_view bytes, std::string* utf8) {
  std::string name(charset);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  UINT page = CodePage(name);
  if (page == 0 || !IsValidCodePage(page)) return false;
  utf8->clear();
  if (bytes.empty()) return true;
  int size = static_cast<int>(bytes.size());
  int length = MultiByteToWideChar(page, 0, bytes.data(), size, nullptr, 0);
  if (length <= 0) return false;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(page, 0, bytes.data(), size, wide.data(), length);
  // What does not read comes back as U+FFFD: a "?", as on Linux.
  std::u16string utf16(wide.begin(), wide.end());
  std::replace(utf16.begin(), utf16.end(), u'\xFFFD', u'?');
  *utf8 = Utf16ToUtf8(utf16);
  return true;
}

}  // namespace tarvik
