/*
 * Copies new report entries into rows of the window's log list and keeps the count of unseen ones
 * in the page's caption. Publish asks the report for what lies past next_, so repeated calls add
 * only what is new; PageTurned resets the unseen count. Because next_ is an index into the report,
 * emptying the report must be matched by Clear or ReportCleared here.
 */
#include "crawler/report/crawl_log.h"

#include <ctime>
#include <string>
#include <vector>

#include "mainwindow/control_ids.h"
#include "platform/language/catalogue.h"
#include "text/text.h"

namespace tarvik {
namespace {

// "HH:MM:SS" of |seconds| in the user's time zone.
std::string TimeOfDay(int64_t seconds) {
  // The two platforms' reentrant calls take their arguments in opposite order. The plain localtime
  // shares one buffer between threads, and Publish may run on several.
  std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

}  // namespace

std::string LogKindName(ReportKind kind) {
  switch (kind) {
    case ReportKind::kSetting:
      return Tr("设置");
    case ReportKind::kSite:
      return Tr("网站");
    case ReportKind::kPageFailed:
      return Tr("页面失败");
    case ReportKind::kPictureFailed:
      return Tr("图片失败");
    case ReportKind::kCutShort:
      return Tr("规则受限");
    case ReportKind::kLedger:
      return Tr("记录");
    case ReportKind::kWarning:
      return Tr("警告");
  }
  return {};
}

void CrawlLog::Publish(const CrawlReport& report) {
  // Held from reading next_ to writing the rows, so two threads cannot publish the same entry
  // twice. The report's own mutex is taken inside this one; the report does not call back into the
  // log.
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ReportEntry> fresh = report.Since(&next_);
  for (const ReportEntry& entry : fresh) {
    int32_t row = window_.ListAppendRow(kListLog);
    window_.ListSetCell(kListLog, row, 0, TimeOfDay(entry.at));
    window_.ListSetCell(kListLog, row, 1, LogKindName(entry.kind));
    window_.ListSetCell(kListLog, row, 2, entry.subject);
    window_.ListSetCell(kListLog, row, 3, entry.reason);
  }
  auto added = static_cast<int32_t>(fresh.size());
  if (int32_t notKept = report.NotKept(); notKept > 0) {
    // The row is made once and then updated in place. Only its making counts as unseen, so a
    // growing number of unlisted entries does not raise the caption's count again.
    if (notKeptRow_ < 0) {
      notKeptRow_ = window_.ListAppendRow(kListLog);
      window_.ListSetCell(kListLog, notKeptRow_, 1, Tr("未列出"));
      ++added;
    }
    window_.ListSetCell(kListLog, notKeptRow_, 0,
                        TimeOfDay(static_cast<int64_t>(std::time(nullptr))));
    window_.ListSetCell(kListLog, notKeptRow_, 3,
                        ToDecimal(notKept) +
                            " more entries are not listed here (the log keeps the "
                            "first " +
                            ToDecimal(static_cast<int32_t>(CrawlReport::kMaxEntries)) +
                            "); tarvik --report lists every failed picture");
  }
  if (added == 0) return;
  if (window_.CurrentPage(kTabPages) != kLogPage) {
    unseen_ += added;
    ShowCaptionLocked();
  }
}

void CrawlLog::PageTurned() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (window_.CurrentPage(kTabPages) != kLogPage || unseen_ == 0) return;
  unseen_ = 0;
  ShowCaptionLocked();
}

void CrawlLog::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  next_ = 0;
  unseen_ = 0;
  // The counting row went with the others; a stale index would write into some other row.
  notKeptRow_ = -1;
  window_.ListClear(kListLog);
  ShowCaptionLocked();
}

void CrawlLog::ReportCleared() {
  // unseen_ stays as it is, because the rows it counts are still on the page. Dropping notKeptRow_
  // leaves the old counting row untouched and gives the next report its own.
  std::lock_guard<std::mutex> lock(mutex_);
  next_ = 0;
  notKeptRow_ = -1;
}

int32_t CrawlLog::Unseen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unseen_;
}

// The caller holds mutex_. With nothing unseen the highlighted page is -1, so no page is named.
void CrawlLog::ShowCaptionLocked() {
  std::string caption = Tr("日志");
  if (unseen_ > 0) caption += " (" + ToDecimal(unseen_) + ")";
  window_.SetPageTitle(kTabPages, kLogPage, caption);
  window_.SetHighlightedPage(kTabPages, unseen_ > 0 ? kLogPage : -1);
}

}  // namespace tarvik
