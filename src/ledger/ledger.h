// Ledger: what the crawls into one picture folder know of its galleries, in
// an SQLite file inside that folder (".tarvik.sqlite", WAL mode).
//
// The files on disk are the truth for pictures: the ledger never records a
// saved picture, only what files cannot tell. It is the truth for galleries:
// each gallery URL owns one folder for ever, with the picture count its page
// announced; pictures given up are kept with their reason until a later
// crawl saves them; each run leaves its figures.
//
// Every write goes through this object's one connection under its lock. A
// gallery's claim is committed before the call returns (its folder must
// never be given twice, even after kill -9); failures and sightings are
// gathered and committed in batches. Any thread, between Open and Close.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ledger/sqlite_db.h"
#include "platform/fs/folder_lock.h"

namespace tarvik {

enum class LedgerAccess {
  kCrawl,  // locks the folder against a second crawl; creates the ledger
  kRead,   // reads a ledger another crawl may be writing; never creates one
  // Like kCrawl, but the ledger lives in memory and is gone at Close: a crawl
  // that remembers nothing, to measure what the file costs.
  kCrawlInMemory,
  // A crawl that writes nothing (an estimate): a copy of the folder's ledger,
  // when there is one, in memory; no folder made, no lock taken.
  kDryRun,
};

enum class LedgerStatus {
  kOpen,
  kMissing,        // kRead: no ledger in the folder (no crawl has run there)
  kInUse,          // kCrawl: another crawl holds the folder
  kCorrupt,        // not a ledger, or damaged; left untouched
  kFutureVersion,  // written by a newer program; left untouched
  kForeign,        // another program's database; left untouched
  kFailed,         // the folder or file cannot be opened or written
};

struct LedgerOpenResult {
  LedgerStatus status = LedgerStatus::kFailed;
  std::string message;  // for the user, GBK; empty when open
};

struct LedgerGallery {
  std::string url;        // the gallery page: its identity
  std::string category;   // the category folder ("" without categories)
  std::string title;      // the title the list page gave, GBK
  std::string folder;     // below the picture folder, backslash-joined, GBK
  int32_t announced = 0;  // pictures its page announced
  int64_t firstSeen = 0;  // seconds since 1970
  int64_t lastSeen = 0;
};

struct LedgerFailure {
  std::string galleryUrl;
  int32_t number = 0;  // picture number, from 1
  std::string reason;  // GBK
  int32_t attempts = 0;
  int64_t time = 0;  // seconds since 1970
};

// What kind of page a crawl could not read.
enum class LedgerPageKind {
  kList = 0,     // a category's list page (its first one too)
  kGallery = 1,  // a gallery page: the gallery got no folder
};

struct LedgerPageFailure {
  std::string url;
  LedgerPageKind kind = LedgerPageKind::kList;
  std::string reason;  // GBK
  int64_t time = 0;    // seconds since 1970
};

struct LedgerRunFigures {
  int32_t galleries = 0;
  int32_t images = 0;
  int32_t saved = 0;
  int32_t skipped = 0;
  int32_t failed = 0;
  int32_t pagesFailed = 0;
  bool interrupted = false;
};

class Ledger {
 public:
  static constexpr int kSchemaVersion = 1;
  static constexpr char kFileName[] = ".tarvik.sqlite";
  static constexpr char kLockName[] = ".tarvik.lock";

  Ledger() = default;
  ~Ledger();
  Ledger(const Ledger&) = delete;
  Ledger& operator=(const Ledger&) = delete;

  // Opens the ledger of |pictureRoot| (GBK, backslash-joined). kCrawl makes
  // the folder and the ledger when missing and holds the folder until Close.
  // A ledger that is damaged, of a newer version or held by another crawl is
  // never changed: the result says why in words the user can act on.
  LedgerOpenResult Open(std::string_view pictureRoot, LedgerAccess access);

  // Commits what is gathered and closes; the folder is free again.
  void Close();
  bool IsOpen() const;

  // The folder of the gallery at |url|. A gallery seen before keeps its
  // folder (its title and count are brought up to date). A new one gets
  // |category| + "\" + |safeTitle|, or, when another gallery owns that name
  // (compared ignoring ASCII case), "<title> (<number>)" with the number of
  // its URL, then "<title> (<number>-2)" and on. |safeTitle| must already be
  // safe as a folder name. Committed before it returns; on a write failure
  // the folder still holds for this run and WriteError() says why.
  LedgerGallery Claim(std::string_view url, std::string_view category, std::string_view safeTitle,
                      int32_t announced);

  // The gallery at |url| as the ledger knows it; nothing when unknown.
  std::optional<LedgerGallery> Find(std::string_view url) const;

  // Notes that a crawl saw the gallery (committed with the next batch).
  void Touch(std::string_view url);

  // Keeps a picture given up, replacing an earlier record of it.
  void RecordFailure(std::string_view galleryUrl, int32_t number, std::string_view reason,
                     int32_t attempts);

  // Forgets the failure of a picture now on disk; nothing when none is kept.
  void ClearFailure(std::string_view galleryUrl, int32_t number);

  // Keeps a page the crawl gave up (a gallery page, a list page), replacing
  // an earlier record of it.
  void RecordPageFailure(std::string_view url, LedgerPageKind kind, std::string_view reason);

  // Forgets the failure of a page read since; nothing when none is kept.
  void ClearPageFailure(std::string_view url);

  // Everything kept, galleries by folder, failures by gallery and number,
  // failed pages by address.
  std::vector<LedgerGallery> Galleries() const;
  std::vector<LedgerFailure> Failures();
  std::vector<LedgerPageFailure> PageFailures();

  // A run's start and end; EndRun commits everything gathered.
  void BeginRun();
  void EndRun(const LedgerRunFigures& figures);

  // Commits what is gathered. False on a write failure (see WriteError).
  bool Flush();

  // The first write failure since Open, GBK; empty when none.
  std::string WriteError() const;

 private:
  struct Pending {
    enum class Kind { kTouch, kFailure, kClear, kPageFailure, kPageClear } kind;
    std::string url;
    int32_t number = 0;  // a picture's number, or a page's kind
    std::string reason;
    int32_t attempts = 0;
    int64_t time = 0;
  };

  LedgerOpenResult OpenLocked(std::string_view pictureRoot, LedgerAccess access);
  // Closes the file, lets go of the folder and forgets what was loaded.
  void ResetLocked();
  // True when the open file is this program's ledger or may become one (no
  // table yet); |version| is its user_version.
  bool IsOurs(int version);
  bool Prepare(bool writable, std::string* why);
  bool Load(std::string* why);
  bool FlushLocked();
  bool WriteGallery(const LedgerGallery& gallery);
  void NoteWriteFailure(std::string_view what);
  void MaybeFlushLocked();

  mutable std::mutex mutex_;
  SqliteDb db_;
  FolderLock lock_;
  std::string dbPath_;  // GBK, for messages
  std::unordered_map<std::string, LedgerGallery> galleries_;
  std::unordered_set<std::string> folderKeys_;  // lower-cased folders taken
  std::set<std::pair<std::string, int32_t>> failures_;
  std::unordered_set<std::string> failedPages_;
  std::vector<Pending> pending_;
  int64_t lastFlushMs_ = 0;
  int64_t runId_ = 0;
  int64_t runStart_ = 0;
  std::string writeError_;
};

}  // namespace tarvik
