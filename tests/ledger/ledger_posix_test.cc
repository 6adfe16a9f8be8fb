// What needs Linux's processes: a crawl killed with SIGKILL mid-write.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "ledger_fixture.h"

namespace tarvik {
namespace {

TEST_F(LedgerTest, AKilledCrawlLeavesALedgerTheNextOneTrusts) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Ledger ledger;
    if (ledger.Open(root_, LedgerAccess::kCrawl).status != LedgerStatus::kOpen) _exit(1);
    for (int i = 0; i < 50; ++i) {
      ledger.Claim("http://h/x/" + std::to_string(1000 + i) + ".html", "", "same", 4);
    }
    ledger.RecordFailure("http://h/x/1000.html", 1, "gathered, not yet committed", 1);
    kill(getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  // The lock went with the process; every claim it returned was committed.
  Ledger ledger;
  ASSERT_EQ(ledger.Open(root_, LedgerAccess::kCrawl).status, LedgerStatus::kOpen);
  EXPECT_EQ(ledger.Galleries().size(), 50u);
  EXPECT_EQ(ledger.Claim("http://h/x/1007.html", "", "same", 4).folder, "same (1007)");
  EXPECT_EQ(ledger.Claim("http://h/x/new.html", "", "same", 4).folder, "same (2)");
}

}  // namespace
}  // namespace tarvik
