/*
 * Checks the crawl ledger against real files in a fresh folder per test. Most tests open a Ledger
 * for crawling, claim galleries or record failures, let it go out of scope and open the same root
 * again to see what was kept. That order matters, because a root accepts one crawling ledger at a
 * time while readers may join. The last tests go behind the ledger's back with SQLite or plain
 * file writes, to see which files Open accepts and that a refused file keeps its bytes.
 */
#include "ledger/ledger.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ledger_fixture.h"
#include "platform/encoding/encoding.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;

TEST_F(LedgerTest, EveryGalleryGetsItsOwnFolderForEver) {
  const std::string cat = Utf8ToGbk("性感美女");
  struct Case {
    const char* url;
    std::string title;
    std::string folder;
  };
  // In claim order; titles arrive already made safe.
  const std::vector<Case> cases = {
      {"http://h/xinggan/1001.html", "same", cat + "\\same"},
      {"http://h/xinggan/1002.html", "same", cat + "\\same (1002)"},
      {"http://h/xinggan/1003.html", "same", cat + "\\same (1003)"},
      // Taken only in case: a case-insensitive file system would merge them.
      {"http://h/xinggan/1004.html", "SAME", cat + "\\SAME (1004)"},
      // Its numbered name is taken as well: a counter follows.
      {"http://h/xinggan/1002.htm", "same", cat + "\\same (1002-2)"},
      // No number in the address: a counter alone.
      {"http://h/xinggan/gallery.html", "same", cat + "\\same (2)"},
      {"http://h/xinggan/1005.html", "_", cat + "\\_"},
      {"http://h/xinggan/1006.html", "_", cat + "\\_ (1006)"},
  };
  {
    // The block ends this ledger's life before the next one is opened; while it held the root, a
    // second open for crawling would be refused as in use.
    Ledger ledger;
    ASSERT_EQ(ledger.Open(root_, LedgerAccess::kCrawl).status, LedgerStatus::kOpen);
    for (const Case& c : cases) {
      EXPECT_EQ(ledger.Claim(c.url, cat, c.title, 9).folder, c.folder) << c.url;
    }
    // Seen again in the same crawl: the same folder, the count brought up to date.
    EXPECT_EQ(ledger.Claim(cases[1].url, cat, "renamed", 12).folder, cases[1].folder);
    // The second claim brought 12 where the first had 9. Its new title "renamed" has no effect,
    // because the folder is fixed by the first claim.
    EXPECT_EQ(ledger.Find(cases[1].url)->announced, 12);
    // Another category may use the bare title.
    EXPECT_EQ(ledger.Claim("http://h/qipao/2001.html", "q", "same", 3).folder, "q\\same");
  }
  // Another run, claiming in the opposite order, gets the same folders.
  Ledger ledger;
  ASSERT_EQ(ledger.Open(root_, LedgerAccess::kCrawl).status, LedgerStatus::kOpen);
  // Backwards, 1006 asks for "_" before 1005 does. A ledger that worked names out anew would hand
  // it the bare "_"; the stored "_ (1006)" must win.
  for (auto c = cases.rbegin(); c != cases.rend(); ++c) {
    EXPECT_EQ(ledger.Claim(c->url, cat, c->title, 9).folder, c->folder) << c->url;
  }
  // The eight rows of the table plus the one gallery in category "q". Claiming an address again
  // adds no entry.
  EXPECT_EQ(ledger.Galleries().size(), cases.size() + 1);
  EXPECT_FALSE(ledger.Find("http://h/never.html").has_value());
}

