// The rule check: the crawl's markers and patterns tried on the site as it is
// now, so that a user who adapts them after the site changed sees at once
// what each one matches. It reads the home page, the first category's first
// list page and that page's first gallery, through the crawl's own rules, and
// saves nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "crawler/report/crawl_report.h"
#include "mainwindow/crawl_settings.h"
#include "text/text.h"

namespace tarvik {

// One thing a step found, as labelled values in the order they are shown
// ("link", "name", "folder"). Texts are GBK.
struct RuleCheckField {
  std::string label;
  std::string value;
};
using RuleCheckItem = std::vector<RuleCheckField>;

// One marker or pattern tried on one page.
struct RuleCheckStep {
  std::string caption;  // the settings' box captions (GBK), "正则图片分类"
  std::string pageUrl;  // the page it was tried on
  bool found = false;
  // What the crawl takes from the page, at most kMaxRuleCheckItems of them;
  // |itemCount| says how many there were in all.
  std::vector<RuleCheckItem> items;
  int32_t itemCount = 0;
  // Why nothing was found, or a remark on what was (a search cut short);
  // GBK, empty when there is nothing to say.
  std::string message;
  // A piece of the page source around what was matched (the beginning of
  // the searched text when nothing was), cut at character boundaries, with
  // pieces far apart joined by a line "..."; |highlights| are the matched
  // bytes within it, in order and not overlapping.
  std::string excerpt;
  std::vector<ByteSpan> highlights;
};

struct RuleCheckResult {
  std::string siteUrl;
  bool categoryMode = true;
  // Settings that cannot work; when there are any, no page was read and
  // |steps| is empty.
  std::vector<ReportEntry> settingProblems;
  // In the crawl's order. A step that finds nothing the next one needs (a
  // page that cannot be read, no category, no gallery) is the last.
  std::vector<RuleCheckStep> steps;

  // True when the settings could be used and every step found something.
  bool AllFound() const;
};

inline constexpr int32_t kMaxRuleCheckItems = 100;

// Runs the check with |settings| as they stand: the site address, category
// mode, the markers, the patterns, the image server and the network
// settings (one attempt per page, no gate). Raising *|cancel| (may be null)
// ends the request under way at once. Any thread; it blocks while it reads
// up to three pages and touches nothing of a crawl, so it may run beside one.
RuleCheckResult RunRuleCheck(const CrawlSettings& settings,
                             std::shared_ptr<const std::atomic<bool>> cancel = nullptr);

}  // namespace tarvik
