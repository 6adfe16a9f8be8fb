// CrawlLog: the window's page "日志", where every error and failure of the
// crawl shows with its time and reason, newest on top. Entries the user has
// not seen yet are counted in the page's caption ("日志 (3)"), which is
// highlighted until the page is shown. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "crawler/report/crawl_report.h"
#include "platform/window/window_model.h"

namespace tarvik {

class CrawlLog {
 public:
  explicit CrawlLog(WindowModel& window) : window_(window) {}

  // Adds the entries |report| gained since the last call to the log page;
  // past the report's cap, one last row says how many more it did not keep.
  void Publish(const CrawlReport& report);

  // The user turned the tab control's page: showing the log page marks
  // every entry as seen.
  void PageTurned();

  // Empties the log page (a new crawl starts, its report is empty).
  void Clear();

  // The report was emptied but the page keeps its rows (a start that was
  // refused adds its reasons below the last crawl's): the report's entries
  // are new again from its first.
  void ReportCleared();

  // Entries added while the log page was not shown, since it last was.
  int32_t Unseen() const;

 private:
  void ShowCaptionLocked();

  WindowModel& window_;
  mutable std::mutex mutex_;
  size_t next_ = 0;          // guarded by mutex_: the report's first entry not published
  int32_t unseen_ = 0;       // guarded by mutex_
  int32_t notKeptRow_ = -1;  // guarded by mutex_: the row that counts what is not listed
};

// |entry|'s kind as the log page names it (GBK).
std::string LogKindName(ReportKind kind);

}  // namespace tarvik
