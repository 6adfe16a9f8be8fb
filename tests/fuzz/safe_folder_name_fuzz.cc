// SafeFolderName (platform/fs): whatever a site sends as a title, the name
// made of it is one well-formed folder name directly below its folder, also
// with a file name joined behind it, every character of it readable (so two
// names are two folders), and making it safe again changes nothing.
// Input: the title as system text.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "text/gbk_char.h"

namespace {

// A picture root whose last character has 0x5C as its second byte.
constexpr std::string_view kRoot = "/tmp/out\\\xC5\xC0\xB3\xE6\xCD\xBC\xC6\xAC\\\x95\x5C";

// Bytes SafeFolderName never leaves standing alone.
bool IsForbiddenAlone(unsigned char c) {
  constexpr std::string_view kForbidden = "/\\:*?\"<>|";
  return c < 0x20 || c == 0x7F || kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  std::string_view title(reinterpret_cast<const char*>(data), size);
  std::string name = SafeFolderName(title);

  TARVIK_FUZZ_CHECK(!name.empty() && name != "." && name != "..");
  TARVIK_FUZZ_CHECK(name.front() != ' ' && name.back() != ' ' && name.back() != '.');
  TARVIK_FUZZ_CHECK(name.find('/') == std::string::npos);  // 0x2F never ends a character
  for (size_t i = 0; i < name.size(); i += GbkCharLength(name, i)) {
    auto first = static_cast<unsigned char>(name[i]);
    if (GbkCharLength(name, i) == 1) {
      TARVIK_FUZZ_CHECK(!IsForbiddenAlone(first) && !IsGbkLeadByte(first) && first != 0xFF);
    } else {
      // A double-byte character, or one half of a four-byte sequence.
      auto second = static_cast<unsigned char>(name[i + 1]);
      TARVIK_FUZZ_CHECK(IsGbkTrailByte(second) || (second >= '0' && second <= '9'));
    }
  }
  // Every character is readable, so two different names are two folders.
  TARVIK_FUZZ_CHECK(Utf8ToGbk(GbkToUtf8(name)) == name);
  TARVIK_FUZZ_CHECK(GbkToUtf8(name).size() <= kMaxFolderNameUtf8Bytes);
  TARVIK_FUZZ_CHECK(SafeFolderName(name) == name);

  std::string root = NativePath(kRoot);
  std::string folder = NativePath(std::string(kRoot) + "\\" + name);
  TARVIK_FUZZ_CHECK(folder.starts_with(root + "/"));
  std::string_view child = std::string_view(folder).substr(root.size() + 1);
  TARVIK_FUZZ_CHECK(!child.empty() && child != "." && child != "..");
  TARVIK_FUZZ_CHECK(child.find('/') == std::string_view::npos);
  TARVIK_FUZZ_CHECK(NativePath(std::string(kRoot) + "\\" + name + "\\1.jpg") == folder + "/1.jpg");
  return 0;
}
