// Text between the model (GBK) and the system (UTF-16), and the plain text
// of a document.
#include <string>
#include <string_view>

#include "platform/encoding/encoding.h"
#include "platform/win32/win32_control.h"

namespace tarvik {

std::wstring WideFromGbk(std::string_view gbk) {
  const std::u16string utf16 = GbkToUtf16(gbk);
  // wchar_t has 16 bits on Windows, so UTF-16 units carry over one for one, surrogate pairs
  // included.
  return std::wstring(utf16.begin(), utf16.end());
}

std::string GbkFromWide(std::wstring_view wide) {
  return Utf16ToGbk(std::u16string(wide.begin(), wide.end()));
}

std::wstring WindowText(HWND control) {
  const int length = GetWindowTextLengthW(control);
  // One extra place, because GetWindowTextW counts the terminating null in the size it is given;
  // the resize below drops it, and leaves an empty string when nothing was copied.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return text;
}

// Works in one pass and never rescans what it has decoded, so &amp;lt; comes out as the text &lt;
// and not as a bracket.
std::wstring PlainTextOfHtml(std::wstring_view html) {
  static constexpr std::pair<std::wstring_view, wchar_t> kEntities[] = {
      {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&#39;", L'\''}, {L"&amp;", L'&'}};
  std::wstring text;
  size_t i = 0;
  while (i < html.size()) {
    if (html[i] == L'<') {
      const size_t end = html.find(L'>', i);
      // A bracket that is never closed ends the text: "a<b" yields "a".
      if (end == std::wstring_view::npos) break;
      std::wstring_view tag = html.substr(i + 1, end - i - 1);
      // Paragraphs, headings, rows and breaks end a line; other tags vanish.
      if (tag == L"br" || tag == L"br/" || tag.starts_with(L"/p") || tag.starts_with(L"/h") ||
          tag.starts_with(L"/li") || tag.starts_with(L"/tr") || tag.starts_with(L"/pre") ||
          tag.starts_with(L"/div")) {
        text += L"\r\n";
      }
      i = end + 1;
      continue;
    }
    if (html[i] == L'&') {
      bool decoded = false;
      for (const auto& [entity, character] : kEntities) {
        if (html.substr(i).starts_with(entity)) {
          text += character;
          i += entity.size();
          decoded = true;
          break;
        }
      }
      // An ampersand that starts none of the listed entities falls through and is kept as it
      // stands.
      if (decoded) continue;
    }
    // A multi-line edit control wants CR LF.
    if (html[i] == L'\n') {
      text += L"\r\n";
    } else {
      text += html[i];
    }
    ++i;
  }
  return text;
}

}  // namespace tarvik
