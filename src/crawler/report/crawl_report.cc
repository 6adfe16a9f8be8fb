/*
 * Collects a crawl's problems under one mutex: Add counts each by kind and stores it while there
 * is room, and Since lets a reader follow along with an index of its own. The counts go on past
 * the cap, which is how NotKept knows what was left out.
 */
#include "crawler/report/crawl_report.h"

#include <ctime>
#include <utility>

#include "platform/language/catalogue.h"

namespace tarvik {

void CrawlReport::Add(ReportKind kind, std::string subject, std::string reason) {
  std::lock_guard lock(mutex_);
  // The kind's value is the index, so a new ReportKind needs a larger counts_.
  ++counts_[static_cast<int>(kind)];
  if (entries_.size() < kMaxEntries) {
    entries_.push_back(
        {kind, std::move(subject), std::move(reason), static_cast<int64_t>(std::time(nullptr))});
  }
}

std::vector<ReportEntry> CrawlReport::Since(size_t* next) const {
  std::lock_guard lock(mutex_);
  std::vector<ReportEntry> fresh;
  // An index past the end, left from before a Clear, yields nothing and is pulled back to the
  // current size. With 3 new entries and an index of 50 those 3 would be skipped, so readers
  // restart at 0 after a Clear.
  if (*next < entries_.size())
    fresh.assign(entries_.begin() + static_cast<ptrdiff_t>(*next), entries_.end());
  *next = entries_.size();
  return fresh;
}

int32_t CrawlReport::NotKept() const {
  std::lock_guard lock(mutex_);
  int64_t added = 0;
  for (int32_t count : counts_) added += count;
  // With 10250 added and 10000 stored this is 250.
  return static_cast<int32_t>(added - static_cast<int64_t>(entries_.size()));
}

int32_t CrawlReport::Count(ReportKind kind) const {
  std::lock_guard lock(mutex_);
  return counts_[static_cast<int>(kind)];
}

void CrawlReport::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  for (int32_t& count : counts_) count = 0;
}

std::string DescribeEntry(const ReportEntry& entry) {
  const char* what = "";
  switch (entry.kind) {
    case ReportKind::kSetting:
      what = "setting";
      break;
    case ReportKind::kSite:
      what = "site failed";
      break;
    case ReportKind::kPageFailed:
      what = "page failed";
      break;
    case ReportKind::kPictureFailed:
      what = "picture failed";
      break;
    case ReportKind::kCutShort:
      what = "search cut short";
      break;
    case ReportKind::kLedger:
      what = "ledger";
      break;
    case ReportKind::kWarning:
      what = "warning";
      break;
  }
  return Tr(what) + ": " + entry.subject + ": " + entry.reason;
}

}  // namespace tarvik
