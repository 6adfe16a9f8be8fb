// The system encoding's conversions as glibc's iconv makes them (code page
// 936, GB18030 for what it lacks): the reference the project's own codec is
// held to, byte for byte. Linux only, for tests and fuzz targets.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding/encoding.h"
#include "text/gbk_char.h"

namespace tarvik::reference {
namespace internal {

// One conversion direction. iconv descriptors are not thread-safe, so each
// call opens its own; opening is cheap next to the texts we convert.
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

  // Converts |in|; a character the conversion cannot read or write goes to
  // |fallback(in, pos, &out)|, which appends what stands for it and returns
  // how many source bytes it covers.
  template <typename Fallback>
  std::string Run(std::string_view in, Fallback&& fallback) {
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
      pos += fallback(in, pos, &out);
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

  // Appends |in| converted to |out| when all of it converts (one character,
  // for the fallbacks); false, leaving |out| alone, otherwise.
  bool Whole(std::string_view in, std::string* out) {
    if (!ok()) return false;
    char buffer[32];
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    bool whole =
        iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (whole) out->append(buffer, static_cast<size_t>(outPtr - buffer));
    return whole;
  }

 private:
  iconv_t cd_;
};

// The converter from |from| to |to| of the calling thread, opened on its
// first use: opening a descriptor costs far more than converting a title, and
// a descriptor serves one thread at a time. |to| and |from| are kept: they
// must be string literals.
inline Converter& ThreadConverter(const char* to, const char* from) {
  struct Entry {
    const char* to;
    const char* from;
    std::unique_ptr<Converter> converter;
  };
  thread_local std::vector<Entry> converters;
  for (Entry& entry : converters) {
    if (std::strcmp(entry.to, to) == 0 && std::strcmp(entry.from, from) == 0) {
      return *entry.converter;
    }
  }
  converters.push_back({to, from, std::make_unique<Converter>(to, from)});
  return *converters.back().converter;
}

inline size_t Utf8SequenceLength(std::string_view s, size_t pos) {
  auto lead = static_cast<unsigned char>(s[pos]);
  size_t n = lead < 0x80           ? 1
             : (lead >> 5) == 0x6  ? 2
             : (lead >> 4) == 0xE  ? 3
             : (lead >> 3) == 0x1E ? 4
                                   : 1;
  // Skip only as far as the continuation bytes really go.
  size_t len = 1;
  while (len < n && pos + len < s.size() &&
         (static_cast<unsigned char>(s[pos + len]) & 0xC0) == 0x80) {
    ++len;
  }
  return len;
}

// An unreadable GBK character: a lead byte swallows the next byte only when
// that byte could be a trail byte, so an ASCII marker after a stray lead byte
// survives.
inline size_t GbkSkip(std::string_view s, size_t pos) {
  if (GbkCharLength(s, pos) == 1) return 1;
  return IsGbkTrailByte(static_cast<unsigned char>(s[pos + 1])) ? 2 : 1;
}

inline size_t Utf16Skip(std::string_view s, size_t pos) {
  // |s| holds UTF-16LE bytes. A surrogate pair (a character GBK lacks) is one
  // character of 4 bytes; an unpaired surrogate or other bad unit is 2.
  if (pos + 1 >= s.size()) return 1;
  auto unit = [&](size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(s[at])) |
           (static_cast<unsigned>(static_cast<unsigned char>(s[at + 1])) << 8);
  };
  unsigned first = unit(pos);
  if (first >= 0xD800 && first <= 0xDBFF && pos + 3 < s.size()) {
    unsigned second = unit(pos + 2);
    if (second >= 0xDC00 && second <= 0xDFFF) return 4;
  }
  return 2;
}

inline std::u16string FromBytes(const std::string& bytes) {
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return out;
}

inline std::string ToUtf16LeBytes(std::u16string_view s) {
  std::string bytes;
  bytes.reserve(s.size() * 2);
  for (char16_t c : s) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// The GB18030 conversion that stands in where code page 936 fails, opened on
// first use: most texts never need it.
class Gb18030Side {
 public:
  Gb18030Side(const char* to, const char* from) : to_(to), from_(from) {}
  Converter& get() { return ThreadConverter(to_, from_); }

 private:
  const char* to_;
  const char* from_;
};

// Fallback that writes |question| in place of the character |skip| measures.
template <typename Skip>
struct Question {
  std::string_view question;
  Skip skip;
  size_t operator()(std::string_view in, size_t pos, std::string* out) const {
    out->append(question);
    return skip(in, pos);
  }
};
template <typename Skip>
Question(std::string_view, Skip) -> Question<Skip>;

// Fallback for a character code page 936 cannot write: its GB18030 four-byte
// sequence, else "?". A character GB18030 writes in two bytes stays "?":
// code page 936 would not read those two bytes back as that character.
template <typename Skip>
class FourByteWriter {
 public:
  FourByteWriter(const char* from, Skip skip) : gb18030_("GB18030", from), skip_(skip) {}
  size_t operator()(std::string_view in, size_t pos, std::string* out) {
    size_t length = skip_(in, pos);
    std::string bytes;
    if (gb18030_.get().Whole(in.substr(pos, length), &bytes) && bytes.size() == 4 &&
        StartsFourByteSequence(bytes, 0)) {
      out->append(bytes);
    } else {
      out->push_back('?');
    }
    return length;
  }

 private:
  Gb18030Side gb18030_;
  Skip skip_;
};

// Fallback for bytes code page 936 cannot read: a GB18030 four-byte sequence
// becomes its character, anything else |question| as GbkSkip measures it.
class FourByteReader {
 public:
  FourByteReader(const char* to, std::string_view question)
      : gb18030_(to, "GB18030"), question_(question) {}
  size_t operator()(std::string_view in, size_t pos, std::string* out) {
    if (StartsFourByteSequence(in, pos) && gb18030_.get().Whole(in.substr(pos, 4), out)) return 4;
    out->append(question_);
    return GbkSkip(in, pos);
  }

 private:
  Gb18030Side gb18030_;
  std::string_view question_;
};

}  // namespace internal

inline std::string GbkToUtf8(std::string_view gbk) {
  return internal::ThreadConverter("UTF-8", "CP936")
      .Run(gbk, internal::FourByteReader("UTF-8", "?"));
}

inline std::string Utf8ToGbk(std::string_view utf8) {
  return internal::ThreadConverter("CP936", "UTF-8")
      .Run(utf8, internal::FourByteWriter("UTF-8", internal::Utf8SequenceLength));
}

inline std::u16string GbkToUtf16(std::string_view gbk) {
  return internal::FromBytes(
      internal::ThreadConverter("UTF-16LE", "CP936")
          .Run(gbk, internal::FourByteReader("UTF-16LE", std::string_view("?\0", 2))));
}

inline std::string Utf16ToGbk(std::u16string_view utf16) {
  return internal::ThreadConverter("CP936", "UTF-16LE")
      .Run(internal::ToUtf16LeBytes(utf16),
           internal::FourByteWriter("UTF-16LE", internal::Utf16Skip));
}

inline std::u16string Utf8ToUtf16(std::string_view utf8) {
  return internal::FromBytes(
      internal::ThreadConverter("UTF-16LE", "UTF-8")
          .Run(utf8, internal::Question{std::string_view("?\0", 2), internal::Utf8SequenceLength}));
}

inline std::string Utf16ToUtf8(std::u16string_view utf16) {
  return internal::ThreadConverter("UTF-8", "UTF-16LE")
      .Run(internal::ToUtf16LeBytes(utf16),
           internal::Question{std::string_view("?"), internal::Utf16Skip});
}

}  // namespace tarvik::reference
