/*
 * Keeps a picture folder's galleries and failures in an SQLite file and in memory at once. Opening
 * loads the galleries and the keys of the failures, so lookups and the choice of a free folder
 * need no query. Claim commits its gallery at once; sightings, failures and their clearings change
 * memory first, wait in pending_, and reach the file through FlushLocked in one transaction. The
 * public methods take mutex_, which is not recursive, so private helpers expect it held and must
 * not call a public one. The first write failure is kept as text while work goes on from memory.
 */
#include "ledger/ledger.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>

#include "platform/fs/file_system.h"
#include "platform/language/catalogue.h"
#include "platform/sync/monotonic_clock.h"
#include "site/site_address.h"
#include "text/text.h"

namespace tarvik {
namespace {

// Gathered writes wait at most this long, or until this many are waiting.
constexpr int64_t kFlushIntervalMs = 1000;
constexpr size_t kFlushBatch = 512;

// Marks the file as this program's ledger ("TRVK"), so another program's
// database at the ledger's name is never taken for one.
constexpr int64_t kApplicationId = 0x5452564B;

// Texts are blobs, so SQLite compares and returns them byte for byte. The UNIQUE folder_key lets
// the file itself refuse a second gallery whose folder differs only in ASCII case. BeginRun fills
// only started in runs, so a row with ended NULL is a run whose end was not stored. IF NOT EXISTS
// lets Prepare run the whole script over an existing ledger.
constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS galleries("
    " url BLOB PRIMARY KEY, category BLOB NOT NULL, title BLOB NOT NULL,"
    " folder BLOB NOT NULL, folder_key BLOB NOT NULL UNIQUE,"
    " announced INTEGER NOT NULL, first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS failures("
    " gallery_url BLOB NOT NULL, number INTEGER NOT NULL, reason BLOB NOT NULL,"
    " attempts INTEGER NOT NULL, time INTEGER NOT NULL, PRIMARY KEY(gallery_url, number));"
    "CREATE TABLE IF NOT EXISTS page_failures("
    " url BLOB PRIMARY KEY, kind INTEGER NOT NULL, reason BLOB NOT NULL, time INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS runs("
    " id INTEGER PRIMARY KEY, started INTEGER NOT NULL, ended INTEGER,"
    " galleries INTEGER, images INTEGER, saved INTEGER, skipped INTEGER, failed INTEGER,"
    " pages_failed INTEGER, interrupted INTEGER);";

// Wall-clock seconds, for stored times only; the flush interval uses the monotonic clock, which a
// change of the system time does not move.
int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// Folders are compared as a case-insensitive file system would.
std::string FolderKey(std::string_view folder) { return ToLowerAscii(folder); }

// The tag that tells a gallery's folder from another of the same title: its
// gallery number when that is a plain number ("1001"), else nothing.
std::string NumberTag(std::string_view url) {
  std::string number = GalleryNumber(url);
  // An 18-digit number is kept; a 19-digit one, or one like "12a4", gives no tag, and Claim then
  // counts (2), (3) and on.
  if (number.empty() || number.size() > 18) return {};
  for (char c : number) {
    if (c < '0' || c > '9') return {};
  }
  return number;
}

// Compares primary result codes, which works because SqliteDb::Open leaves extended codes off; an
// extended form of SQLITE_CORRUPT would not match here.
bool IsCorruptCode(int rc) { return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB; }

}  // namespace

Ledger::~Ledger() { Close(); }

// Any status but kOpen ends with the file closed and the folder free, so a refused call holds
// nothing. Close() cannot be used for that here, because it takes the mutex already held.
LedgerOpenResult Ledger::Open(std::string_view pictureRoot, LedgerAccess access) {
  std::lock_guard lock(mutex_);
  LedgerOpenResult result = OpenLocked(pictureRoot, access);
  if (result.status != LedgerStatus::kOpen) ResetLocked();
  return result;
}

// The file is closed before the folder is released, so the next crawl to lock it does not meet
// this connection. Waiting records are dropped, not written, which is why Close flushes first.
// writeError_ is left alone and can still be read after Close; OpenLocked clears it.
void Ledger::ResetLocked() {
  db_.Close();
  lock_.Release();
  galleries_.clear();
  folderKeys_.clear();
  failures_.clear();
  failedPages_.clear();
  pending_.clear();
}

// No statement here changes an existing ledger until it has passed both IsOurs and the version
// test; the writes are all in Prepare, which must stay after them. Opening again without Close
// drops what was gathered.
LedgerOpenResult Ledger::OpenLocked(std::string_view pictureRoot, LedgerAccess access) {
  ResetLocked();
  writeError_.clear();
  runId_ = 0;
  std::string root(pictureRoot);
  dbPath_ = root + "\\" + kFileName;
  // Messages name paths as the system writes them.
  std::string shownRoot = ShownPath(root);
  std::string shownDb = ShownPath(dbPath_);
  bool crawl = access != LedgerAccess::kRead;
  const bool dryRun = access == LedgerAccess::kDryRun;
  // The two modes in memory differ: kCrawlInMemory still makes and locks the folder but starts
  // empty, while kDryRun does neither and starts from a copy of the file.
  bool inMemory = access == LedgerAccess::kCrawlInMemory || dryRun;

  if (crawl && !dryRun) {
    if (!PathExists(root) && !EnsureFolder(root)) {
      return {LedgerStatus::kFailed,
              TrArgs("the picture folder %1 cannot be created", {shownRoot})};
    }
    // Locked before the database is opened, so a second crawl is turned away without touching the
    // ledger.
    switch (lock_.TryLock(root + "\\" + kLockName)) {
      case FolderLock::Result::kLocked:
        break;
      case FolderLock::Result::kHeldElsewhere:
        return {LedgerStatus::kInUse,
                TrArgs("another crawl is saving into %1; wait until it ends or choose another "
                       "picture folder",
                       {shownRoot})};
      case FolderLock::Result::kFailed:
        return {LedgerStatus::kFailed,
                TrArgs("the picture folder %1 cannot be locked: %2", {shownRoot, lock_.Error()})};
    }
  } else if (!dryRun && !PathExists(dbPath_)) {
    // Only kRead gets here. It must not create a ledger, so a missing file is reported before
    // SQLite is asked to open it.
    return {LedgerStatus::kMissing,
            TrArgs("no ledger in %1: no crawl has saved there yet", {shownRoot})};
  }

  int rc = db_.Open(inMemory ? std::string(":memory:") : NativePath(dbPath_), crawl);
  if (rc == SQLITE_OK && dryRun && PathExists(dbPath_)) {
    // The copy is checked below as the file itself would be.
    SqliteDb file;
    // This connection lives only in this block: once the copy is made the real ledger is closed,
    // and what Prepare writes below goes to memory alone.
    rc = file.Open(NativePath(dbPath_), false);
    if (rc == SQLITE_OK) rc = db_.CopyFrom(file);
    if (rc != SQLITE_OK) {
      LedgerStatus status = IsCorruptCode(rc) ? LedgerStatus::kCorrupt : LedgerStatus::kFailed;
      return {status, TrArgs("the ledger %1 cannot be read: %2", {shownDb, file.Error()})};
    }
  }
  if (rc != SQLITE_OK) {
    LedgerStatus status = IsCorruptCode(rc) ? LedgerStatus::kCorrupt : LedgerStatus::kFailed;
    return {status, TrArgs("the ledger %1 cannot be opened: %2", {shownDb, db_.Error()})};
  }
  std::string why;
  int version = 0;
  {
    // SQLite puts off reading the file until a statement needs it, so a file that is no database
    // can open without error and be found out only by this first query.
    SqliteStatement query(db_, "PRAGMA user_version");
    rc = query.Ok() ? query.Step() : sqlite3_errcode(db_.Handle());
    if (rc == SQLITE_ROW) version = static_cast<int>(query.Int(0));
  }
  if (rc != SQLITE_ROW) {
    if (IsCorruptCode(rc) || IsCorruptCode(sqlite3_errcode(db_.Handle()))) {
      return {LedgerStatus::kCorrupt,
              TrArgs("the ledger %1 is damaged or not a ledger (%2); it was left as it is: "
                     "move it away to start a new one",
                     {shownDb, db_.Error()})};
    }
    return {LedgerStatus::kFailed,
            TrArgs("the ledger %1 cannot be read: %2", {shownDb, db_.Error()})};
  }
  if (!IsOurs(version)) {
    return {LedgerStatus::kForeign,
            TrArgs("the file %1 is not a ledger of this program (another program's "
                   "database?); it was left as it is: move it away or choose another picture "
                   "folder",
                   {shownDb})};
  }
  // Must come before Prepare, which stamps kSchemaVersion on the file and would mark a version 2
  // ledger down to 1. A new file reports 0 and passes.
  if (version > kSchemaVersion) {
    return {LedgerStatus::kFutureVersion,
            TrArgs("the ledger %1 was written by a newer version of the program (schema %2, "
                   "this one reads %3); it was left as it is",
                   {shownDb, ToDecimal(version), ToDecimal(kSchemaVersion)})};
  }
  if (!Prepare(crawl, &why)) {
    // Only a damaged file is called damaged: a full disk or a folder that
    // cannot be written is said as it is.
    rc = sqlite3_errcode(db_.Handle());
    // The rollback after a failed write may have reset the code; the text
    // stays.
    if (rc == SQLITE_FULL || why == sqlite3_errstr(SQLITE_FULL)) {
      return {LedgerStatus::kFailed,
              TrArgs("the disk holding the ledger %1 is full (%2); free some space and start "
                     "again",
                     {shownDb, why})};
    }
    if (!IsCorruptCode(rc)) {
      return {LedgerStatus::kFailed, TrArgs("the ledger %1 cannot be written: %2", {shownDb, why})};
    }
    return {LedgerStatus::kCorrupt,
            TrArgs("the ledger %1 is damaged (%2); it was left as it is: move it away to start "
                   "a new one",
                   {shownDb, why})};
  }
  if (!Load(&why)) {
    return {LedgerStatus::kCorrupt,
            TrArgs("the ledger %1 cannot be read (%2); it was left as it is: move it away to "
                   "start a new one",
                   {shownDb, why})};
  }
  // The interval counts from here, so records gathered in the first second after opening wait.
  lastFlushMs_ = MonotonicMilliseconds();
  return {LedgerStatus::kOpen, {}};
}

// The mark decides first: the right one is enough, and another non-zero one is refused whatever
// the tables. Without a mark, an empty file passes, as does a version 1 file with a galleries
// table; a version 0 file with any table is refused.
bool Ledger::IsOurs(int version) {
  int64_t id = 0;
  int64_t tables = 0;
  bool galleries = false;
  {
    SqliteStatement query(db_, "PRAGMA application_id");
    if (query.Ok() && query.Step() == SQLITE_ROW) id = query.Int(0);
  }
  // SQLite keeps this id as a signed 32-bit number. The top byte of the mark, 0x54, is below 0x80,
  // so it comes back positive and equal to the 64-bit constant.
  if (id == kApplicationId) return true;
  if (id != 0) return false;
  {
    SqliteStatement query(db_, "SELECT name FROM sqlite_master WHERE type='table'");
    while (query.Ok() && query.Step() == SQLITE_ROW) {
      ++tables;
      galleries = galleries || query.Bytes(0) == "galleries";
    }
  }
  // A new file, or a ledger written before files carried the mark.
  return tables == 0 || (version >= 1 && galleries);
}

// For a reader the check is all that happens. A writer then gets its connection settings, and the
// schema last.
bool Ledger::Prepare(bool writable, std::string* why) {
  {
    // The block ends this statement before the journal mode is changed below: SQLite refuses to
    // switch to WAL while another statement is still reading.
    SqliteStatement check(db_, "PRAGMA quick_check");
    if (!check.Ok() || check.Step() != SQLITE_ROW) {
      *why = db_.Error();
      return false;
    }
    // A sound database answers with the single row "ok"; otherwise the first row describes a
    // problem and becomes the message.
    if (check.Bytes(0) != "ok") {
      *why = check.Bytes(0);
      return false;
    }
  }
  if (!writable) return true;
  // The ledger is written in batches and read mostly from its own memory: a
  // page cache of 512 KiB serves it as well as SQLite's default 2 MiB.
  if (db_.Exec("PRAGMA cache_size=-512") != SQLITE_OK) {
    *why = db_.Error();
    return false;
  }
  // WAL and NORMAL sync: a commit is a write to the log, safe against a
  // killed process; only a power failure may lose the last commits.
  // NORMAL first: switching a new file to WAL then syncs less.
  if (db_.Exec("PRAGMA synchronous=NORMAL") != SQLITE_OK) {
    *why = db_.Error();
    return false;
  }
  {
    SqliteStatement wal(db_, "PRAGMA journal_mode=WAL");
    // The row names the mode now in force, which is "memory" for a ledger in memory. Its text is
    // not compared, so those ledgers pass too.
    if (!wal.Ok() || wal.Step() != SQLITE_ROW) {
      *why = db_.Error();
      return false;
    }
  }
  // Tables, version and mark go in together, so a process killed halfway leaves none of them.
  // IMMEDIATE asks for the write lock at the start, so any wait for another connection comes
  // before the first change.
  if (db_.Exec(std::string("BEGIN IMMEDIATE;") + kSchema +
               "PRAGMA user_version=" + ToDecimal(kSchemaVersion) + ";PRAGMA application_id=" +
               ToDecimal(static_cast<int32_t>(kApplicationId)) + ";COMMIT;") != SQLITE_OK) {
    *why = db_.Error();
    // The script stops at the first statement that fails, which can leave the transaction open.
    // The message is taken before this call, which may replace it.
    db_.Exec("ROLLBACK");
    return false;
  }
  return true;
}

// Loads whole gallery rows, but only the keys of failures and failed pages. Their reasons and
// times stay in the file, so Failures() and PageFailures() have to query it.
bool Ledger::Load(std::string* why) {
  SqliteStatement galleries(
      db_, "SELECT url, category, title, folder, announced, first_seen, last_seen FROM galleries");
  SqliteStatement failures(db_, "SELECT gallery_url, number FROM failures");
  if (!galleries.Ok() || !failures.Ok()) {
    *why = db_.Error();
    return false;
  }
  int rc;
  while ((rc = galleries.Step()) == SQLITE_ROW) {
    LedgerGallery g{galleries.Bytes(0),
                    galleries.Bytes(1),
                    galleries.Bytes(2),
                    galleries.Bytes(3),
                    static_cast<int32_t>(galleries.Int(4)),
                    galleries.Int(5),
                    galleries.Int(6)};
    folderKeys_.insert(FolderKey(g.folder));
    // The folder key is taken above, while g is still whole. The map key is copied before g is
    // moved, because a pair builds its first member before its second.
    galleries_.emplace(g.url, std::move(g));
  }
  // Only SQLITE_DONE means the table was read to its end. With some folders absent from
  // folderKeys_, Claim could choose one that is already taken, so the load fails instead.
  if (rc != SQLITE_DONE) {
    *why = db_.Error();
    return false;
  }
  while ((rc = failures.Step()) == SQLITE_ROW) {
    failures_.emplace(failures.Bytes(0), static_cast<int32_t>(failures.Int(1)));
  }
  if (rc != SQLITE_DONE) {
    *why = db_.Error();
    return false;
  }
  // A ledger of an earlier release, opened only to be read, has no such
  // table: it knows of no failed page.
  SqliteStatement pages(db_, "SELECT url FROM page_failures");
  while (pages.Ok() && (rc = pages.Step()) == SQLITE_ROW) failedPages_.insert(pages.Bytes(0));
  return true;
}

void Ledger::Close() {
  std::lock_guard lock(mutex_);
  // The result is not returned; a failed last commit shows in WriteError(). A second Close finds
  // the file closed and writes nothing.
  if (db_.IsOpen()) FlushLocked();
  ResetLocked();
}

bool Ledger::IsOpen() const {
  std::lock_guard lock(mutex_);
  return db_.IsOpen();
}

LedgerGallery Ledger::Claim(std::string_view url, std::string_view category,
                            std::string_view safeTitle, int32_t announced) {
  std::lock_guard lock(mutex_);
  int64_t now = Now();
  auto known = galleries_.find(std::string(url));
  // A known gallery is found by its URL alone. It keeps its category and folder even when the call
  // names another category, so its pictures stay in one place.
  if (known != galleries_.end()) {
    LedgerGallery& gallery = known->second;
    gallery.title = safeTitle;
    gallery.announced = announced;
    gallery.lastSeen = now;
    WriteGallery(gallery);
    return gallery;
  }
  std::string base = category.empty() ? "" : std::string(category) + "\\";
  std::string number = NumberTag(url);
  std::string folder = base + std::string(safeTitle);
  // With category "Art", title "Harbour" and number 1001, the tries are "Art\Harbour",
  // "Art\Harbour (1001)", then "Art\Harbour (1001-2)". Without a number they go on with "(2)" and
  // "(3)": k + 1 counts the untagged folder as the first. Each try is a new name and the taken
  // ones are finite, so the loop ends.
  for (int32_t k = 1; folderKeys_.count(FolderKey(folder)) > 0; ++k) {
    std::string tag = number.empty() ? ToDecimal(k + 1)
                      : k == 1       ? number
                                     : number + "-" + ToDecimal(k);
    folder = base;
    folder += safeTitle;
    folder += " (" + tag + ")";
  }
  LedgerGallery gallery{
      std::string(url), std::string(category), std::string(safeTitle), folder, announced, now, now};
  // Taken in memory before the write, so even if that fails no other gallery gets this folder
  // while the ledger stays open. A later Claim of the same URL sends the full row again.
  folderKeys_.insert(FolderKey(folder));
  galleries_.emplace(gallery.url, gallery);
  WriteGallery(gallery);
  return gallery;
}

// The row is committed before the return, or rolled back and the failure noted. Claim ignores the
// result because its entry in memory holds either way.
bool Ledger::WriteGallery(const LedgerGallery& gallery) {
  if (!db_.IsOpen()) return false;
  // Whatever waits goes into the same transaction: one commit, not two.
  if (db_.Exec("BEGIN IMMEDIATE") != SQLITE_OK) {
    NoteWriteFailure("BEGIN");
    return false;
  }
  bool ok = true;
  {
    // Only a clash on url becomes an update, and it leaves category, folder, folder_key and
    // first_seen as first stored. A clash on folder_key alone makes the step fail.
    SqliteStatement upsert(
        db_,
        "INSERT INTO galleries(url, category, title, folder, folder_key, announced, first_seen,"
        " last_seen) VALUES(?,?,?,?,?,?,?,?) ON CONFLICT(url) DO UPDATE SET"
        " title=excluded.title, announced=excluded.announced, last_seen=excluded.last_seen");
    upsert.Bind(1, gallery.url);
    upsert.Bind(2, gallery.category);
    upsert.Bind(3, gallery.title);
    upsert.Bind(4, gallery.folder);
    upsert.Bind(5, FolderKey(gallery.folder));
    upsert.Bind(6, int64_t{gallery.announced});
    upsert.Bind(7, gallery.firstSeen);
    upsert.Bind(8, gallery.lastSeen);
    ok = upsert.Step() == SQLITE_DONE;
  }
  if (!ok) {
    // Noted before the rollback, which may replace the error text that NoteWriteFailure reads from
    // the connection.
    NoteWriteFailure("gallery");
    db_.Exec("ROLLBACK");
    return false;
  }
  if (db_.Exec("COMMIT") != SQLITE_OK) {
    NoteWriteFailure("COMMIT");
    db_.Exec("ROLLBACK");
    return false;
  }
  // FlushLocked begins a transaction of its own, and SQLite does not nest BEGIN, so this has to
  // follow the COMMIT.
  MaybeFlushLocked();
  return true;
}

std::optional<LedgerGallery> Ledger::Find(std::string_view url) const {
  std::lock_guard lock(mutex_);
  auto it = galleries_.find(std::string(url));
  if (it == galleries_.end()) return std::nullopt;
  // Returned as a copy, so the caller holds nothing that another thread could change once the lock
  // is released.
  return it->second;
}

void Ledger::Touch(std::string_view url) {
  std::lock_guard lock(mutex_);
  auto it = galleries_.find(std::string(url));
  // An unclaimed URL has no row to update, so nothing is queued for it.
  if (it == galleries_.end()) return;
  it->second.lastSeen = Now();
  pending_.push_back({Pending::Kind::kTouch, std::string(url), 0, {}, 0, it->second.lastSeen});
  MaybeFlushLocked();
}

void Ledger::RecordFailure(std::string_view galleryUrl, int32_t number, std::string_view reason,
                           int32_t attempts) {
  std::lock_guard lock(mutex_);
  // Adds nothing when the picture is already listed, but the record is queued all the same, so the
  // newer reason and attempts replace the stored ones.
  failures_.emplace(std::string(galleryUrl), number);
  pending_.push_back({Pending::Kind::kFailure, std::string(galleryUrl), number, std::string(reason),
                      attempts, Now()});
  MaybeFlushLocked();
}

void Ledger::ClearFailure(std::string_view galleryUrl, int32_t number) {
  std::lock_guard lock(mutex_);
  // The set holds the keys that were loaded or recorded since, so a miss means there is nothing to
  // delete and no write is queued.
  if (failures_.erase({std::string(galleryUrl), number}) == 0) return;
  pending_.push_back({Pending::Kind::kClear, std::string(galleryUrl), number, {}, 0, 0});
  MaybeFlushLocked();
}

void Ledger::RecordPageFailure(std::string_view url, LedgerPageKind kind, std::string_view reason) {
  std::lock_guard lock(mutex_);
  failedPages_.insert(std::string(url));
  pending_.push_back({Pending::Kind::kPageFailure, std::string(url), static_cast<int32_t>(kind),
                      std::string(reason), 0, Now()});
  MaybeFlushLocked();
}

void Ledger::ClearPageFailure(std::string_view url) {
  std::lock_guard lock(mutex_);
  if (failedPages_.erase(std::string(url)) == 0) return;
  pending_.push_back({Pending::Kind::kPageClear, std::string(url), 0, {}, 0, 0});
  MaybeFlushLocked();
}

// No timer runs: the limits are tested only when a call comes in. With the last flush at 5000 ms,
// a record at 5400 waits and one at 6000 takes it along; 512 waiting records are written whatever
// the time.
void Ledger::MaybeFlushLocked() {
  if (pending_.empty()) return;
  if (pending_.size() < kFlushBatch && MonotonicMilliseconds() - lastFlushMs_ < kFlushIntervalMs) {
    return;
  }
  FlushLocked();
}

bool Ledger::Flush() {
  std::lock_guard lock(mutex_);
  return FlushLocked();
}

bool Ledger::FlushLocked() {
  // Set even if the flush then fails, so with fewer than 512 records waiting the next try comes
  // after the interval and not on the very next call.
  lastFlushMs_ = MonotonicMilliseconds();
  // With nothing to write, the answer tells of earlier trouble: false once a write has failed
  // since Open, a gallery's included.
  if (pending_.empty() || !db_.IsOpen()) return writeError_.empty();
  if (db_.Exec("BEGIN IMMEDIATE") != SQLITE_OK) {
    NoteWriteFailure("BEGIN");
    return false;
  }
  SqliteStatement touch(db_, "UPDATE galleries SET last_seen=? WHERE url=?");
  SqliteStatement fail(
      db_,
      "INSERT OR REPLACE INTO failures(gallery_url, number, reason, attempts, time)"
      " VALUES(?,?,?,?,?)");
  SqliteStatement clear(db_, "DELETE FROM failures WHERE gallery_url=? AND number=?");
  SqliteStatement failPage(
      db_, "INSERT OR REPLACE INTO page_failures(url, kind, reason, time) VALUES(?,?,?,?)");
  SqliteStatement clearPage(db_, "DELETE FROM page_failures WHERE url=?");
  bool ok = touch.Ok() && fail.Ok() && clear.Ok() && failPage.Ok() && clearPage.Ok();
  // Replayed in the order of the calls: a failure of picture 7 and then its clearing must leave no
  // row, and the reverse must leave one.
  for (const Pending& p : pending_) {
    if (!ok) break;
    switch (p.kind) {
      case Pending::Kind::kTouch:
        touch.Bind(1, p.time);
        touch.Bind(2, p.url);
        ok = touch.Step() == SQLITE_DONE;
        // SQLite refuses new values on a statement that was stepped and not reset, so each case
        // resets before the next record binds.
        touch.Reset();
        break;
      case Pending::Kind::kFailure:
        fail.Bind(1, p.url);
        fail.Bind(2, int64_t{p.number});
        fail.Bind(3, p.reason);
        fail.Bind(4, int64_t{p.attempts});
        fail.Bind(5, p.time);
        ok = fail.Step() == SQLITE_DONE;
        fail.Reset();
        break;
      case Pending::Kind::kClear:
        clear.Bind(1, p.url);
        clear.Bind(2, int64_t{p.number});
        ok = clear.Step() == SQLITE_DONE;
        clear.Reset();
        break;
      case Pending::Kind::kPageFailure:
        failPage.Bind(1, p.url);
        failPage.Bind(2, int64_t{p.number});
        failPage.Bind(3, p.reason);
        failPage.Bind(4, p.time);
        ok = failPage.Step() == SQLITE_DONE;
        failPage.Reset();
        break;
      case Pending::Kind::kPageClear:
        clearPage.Bind(1, p.url);
        ok = clearPage.Step() == SQLITE_DONE;
        clearPage.Reset();
        break;
    }
  }
  // All or nothing: after a failure pending_ keeps the whole batch for a later try. Replaying it
  // is harmless to the rows, since each record updates, replaces or deletes by key.
  if (!ok || db_.Exec("COMMIT") != SQLITE_OK) {
    NoteWriteFailure("batch");
    db_.Exec("ROLLBACK");
    return false;
  }
  pending_.clear();
  return true;
}

// The first message stays until the next Open, even when later writes succeed. Call it right after
// the failure, because Error() tells of the connection's latest call.
void Ledger::NoteWriteFailure(std::string_view what) {
  if (!writeError_.empty()) return;
  writeError_ = TrArgs("the ledger %1 could not be written (%2): %3",
                       {ShownPath(dbPath_), what, db_.Error()});
}

std::vector<LedgerGallery> Ledger::Galleries() const {
  std::lock_guard lock(mutex_);
  std::vector<LedgerGallery> all;
  all.reserve(galleries_.size());
  for (const auto& [url, gallery] : galleries_) all.push_back(gallery);
  // The map has no order of its own. Folders are compared by bytes, so "Zoo" comes before "art".
  std::sort(all.begin(), all.end(),
            [](const LedgerGallery& a, const LedgerGallery& b) { return a.folder < b.folder; });
  return all;
}

std::vector<LedgerFailure> Ledger::Failures() {
  std::lock_guard lock(mutex_);
  std::vector<LedgerFailure> all;
  if (!db_.IsOpen()) return all;
  // Waiting records exist only in pending_, so they must be written before the query can return
  // them.
  FlushLocked();
  SqliteStatement query(db_,
                        "SELECT gallery_url, number, reason, attempts, time FROM failures"
                        " ORDER BY gallery_url, number");
  while (query.Ok() && query.Step() == SQLITE_ROW) {
    all.push_back({query.Bytes(0), static_cast<int32_t>(query.Int(1)), query.Bytes(2),
                   static_cast<int32_t>(query.Int(3)), query.Int(4)});
  }
  return all;
}

std::vector<LedgerPageFailure> Ledger::PageFailures() {
  std::lock_guard lock(mutex_);
  std::vector<LedgerPageFailure> all;
  if (!db_.IsOpen()) return all;
  FlushLocked();
  SqliteStatement query(db_, "SELECT url, kind, reason, time FROM page_failures ORDER BY url");
  while (query.Ok() && query.Step() == SQLITE_ROW) {
    // A stored kind of 1 is a gallery page; any other number is read as a list page.
    all.push_back({query.Bytes(0),
                   query.Int(1) == 1 ? LedgerPageKind::kGallery : LedgerPageKind::kList,
                   query.Bytes(2), query.Int(3)});
  }
  return all;
}

void Ledger::BeginRun() {
  std::lock_guard lock(mutex_);
  runStart_ = Now();
  // Written at once, not gathered, so a run that is killed still leaves its start.
  SqliteStatement insert(db_, "INSERT INTO runs(started) VALUES(?)");
  insert.Bind(1, runStart_);
  if (insert.Step() != SQLITE_DONE) {
    NoteWriteFailure("run");
    return;
  }
  // Read under the same lock as the insert, so no other thread's insert can come between. Ids
  // given by SQLite here start at 1, which leaves 0 to mean that no run is open.
  runId_ = sqlite3_last_insert_rowid(db_.Handle());
}

void Ledger::EndRun(const LedgerRunFigures& f) {
  std::lock_guard lock(mutex_);
  // Comes before the test of runId_, so gathered records are committed even when BeginRun failed
  // or was not called.
  FlushLocked();
  if (runId_ == 0) return;
  SqliteStatement update(db_,
                         "UPDATE runs SET ended=?, galleries=?, images=?, saved=?, skipped=?,"
                         " failed=?, pages_failed=?, interrupted=? WHERE id=?");
  update.Bind(1, Now());
  update.Bind(2, int64_t{f.galleries});
  update.Bind(3, int64_t{f.images});
  update.Bind(4, int64_t{f.saved});
  update.Bind(5, int64_t{f.skipped});
  update.Bind(6, int64_t{f.failed});
  update.Bind(7, int64_t{f.pagesFailed});
  update.Bind(8, int64_t{f.interrupted ? 1 : 0});
  update.Bind(9, runId_);
  if (update.Step() != SQLITE_DONE) NoteWriteFailure("run");
  // A second EndRun then only flushes and leaves the stored figures as they are.
  runId_ = 0;
}

std::string Ledger::WriteError() const {
  std::lock_guard lock(mutex_);
  return writeError_;
}

}  // namespace tarvik
