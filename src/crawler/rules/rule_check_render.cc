/*
 * Turns a finished rule check into two readings of the same result, one plain text and one HTML.
 * Both share the heading, the item lines and the "more" line, and both stop after the setting
 * problems when there are any. Escaping is left to the HTML side, so the shared helpers return raw
 * text. Nothing is kept between calls.
 */
#include "crawler/rules/rule_check_render.h"

#include <string_view>

#include "platform/language/catalogue.h"
#include "text/gbk_char.h"
#include "text/text.h"

namespace tarvik {
namespace {

constexpr size_t kMaxValueBytes = 240;
constexpr char kIndent[] = "    ";
constexpr char kAllFound[] = "every step found something";
constexpr char kSomeMissing[] = "some steps found nothing";
constexpr char kCannotUse[] = "the settings cannot be used";

// The parameter is unsigned because a GBK lead byte in a signed char would be negative and pass
// the test for being below 0x20.
bool IsBlank(unsigned char c) { return c < 0x20 || c == 0x7F || c == ' '; }

// |value| on one line: every run of spaces and control bytes one space, cut
// at a character boundary after |maxBytes| with "...".
std::string OneLine(std::string_view value, size_t maxBytes = kMaxValueBytes) {
  std::string line;
  bool blank = false;
  for (size_t i = 0; i < value.size();) {
    size_t n = GbkCharLength(value, i);
    if (n == 1 && IsBlank(static_cast<unsigned char>(value[i]))) {
      // A run is only remembered here and written before the next character, so leading and
      // trailing blanks vanish: "  a \r\n b " becomes "a b".
      blank = !line.empty();
      ++i;
      continue;
    }
    // The pending space counts towards the limit but the dots do not, so a value cut at 240 bytes
    // can come out 243 long.
    if (line.size() + n + (blank ? 1 : 0) > maxBytes) return line + "...";
    if (blank) line += ' ';
    blank = false;
    line += value.substr(i, n);
    i += n;
  }
  return line;
}

// Each value is shortened on its own, so a very long link cannot push the fields after it off the
// line.
std::string ItemLine(const RuleCheckItem& item) {
  std::string line;
  for (const RuleCheckField& field : item) {
    if (!line.empty()) line += " | ";
    line += field.label + ": " + OneLine(field.value);
  }
  return line;
}

std::string Heading(const RuleCheckResult& result) {
  return TrArgs(result.categoryMode
                    ? "rule check of %1 (category mode on)"
                    : "rule check of %1 (category mode off: the site address is the one category)",
                {result.siteUrl});
}

std::string MoreLine(const RuleCheckStep& step) {
  // With 250 found and 100 kept this says 150 more; callers ask only when the count exceeds the
  // items kept.
  return TrArgs("... and %1 more",
                {ToDecimal(step.itemCount - static_cast<int32_t>(step.items.size()))});
}

// Escaping is done piece by piece because the spans count bytes of the raw excerpt, and escaping
// it first would shift them. For "abcdef" with a span from 2 to 4 the pieces are "ab", bold "cd"
// and "ef". The spans must be in order and lie inside the excerpt, or the substr arithmetic
// breaks.
std::string ExcerptHtml(const RuleCheckStep& step) {
  std::string html = "<pre>";
  size_t at = 0;
  for (const ByteSpan& span : step.highlights) {
    html += HtmlEscaped(std::string_view(step.excerpt).substr(at, span.begin - at));
    html += "<b style=\"background:#ffe08a\">";
    html += HtmlEscaped(std::string_view(step.excerpt).substr(span.begin, span.end - span.begin));
    html += "</b>";
    at = span.end;
  }
  html += HtmlEscaped(std::string_view(step.excerpt).substr(at));
  return html + "</pre>\n";
}

}  // namespace

std::string RuleCheckText(const RuleCheckResult& result) {
  std::string text = Heading(result) + "\n";
  if (!result.settingProblems.empty()) {
    for (const ReportEntry& problem : result.settingProblems) {
      text += kIndent + problem.subject + ": " + problem.reason + "\n";
    }
    return text + Tr(kCannotUse) + "\n";
  }
  for (const RuleCheckStep& step : result.steps) {
    text += TrArgs(step.found ? "[found] %1 on %2" : "[NOT FOUND] %1 on %2",
                   {step.caption, step.pageUrl});
    text += "\n";
    // A single find gets no number; the total decides, not how many items were kept.
    bool numbered = step.itemCount > 1;
    for (size_t i = 0; i < step.items.size(); ++i) {
      text += kIndent;
      if (numbered) text += ToDecimal(static_cast<int64_t>(i) + 1) + ". ";
      text += ItemLine(step.items[i]) + "\n";
    }
    if (step.itemCount > static_cast<int32_t>(step.items.size())) {
      text += kIndent + MoreLine(step) + "\n";
    }
    if (!step.message.empty()) text += kIndent + step.message + "\n";
  }
  return text + Tr(result.AllFound() ? kAllFound : kSomeMissing) + "\n";
}

std::string RuleCheckHtml(const RuleCheckResult& result) {
  // The heading is escaped after the address is filled in, so an "&" in the address is covered
  // too.
  std::string html = "<html><body>\n<p>" + HtmlEscaped(Heading(result)) + "</p>\n";
  if (!result.settingProblems.empty()) {
    html += "<ul>\n";
    for (const ReportEntry& problem : result.settingProblems) {
      html += "<li>" + HtmlEscaped(problem.subject + ": " + problem.reason) + "</li>\n";
    }
    return html + "</ul>\n<p><b>" + Tr(kCannotUse) + "</b></p>\n</body></html>\n";
  }
  for (const RuleCheckStep& step : result.steps) {
    html += step.found ? "<h3 style=\"color:#1a7f37\">" : "<h3 style=\"color:#c62828\">";
    html += HtmlEscaped(TrArgs(step.found ? "found: %1" : "not found: %1", {step.caption})) +
            "</h3>\n<p>" + HtmlEscaped(step.pageUrl) + "</p>\n";
    if (!step.message.empty()) html += "<p>" + HtmlEscaped(step.message) + "</p>\n";
    if (!step.items.empty()) {
      html += "<ol>\n";
      for (const RuleCheckItem& item : step.items) {
        html += "<li>" + HtmlEscaped(ItemLine(item)) + "</li>\n";
      }
      if (step.itemCount > static_cast<int32_t>(step.items.size())) {
        html += "<li>" + MoreLine(step) + "</li>\n";
      }
      html += "</ol>\n";
    }
    // Only the HTML form shows the excerpt; the text form leaves it out.
    if (!step.excerpt.empty()) html += ExcerptHtml(step);
  }
  html += "<p><b>";
  html += Tr(result.AllFound() ? kAllFound : kSomeMissing);
  return html + "</b></p>\n</body></html>\n";
}

}  // namespace tarvik
