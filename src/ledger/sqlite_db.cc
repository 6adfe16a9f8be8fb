/*
 * Wraps an SQLite connection and its prepared statements, each released by its destructor.
 * Failures come back as SQLite result codes, with the text in Error(). A statement that cannot be
 * prepared stays null and its Step reports misuse, so callers may bind first and test only the
 * step.
 */
#include "ledger/sqlite_db.h"

#include <sqlite3.h>

namespace tarvik {

SqliteDb::~SqliteDb() { Close(); }

int SqliteDb::CopyFrom(SqliteDb& source) {
  sqlite3_backup* backup = sqlite3_backup_init(db_, "main", source.db_, "main");
  if (backup == nullptr) return sqlite3_errcode(db_);
  // -1 asks for all remaining pages in one call; the copy replaces what db_ held.
  sqlite3_backup_step(backup, -1);
  return sqlite3_backup_finish(backup);
}

int SqliteDb::Open(const std::string& nativePath, bool create) {
  Close();
  openError_.clear();
  // NOMUTEX leaves out SQLite's own locking, so callers must use a connection from one thread at a
  // time.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (create) flags |= SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(nativePath.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // Saved before Close drops the handle, so Error() can still give the reason.
    openError_ = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    Close();
    return rc;
  }
  // A ledger shared with a --report reader waits a little instead of failing.
  sqlite3_busy_timeout(db_, 5000);
  sqlite3_extended_result_codes(db_, 0);
  return rc;
}

void SqliteDb::Close() {
  if (db_ == nullptr) return;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

int SqliteDb::Exec(std::string_view sql) {
  if (db_ == nullptr) return SQLITE_MISUSE;
  std::string text(sql);
  return sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
}

std::string SqliteDb::Error() const {
  if (db_ == nullptr) return openError_.empty() ? "the ledger is not open" : openError_;
  return sqlite3_errmsg(db_);
}

SqliteStatement::SqliteStatement(SqliteDb& db, std::string_view sql) {
  if (!db.IsOpen()) return;
  if (sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::Bind(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void SqliteStatement::Bind(int index, std::string_view bytes) {
  // An empty text is bound as an empty blob, never NULL.
  static const char kEmpty = 0;
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string may be gone before Step.
  sqlite3_bind_blob(stmt_, index, bytes.empty() ? &kEmpty : bytes.data(),
                    static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

int SqliteStatement::Step() { return stmt_ == nullptr ? SQLITE_MISUSE : sqlite3_step(stmt_); }

void SqliteStatement::Reset() {
  sqlite3_reset(stmt_);
  // Bindings are dropped too, so every parameter must be bound again.
  sqlite3_clear_bindings(stmt_);
}

int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string SqliteStatement::Bytes(int column) const {
  const void* data = sqlite3_column_blob(stmt_, column);
  int size = sqlite3_column_bytes(stmt_, column);
  // SQLite returns a null pointer for an empty blob as for NULL; both become an empty string.
  if (data == nullptr || size <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace tarvik
