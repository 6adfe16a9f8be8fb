// RegexObject: runs one regular expression over one GBK text and hands out the
// matches and their capture groups by number, both counted from 1.
//
// Every failure is silent: an invalid pattern or an index out of range yields
// 0 or the empty text. A search cut short (runaway backtracking, the engine's
// time budget, the interrupt flag) keeps what it found before the cut, and
// LastSearchCutShort() tells.
//
// An object belongs to one thread (one task); objects are never shared, only
// the interrupt flag may be set from another thread. Objects on different
// threads are independent.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/regex/regex_engine.h"
#include "platform/regex/regex_match_list.h"

namespace tarvik {

class RegexObject {
 public:
  RegexObject();
  ~RegexObject();
  RegexObject(const RegexObject&) = delete;
  RegexObject& operator=(const RegexObject&) = delete;

  // Drops the previous pattern and matches and compiles |pattern| with the
  // given flags (each on unless given as false). Sets MatchCount() to 0 and
  // LastSearchCutShort() to false; keeps the interrupt flag. Returns 1, also
  // for an invalid pattern: that shows only as searches that find nothing.
  int32_t Create(std::string_view pattern, bool ignoreCase = true, bool multiline = true,
                 bool global = true);

  // The pattern given to the last Create; empty before any Create.
  std::string GetPattern() const;

  // |subject| with the matches replaced by |replacement| ($1..$99, $&, $`, $',
  // $$ expanded), only the first match when global is off. Does not touch the
  // matches of Execute. When cut short, only the matches before the cut are
  // replaced. Empty text before Create and for an invalid pattern.
  std::string Replace(std::string_view subject, std::string_view replacement = {});

  // Finds the matches in |subject|, replacing those of the previous Execute,
  // and returns their number; 0 before Create and for an invalid pattern.
  // When cut short, the matches found before the cut.
  int32_t Execute(std::string_view subject);

  // True when the last Execute or Replace was cut short: by the engine's
  // limits or time budget (see RegexEngine) or by the interrupt flag.
  bool LastSearchCutShort() const { return cutShort_; }

  // Makes this object's searches, also after a later Create, end as cut short
  // once *|flag| is true (see RegexEngine::SetInterruptFlag); nullptr removes
  // it. The flag must outlive the searches; any thread may set it.
  void SetInterruptFlag(const std::atomic<bool>* flag);

  // Makes this object's searches, also after a later Create, stop once they
  // have found |cap| + 1 matches (see RegexEngine::SetMatchCap); 0 removes
  // the cap. Such a search counts as cut short, and LastSearchFoundTooMany()
  // tells it apart.
  void SetMatchCap(int32_t cap);

  // True when the last Execute or Replace stopped at the match cap.
  bool LastSearchFoundTooMany() const { return tooMany_; }

  // Number of matches of the last Execute; 0 after Create.
  int32_t MatchCount() const { return matchCount_; }

  // Whole text of match |matchIndex| (from 1); empty when out of range.
  std::string MatchText(int32_t matchIndex) const;

  // Text of group |groupIndex| (from 1) of match |matchIndex| (from 1); empty
  // when either is out of range or the group took no part in the match.
  std::string SubMatchText(int32_t matchIndex, int32_t groupIndex) const;

  // Where match |matchIndex| (from 1), or its group |groupIndex| (from 1;
  // 0 for the whole match), lies in the subject of the last Execute, in
  // bytes; nothing when the text would be empty. See RegexMatchList::GbkSpan.
  std::optional<ByteSpan> MatchSpan(int32_t matchIndex, int32_t groupIndex = 0) const;

  // Number of capture groups in the pattern once Execute found a match; 0
  // while there are no matches.
  int32_t SubMatchCount() const;

 private:
  std::unique_ptr<RegexEngine> component_;
  std::optional<RegexMatchList> matches_;
  int32_t matchCount_ = 0;
  bool cutShort_ = false;
  bool tooMany_ = false;
  const std::atomic<bool>* interrupt_ = nullptr;
  int32_t matchCap_ = 0;
};

}  // namespace tarvik
