// The rule check's result as the user reads it: plain text for a terminal
// and simple HTML for a dialog.
#pragma once

#include <string>
#include <string_view>

#include "crawler/rules/rule_check.h"

namespace tarvik {

// One line saying where the check ran, then per step a line "[found]
// <caption> on <url>" (or "[NOT FOUND] ..."), the items found one line
// each ("link: ... | name: ... | folder: ..."), its message, and a last line
// "every step found something" or "some steps found nothing" (or the
// settings that cannot work, one line each, and "the settings cannot be
// used"). Values are shown on one line, at most a few hundred bytes. GBK,
// lines end in "\n". Any thread.
std::string RuleCheckText(const RuleCheckResult& result);

// The same as a small HTML document (GBK bytes, every text HTML-escaped),
// each step followed by its excerpt of the page source in a <pre>, the
// matched text in <b style="background:#ffe08a">. Any thread.
std::string RuleCheckHtml(const RuleCheckResult& result);

}  // namespace tarvik
