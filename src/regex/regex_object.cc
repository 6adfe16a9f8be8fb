/*
 * Holds one engine and the match list of its latest Execute, and turns the callers' 1-based match
 * numbers into the list's 0-based ones. Create builds the engine, Execute fills the list that the
 * text and span getters read, and Replace leaves that list alone but overwrites the same two stop
 * flags.
 */
#include "regex/regex_object.h"

#include <algorithm>

namespace tarvik {

RegexObject::RegexObject() = default;
RegexObject::~RegexObject() = default;

int32_t RegexObject::Create(std::string_view pattern, bool ignoreCase, bool multiline,
                            bool global) {
  matches_.reset();
  component_ = std::make_unique<RegexEngine>(
      pattern, RegexOptions{.ignoreCase = ignoreCase, .multiline = multiline, .global = global});
  // Each Create makes a new engine, so the interrupt flag and cap kept in this object have to be
  // handed over again.
  component_->SetInterruptFlag(interrupt_);
  component_->SetMatchCap(static_cast<size_t>(matchCap_));
  matchCount_ = 0;
  cutShort_ = false;
  tooMany_ = false;
  return 1;
}

void RegexObject::SetMatchCap(int32_t cap) {
  // A negative cap becomes 0, meaning no cap; cast to size_t unclamped, -1 would turn into a huge
  // number.
  matchCap_ = std::max(cap, 0);
  if (component_) component_->SetMatchCap(static_cast<size_t>(matchCap_));
}

void RegexObject::SetInterruptFlag(const std::atomic<bool>* flag) {
  interrupt_ = flag;
  if (component_) component_->SetInterruptFlag(flag);
}

std::string RegexObject::GetPattern() const { return component_ ? component_->Pattern() : ""; }

std::string RegexObject::Replace(std::string_view subject, std::string_view replacement) {
  if (!component_) return {};
  std::optional<std::string> replaced = component_->Replace(subject, replacement);
  cutShort_ = component_->LastStop() != RegexStop::kComplete;
  // Stopping at the cap sets both flags; any other early stop sets only cutShort_.
  tooMany_ = component_->LastStop() == RegexStop::kTooMany;
  return replaced.value_or("");
}

int32_t RegexObject::Execute(std::string_view subject) {
  matches_.reset();
  matchCount_ = 0;
  cutShort_ = false;
  tooMany_ = false;
  if (!component_) return 0;
  matches_ = component_->Execute(subject);
  cutShort_ = component_->LastStop() != RegexStop::kComplete;
  tooMany_ = component_->LastStop() == RegexStop::kTooMany;
  if (matches_) matchCount_ = matches_->Count();
  return matchCount_;
}

std::string RegexObject::MatchText(int32_t matchIndex) const {
  if (!matches_ || matchIndex < 1) return {};
  return matches_->Text(matchIndex - 1, 0);
}

// SubMatchText(2, 1) reads group 1 of list entry 1: only the match number shifts.
std::string RegexObject::SubMatchText(int32_t matchIndex, int32_t groupIndex) const {
  // Group 0 is the whole match inside the list; here groups count from 1.
  if (!matches_ || matchIndex < 1 || groupIndex < 1) return {};
  return matches_->Text(matchIndex - 1, groupIndex);
}

std::optional<ByteSpan> RegexObject::MatchSpan(int32_t matchIndex, int32_t groupIndex) const {
  // Group 0 is accepted here, unlike in SubMatchText, and selects the whole match.
  if (!matches_ || matchIndex < 1 || groupIndex < 0) return std::nullopt;
  return matches_->GbkSpan(matchIndex - 1, groupIndex);
}

int32_t RegexObject::SubMatchCount() const {
  return matchCount_ == 0 || !matches_ ? 0 : matches_->GroupCount();
}

}  // namespace tarvik
