// SqliteDb and SqliteStatement: the few SQLite calls the ledger makes, as
// owning objects with result codes instead of raw handles. Texts are bound
// and read as blobs, so GBK bytes go in and come out unchanged.
//
// One thread at a time per connection (the ledger serialises its callers).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvik {

class SqliteStatement;

class SqliteDb {
 public:
  SqliteDb() = default;
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // Opens |nativePath| (UTF-8); |create| makes the file when missing. Returns
  // SQLite's result code (SQLITE_OK on success); Error() says why otherwise.
  int Open(const std::string& nativePath, bool create);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }

  // Replaces everything in this database with a copy of |source|'s (SQLite's
  // online backup). SQLite's result code; |source|'s Error() says why a read
  // failed.
  int CopyFrom(SqliteDb& source);

  // Runs one or more statements that return no rows. SQLite's result code.
  int Exec(std::string_view sql);

  // The English text of the last failure on this connection.
  std::string Error() const;

  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::string openError_;
};

class SqliteStatement {
 public:
  // Prepares |sql| on |db|; Ok() is false when it does not compile.
  SqliteStatement(SqliteDb& db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool Ok() const { return stmt_ != nullptr; }

  // Parameters from 1, as in the SQL text's "?" order.
  void Bind(int index, int64_t value);
  void Bind(int index, std::string_view bytes);

  // SQLITE_ROW while rows come, SQLITE_DONE at the end, an error code else.
  int Step();

  // Clears the bindings' effects so the statement can run again.
  void Reset();

  int64_t Int(int column) const;
  std::string Bytes(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace tarvik
