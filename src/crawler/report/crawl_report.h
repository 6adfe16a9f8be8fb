// CrawlReport: what went wrong during a crawl, in the order it happened, with
// the reason: the settings that stop a crawl before it starts, a site that
// does not answer, pages and pictures given up. The headless run prints it
// on stderr; the window shows it. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tarvik {

enum class ReportKind {
  kSetting,        // a setting that cannot work; the crawl does not start
  kSite,           // the site's home page failed; nothing to crawl
  kPageFailed,     // a category, list or gallery page given up
  kPictureFailed,  // a picture given up or not written
  kCutShort,       // a pattern search stopped at the engine's limits
  kLedger,         // the ledger could not be written; pictures are unharmed
  kWarning,        // a setting not used as written (a number clamped); the crawl goes on
};

struct ReportEntry {
  ReportKind kind = ReportKind::kPageFailed;
  std::string subject;  // a URL, a file or a setting's caption (GBK)
  std::string reason;   // why, for the user (GBK)
  int64_t at = 0;       // when it was added, in seconds since 1970
};

class CrawlReport {
 public:
  // Keeps the first kMaxEntries entries; later ones are only counted.
  static constexpr size_t kMaxEntries = 10000;

  void Add(ReportKind kind, std::string subject, std::string reason);

  // The entries from index |*next| on; moves |*next| past them.
  std::vector<ReportEntry> Since(size_t* next) const;

  // Entries of |kind| added since the last Clear, kept or not.
  int32_t Count(ReportKind kind) const;

  // Entries added since the last Clear beyond the kMaxEntries kept.
  int32_t NotKept() const;

  // Forgets everything (a new crawl starts).
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<ReportEntry> entries_;  // guarded by mutex_
  int32_t counts_[7] = {};            // guarded by mutex_, by kind
};

// How an entry reads on one line: "page failed: <subject>: <reason>" (GBK).
std::string DescribeEntry(const ReportEntry& entry);

}  // namespace tarvik
