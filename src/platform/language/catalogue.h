// The program's texts in the language in use. A text is written in the code
// in the language it was first written in (the window's captions in
// Chinese, the reasons of failures in English); the catalogue, made at build
// time from the Qt Linguist files in translations/ (tarvik_en.ts: the
// Chinese texts in English; tarvik_zh_CN.ts: the English texts in Chinese),
// gives the other language. Any thread.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tarvik {

// |utf8| in the current language, as GBK for the window model. A text the
// catalogue does not hold comes back as it is.
std::string Tr(std::string_view utf8);

// The same, then "%1" to "%9" replaced by |args| (GBK), so that a sentence
// keeps each language's own word order.
std::string TrArgs(std::string_view utf8, std::initializer_list<std::string_view> args);

// |utf8| in the current language, as UTF-8 (for the command line).
std::string TrUtf8(std::string_view utf8);

// TrArgs for the command line: the text and |args| in UTF-8.
std::string TrUtf8Args(std::string_view utf8, std::initializer_list<std::string_view> args);

}  // namespace tarvik