TEST_F(LedgerTest, FailuresStayUntilThePictureIsSaved) {
  {
    Ledger ledger;
    ASSERT_EQ(ledger.Open(root_, LedgerAccess::kCrawl).status, LedgerStatus::kOpen);
    ledger.BeginRun();
    ledger.Claim("http://h/a/1.html", "", "a", 5);
    ledger.RecordFailure("http://h/a/1.html", 2, "HTTP 404", 1);
    ledger.RecordFailure("http://h/a/1.html", 4, "timed out", 3);
    ledger.RecordFailure("http://h/a/1.html", 4, "HTTP 503", 3);  // replaces the first
    ledger.ClearFailure("http://h/a/1.html", 5);                  // never failed: nothing
    ledger.EndRun({.galleries = 1, .images = 5, .saved = 3, .failed = 2});
  }
  Ledger ledger;
  ASSERT_EQ(ledger.Open(root_, LedgerAccess::kCrawl).status, LedgerStatus::kOpen);
  std::vector<LedgerFailure> failures = ledger.Failures();
  // Three records and one clear leave two entries, since an address and a picture number together
  // hold one failure: the second record for picture 4 took the place of "timed out".
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].number, 2);
  EXPECT_EQ(failures[0].reason, "HTTP 404");
  EXPECT_EQ(failures[1].reason, "HTTP 503");
  EXPECT_EQ(failures[1].attempts, 3);
  // Clears one picture of the gallery; picture 4 of the same address has to stay.
  ledger.ClearFailure("http://h/a/1.html", 2);
  ASSERT_EQ(ledger.Failures().size(), 1u);
  EXPECT_EQ(ledger.WriteError(), "");
}

TEST_F(LedgerTest, ManyThreadsClaimWithoutSharingAFolder) {
  Ledger ledger;
  ASSERT_EQ(ledger.Open(root_, LedgerAccess::kCrawl).status, LedgerStatus::kOpen);
  std::vector<std::thread> threads;
  std::vector<std::string> folders(200);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Thread t takes t, t+4, t+8 and so on, so no two threads write the same element. The vector
      // has its full size before they start, and that is why the test needs no lock of its own;
      // the ledger is the one thing they contend for.
      for (int i = t; i < 200; i += 4) {
        std::string url = "http://h/x/" + std::to_string(1000 + i) + ".html";
        folders[i] = ledger.Claim(url, "", "same", 1).folder;
        ledger.RecordFailure(url, 1, "x", 1);
      }
    });
  }
  // The folders may be read only after every thread has finished.
  for (std::thread& thread : threads) thread.join();
  std::sort(folders.begin(), folders.end());
  // Sorting puts equal names side by side, so one pass over neighbours finds a folder given out
  // twice.
  EXPECT_EQ(std::adjacent_find(folders.begin(), folders.end()), folders.end());
  EXPECT_EQ(ledger.Failures().size(), 200u);
}

TEST_F(LedgerTest, ASecondCrawlIntoTheSameFolderIsRefusedButReadersAreNot) {
  Ledger first;
  ASSERT_EQ(first.Open(root_, LedgerAccess::kCrawl).status, LedgerStatus::kOpen);
  first.Claim("http://h/x/1.html", "", "one", 1);

  Ledger second;
  // The refusal must leave this object reusable: it is opened again below, once the first ledger
  // is closed.
  LedgerOpenResult refused = second.Open(root_, LedgerAccess::kCrawl);
  EXPECT_EQ(refused.status, LedgerStatus::kInUse);
  // Said in the language of the window: Chinese unless told otherwise.
  EXPECT_NE(GbkToUtf8(refused.message).find("另一个爬取正在保存到"), std::string::npos);

  // Opened while the first ledger is still crawling, and it already sees that ledger's claim.
  Ledger reader;
  ASSERT_EQ(reader.Open(root_, LedgerAccess::kRead).status, LedgerStatus::kOpen);
  EXPECT_EQ(reader.Galleries().size(), 1u);

  first.Close();
  EXPECT_EQ(second.Open(root_, LedgerAccess::kCrawl).status, LedgerStatus::kOpen);
}

// Ledgers written before files carried the program's mark are still its own.
TEST_F(LedgerTest, ALedgerWithoutTheMarkIsStillOpened) {
  {
    Ledger ledger;
    ASSERT_EQ(ledger.Open(root_, LedgerAccess::kCrawl).status, LedgerStatus::kOpen);
    ledger.Claim("http://h/x/1.html", "", "one", 1);
  }
  sqlite3* db = nullptr;
  // SQLite takes the file name as UTF-8, which the Chinese folder name needs on every platform.
  // The cast bridges char8_t and the plain char of the C interface.
  ASSERT_EQ(sqlite3_open(reinterpret_cast<const char*>(DbFile().u8string().c_str()), &db),
            SQLITE_OK);
  // Zero is SQLite's default for application_id, so the file now looks like one that was never
  // marked.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA application_id=0", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  Ledger ledger;
  ASSERT_EQ(ledger.Open(root_, LedgerAccess::kCrawl).status, LedgerStatus::kOpen);
  EXPECT_TRUE(ledger.Find("http://h/x/1.html"));
}

