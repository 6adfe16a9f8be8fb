/*
 * Turns a flat array of match offsets into bounds-checked spans, from which the text and GBK
 * positions of groups are derived by converting pieces of the stored subject.
 */
#include "platform/regex/regex_match_list.h"

#include <utility>

#include "platform/encoding/gbk_codec.h"

namespace tarvik {
// The count is taken from the parameter before the move empties it, which relies on count_ being
// declared ahead of offsets_.
RegexMatchList::RegexMatchList(std::string utf8Subject, int groupCount, std::vector<size_t> offsets)
    : subject_(std::move(utf8Subject)),
      groupCount_(groupCount),
      count_(static_cast<int>(offsets.size() / (2 * static_cast<size_t>(groupCount + 1)))),
      offsets_(std::move(offsets)) {}

std::optional<ByteSpan> RegexMatchList::Utf8Span(int match, int group) const {
  if (match < 0 || match >= count_ || group < 0 || group > groupCount_) return std::nullopt;
  // With 2 groups a match fills 6 entries, so match 1, group 2 starts at 2 * (1 * 3 + 2) = 10.
  size_t at = 2 * (static_cast<size_t>(match) * (groupCount_ + 1) + group);
  size_t start = offsets_[at];
  size_t end = offsets_[at + 1];
  // A group that matched empty text also gives nothing, just like an unset one.
  if (start == kUnset || end == kUnset || end <= start || end > subject_.size()) {
    return std::nullopt;
  }
  return ByteSpan{start, end};
}

std::string RegexMatchList::Text(int match, int group) const {
  std::optional<ByteSpan> span = Utf8Span(match, group);
  if (!span) return {};
  std::string_view piece(subject_.data() + span->begin, span->end - span->begin);
  return GbkCodec::Instance().ToGbk(piece);
}

std::optional<ByteSpan> RegexMatchList::GbkSpan(int match, int group) const {
  std::optional<ByteSpan> span = Utf8Span(match, group);
  if (!span) return std::nullopt;
  const GbkCodec& codec = GbkCodec::Instance();
  // The converted prefix's length is the GBK start.
  size_t begin = codec.ToGbk(std::string_view(subject_.data(), span->begin)).size();
  size_t length =
      codec.ToGbk(std::string_view(subject_.data() + span->begin, span->end - span->begin)).size();
  return ByteSpan{begin, begin + length};
}

}  // namespace tarvik
