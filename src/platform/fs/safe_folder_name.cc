// Folder names from website texts.
#include <string>
#include <vector>

#include "platform/encoding/encoding.h"
#include "platform/encoding/gbk_codec.h"
#include "platform/fs/file_system.h"
#include "text/gbk_char.h"

namespace tarvik {
namespace {

bool IsForbidden(unsigned char c) {
  switch (c) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
    case 0x7F:
      return true;
    default:
      return c < 0x20;
  }
}

// Length of the whole character at |pos|: a four-byte sequence (a character
// GBK lacks) counts as one, so nothing cuts it in two.
size_t WholeCharLength(std::string_view text, size_t pos) {
  return StartsFourByteSequence(text, pos) ? 4 : GbkCharLength(text, pos);
}

// Whether the character |gbk| decodes and encodes back to the same bytes,
// so that its name on disk is its own.
bool ReadsBackAsItself(std::string_view gbk) {
  const GbkCodec& codec = GbkCodec::Instance();
  return codec.ToGbk(codec.ToUtf8(gbk)) == gbk;
}

void TrimEnds(std::string* name) {
  size_t begin = name->find_first_not_of(' ');
  if (begin == std::string::npos) {
    name->clear();
    return;
  }
  name->erase(0, begin);
  // Only single bytes are removed from the end, and neither a space nor a dot
  // can be the second byte of a character, so the end stays a boundary.
  while (!name->empty() && (name->back() == ' ' || name->back() == '.')) name->pop_back();
}

// Cuts |name| after the last whole character that keeps its UTF-8 form
// within |limit| bytes. The UTF-8 length grows with the prefix, so a binary
// search over the character boundaries needs only a few conversions.
void CutToUtf8Bytes(std::string* name, size_t limit) {
  if (GbkToUtf8(*name).size() <= limit) return;
  std::vector<size_t> ends;  // end of each character
  for (size_t i = 0; i < name->size();) {
    i += WholeCharLength(*name, i);
    ends.push_back(i);
  }
  size_t low = 0;                 // characters known to fit
  size_t high = ends.size() - 1;  // the whole name is known not to fit
  while (low < high) {
    size_t mid = (low + high + 1) / 2;
    if (GbkToUtf8(std::string_view(*name).substr(0, ends[mid - 1])).size() <= limit) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  name->resize(low == 0 ? 0 : ends[low - 1]);
}

}  // namespace

std::string SafeFolderName(std::string_view gbkName) {
  std::string name;
  name.reserve(gbkName.size());
  for (size_t i = 0; i < gbkName.size();) {
    auto c = static_cast<unsigned char>(gbkName[i]);
    if (StartsFourByteSequence(gbkName, i)) {
      // A sequence past the last character there is ("\xFC\x32\xB1\x32")
      // does not read back as itself: like an unreadable pair, it becomes "_".
      std::string_view sequence = gbkName.substr(i, 4);
      if (!ReadsBackAsItself(sequence)) {
        name.push_back('_');
      } else {
        name.append(sequence);
      }
      i += 4;
      continue;
    }
    if (IsGbkLeadByte(c) && i + 1 < gbkName.size() &&
        IsGbkTrailByte(static_cast<unsigned char>(gbkName[i + 1]))) {
      // A double-byte character stays whole, even when its second byte is
      // 0x5C. A pair the code page cannot read (its user-defined area) would
      // be "?" on disk, one folder for every such title: it becomes "_", and
      // the ledger tells names that end up equal apart.
      std::string_view pair = gbkName.substr(i, 2);
      if (!ReadsBackAsItself(pair)) {
        name.push_back('_');
      } else {
        name.append(pair);
      }
      i += 2;
      continue;
    }
    // A lead byte without a valid second byte, 0xFF, separators, characters
    // that other systems forbid and control bytes all become "_".
    name.push_back(IsGbkLeadByte(c) || c == 0xFF || IsForbidden(c) ? '_' : static_cast<char>(c));
    ++i;
  }
  TrimEnds(&name);
  CutToUtf8Bytes(&name, kMaxFolderNameUtf8Bytes);
  TrimEnds(&name);
  if (name.empty() || name == "." || name == "..") return "_";
  return name;
}

}  // namespace tarvik
