// RegexEngine: one compiled regular expression over GBK texts, in an
// ECMAScript-like dialect (lazy quantifiers, numbered groups, classes,
// anchors, \uHHHH escapes, "[^]" for any character).
//
// Pattern and subjects are converted from GBK to UTF-8 and matched character
// by character, so "." never takes half of a double-byte character and
// ignore-case folds letters of every script. "." matches any character but a
// line feed; with multi-line on, "^" and "$" also match at line feeds.
//
// A pattern that does not compile still gives an engine; every search with it
// fails. A search is cut short, keeping the matches found before the cut, when
// one match attempt runs into the engine's step, depth or memory limits, when
// the whole search has run for kSearchTimeBudget (runaway backtracking such as
// "(a+)+[bc]" over long runs of "a") or when the interrupt flag is raised;
// LastStop() tells which.
//
// Not thread-safe: an engine belongs to one thread at a time. Engines on
// different threads are independent. Only the interrupt flag may be set from
// another thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/regex/regex_match_list.h"
#include "platform/regex/regex_search_watch.h"

namespace tarvik {

struct RegexOptions {
  bool ignoreCase = true;
  bool multiline = true;
  bool global = true;  // false: a search stops after the first match
  // False runs the interpreter even where compiled matching is available; the
  // results are the same, only slower. For tests of the fallback path.
  bool allowJit = true;
};

class RegexEngine {
 public:
  // Time one Execute or Replace may spend searching. A 500 KB list page takes
  // about a millisecond; a second leaves ample room for huge pages on a loaded
  // machine and bounds what a runaway pattern costs a page. A search calls
  // PCRE2 once per window of start positions, each call bounded by about
  // kMatchLimit steps, and looks at the clock every few calls, so it overruns
  // the budget by a few calls at most, tens of milliseconds in practice.
  // Patterns with \G, (*COMMIT) or (*SKIP) are looked at between matches only.
  static constexpr std::chrono::milliseconds kSearchTimeBudget{1000};
  // Steps of backtracking one match attempt (one start position) may take:
  // some 20-40 ms of compiled matching, some 200 ms in the interpreter.
  static constexpr uint32_t kMatchLimit = 10'000'000;
  // Nesting of backtracking points (interpreter only; compiled code uses its
  // own stack, bounded by kJitStackMaxBytes).
  static constexpr uint32_t kDepthLimit = 1'000'000;
  static constexpr uint32_t kHeapLimitKib = 128 * 1024;
  static constexpr size_t kJitStackMaxBytes = size_t{8} * 1024 * 1024;

  // Compiles |pattern| (GBK) under |options|. Never fails; see IsValid().
  explicit RegexEngine(std::string_view pattern, RegexOptions options = {});
  ~RegexEngine();
  RegexEngine(const RegexEngine&) = delete;
  RegexEngine& operator=(const RegexEngine&) = delete;

  // True when the pattern compiled.
  bool IsValid() const;

  // Why the pattern did not compile ("missing closing parenthesis at offset
  // 8", offsets in UTF-8 bytes); empty when it did.
  const std::string& CompileError() const { return compileError_; }

  // The pattern exactly as given.
  const std::string& Pattern() const { return pattern_; }

  const RegexOptions& Options() const { return options_; }

  // Number of capture groups in the pattern; 0 when it did not compile.
  int GroupCount() const;

  // Finds the matches in |subject| (GBK) left to right without overlap; each
  // search resumes where the previous match ended, and after an empty match
  // one character further on. Only the first match when global is off.
  // When cut short (see LastStop()), the matches found before the cut. nullopt
  // only when the pattern is invalid.
  std::optional<RegexMatchList> Execute(std::string_view subject);

  // |subject| with each match (only the first when global is off) replaced by
  // |replacement|, in which $1..$99 stand for a group's text, $& for the match,
  // $` for the text before it, $' for the text after it and $$ for "$"; any
  // other "$" is literal. When cut short, only the matches found before the
  // cut are replaced and the rest of |subject| follows unchanged. nullopt only
  // when the pattern is invalid.
  std::optional<std::string> Replace(std::string_view subject, std::string_view replacement);

  // How the last Execute or Replace ended; kComplete before the first and
  // after one with an invalid pattern.
  RegexStop LastStop() const { return lastStop_; }

  // Makes later searches end, as kInterrupted, once *|flag| is true: when the
  // running call into PCRE2 returns (see kSearchTimeBudget), and at once when
  // it is already set. nullptr removes the flag. The flag is read, never
  // reset, and must outlive the searches; any thread may set it.
  void SetInterruptFlag(const std::atomic<bool>* flag) { interrupt_ = flag; }

  // Makes later searches stop, as kTooMany, once they have found |cap| + 1
  // matches, which they keep: a page that lists more than anyone would is
  // not worth the memory of all its matches. 0 (the default) removes the cap.
  void SetMatchCap(size_t cap) { matchCap_ = cap; }

 private:
  struct Pcre;  // the PCRE2 objects

  // Runs the search over |utf8Subject|, calling |onMatch| with the offset
  // vector (2 * (GroupCount() + 1) entries) of each match, and tells how it
  // ended. The pattern must be valid.
  template <typename OnMatch>
  RegexStop Search(std::string_view utf8Subject, OnMatch onMatch);

  std::string pattern_;
  std::string compileError_;
  RegexOptions options_;
  std::unique_ptr<Pcre> pcre_;
  const std::atomic<bool>* interrupt_ = nullptr;
  size_t matchCap_ = 0;
  RegexStop lastStop_ = RegexStop::kComplete;
};

}  // namespace tarvik
