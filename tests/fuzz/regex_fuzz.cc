// The regex engine (platform/regex) on any pattern and subject: a search ends
// within its time budget plus slack, and its matches and groups are pieces of
// the subject, in order and without overlap.
// Input: pattern NUL subject (system text). The lengths pick the options, so
// the interpreter and the compiled matcher both get their share.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "platform/encoding/encoding.h"
#include "platform/regex/regex_engine.h"

namespace {

using namespace tarvik;

// The budget, the last call into PCRE2 it lets finish and a loaded machine.
constexpr auto kMostTime = RegexEngine::kSearchTimeBudget + std::chrono::seconds(2);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto fields = fuzz::Fields(data, size, 2);
  std::string_view pattern = fields[0], subject = fields[1];
  RegexOptions options;
  options.ignoreCase = pattern.size() % 2 == 0;
  options.multiline = pattern.size() % 3 != 0;
  options.global = subject.size() % 5 != 0;
  options.allowJit = subject.size() % 7 != 0;
  RegexEngine engine(pattern, options);
  TARVIK_FUZZ_CHECK(engine.IsValid() == engine.CompileError().empty());

  auto began = std::chrono::steady_clock::now();
  std::optional<RegexMatchList> matches = engine.Execute(subject);
  TARVIK_FUZZ_CHECK(std::chrono::steady_clock::now() - began < kMostTime);
  TARVIK_FUZZ_CHECK(matches.has_value() == engine.IsValid());
  if (!matches) return 0;
  TARVIK_FUZZ_CHECK(matches->GroupCount() == engine.GroupCount());
  TARVIK_FUZZ_CHECK(options.global || matches->Count() <= 1);

  // Matches are cut from the subject as the engine reads it (characters it
  // cannot read are "?"); each is looked for from where the one before ended.
  std::string read = Utf8ToGbk(GbkToUtf8(subject));
  size_t from = 0;
  for (int i = 0; i < matches->Count(); ++i) {
    std::string whole = matches->Text(i, 0);
    size_t at = read.find(whole, from);
    TARVIK_FUZZ_CHECK(at != std::string::npos);
    for (int group = 1; group <= matches->GroupCount(); ++group) {
      TARVIK_FUZZ_CHECK(read.find(matches->Text(i, group)) != std::string::npos);
    }
    from = at + whole.size();
  }
  TARVIK_FUZZ_CHECK(matches->Text(matches->Count(), 0).empty());

  began = std::chrono::steady_clock::now();
  std::optional<std::string> replaced = engine.Replace(subject, "[$1]");
  TARVIK_FUZZ_CHECK(std::chrono::steady_clock::now() - began < kMostTime);
  TARVIK_FUZZ_CHECK(replaced.has_value());
  return 0;
}