TEST_F(LedgerTest, ALedgerItCannotTrustIsLeftExactlyAsItWas) {
  Ledger reader;
  EXPECT_EQ(reader.Open(root_, LedgerAccess::kRead).status, LedgerStatus::kMissing);
  EXPECT_FALSE(fs::exists(DbFile()));  // reading never creates one

  fs::create_directories(DbFile().parent_path());
  struct Case {
    const char* what;
    std::string bytes;
    LedgerStatus status;
  };
  // A ledger a newer program wrote: a real database with a higher version.
  {
    Ledger ledger;
    ASSERT_EQ(ledger.Open(root_, LedgerAccess::kCrawl).status, LedgerStatus::kOpen);
    ledger.Claim("http://h/x/1.html", "", "one", 1);
  }
  // Read only after the block has closed the ledger: with a write-ahead log, changes can sit in a
  // side file until the last connection closes.
  std::string bytes = ReadAll(DbFile());
  std::string damaged = bytes;
  // SQLite's file header fills the first 100 bytes. Starting behind it keeps the file recognisable
  // as a database while its pages are broken. XOR with a value other than zero changes each byte
  // it touches.
  for (size_t i = 100; i < damaged.size(); i += 7)
    damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(reinterpret_cast<const char*>(DbFile().u8string().c_str()), &db),
            SQLITE_OK);
  // Set after the damaged copy was taken, so that copy fails for its pages and not for its
  // version.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  std::string future = ReadAll(DbFile());

  // Other programs' databases, with or without a mark of their own (one of
  // them even has a "galleries" table): they used to be taken and changed.
  auto databaseOf = [&](const char* sql) {
    // The same file name serves each call, so the previous database has to go first or its tables
    // would end up in the next one.
    fs::path file = sandbox_ / "other.db";
    fs::remove(file);
    sqlite3* other = nullptr;
    EXPECT_EQ(sqlite3_open(reinterpret_cast<const char*>(file.u8string().c_str()), &other),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(other);
    return ReadAll(file);
  };
  const std::string notes = databaseOf("CREATE TABLE notes(x); INSERT INTO notes VALUES(1);");
  const std::string marked =
      databaseOf("CREATE TABLE galleries(url); PRAGMA application_id=7; PRAGMA user_version=1;");

  const std::vector<Case> cases = {
      {"another program's database", notes, LedgerStatus::kForeign},
      {"another program's marked database", marked, LedgerStatus::kForeign},
      {"future", future, LedgerStatus::kFutureVersion},
      {"text", std::string(5000, 'x'), LedgerStatus::kCorrupt},
      {"damaged pages", damaged, LedgerStatus::kCorrupt},
  };
  for (const Case& c : cases) {
    // Side files left by an earlier database must not lie next to the new bytes, where SQLite
    // would take them for part of this one.
    fs::remove(DbFile().string() + "-wal");
    fs::remove(DbFile().string() + "-shm");
    std::ofstream(DbFile(), std::ios::binary | std::ios::trunc) << c.bytes;
    // The file is not written again between the two attempts, so a crawl that altered it would
    // also spoil the attempt to read.
    for (LedgerAccess access : {LedgerAccess::kCrawl, LedgerAccess::kRead}) {
      Ledger ledger;
      LedgerOpenResult result = ledger.Open(root_, access);
      EXPECT_EQ(result.status, c.status) << c.what << ": " << result.message;
      EXPECT_FALSE(result.message.empty()) << c.what;
      EXPECT_FALSE(ledger.IsOpen()) << c.what;
      // Compared while the ledger object still exists, so the refused Open itself must have left
      // the file alone.
      EXPECT_EQ(ReadAll(DbFile()), c.bytes) << c.what;
    }
  }
}

}  // namespace
}  // namespace tarvik
