#include "platform/http/retry_after.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace tarvik {
namespace {

TEST(RetryAfterTest, SecondsAndDatesBecomeAWait) {
  EXPECT_EQ(RetryAfterMs("2"), 2000);
  EXPECT_EQ(RetryAfterMs(" 120 "), 120000);
  EXPECT_EQ(RetryAfterMs("0"), 0);
  EXPECT_EQ(RetryAfterMs("0000000005"), 5000);  // was taken for the longest wait
  EXPECT_EQ(RetryAfterMs("000"), 0);
  EXPECT_EQ(RetryAfterMs("99999999999"), int64_t{999'999'999} * 1000);  // beyond any cap
  EXPECT_EQ(RetryAfterMs("Wed, 21 Oct 2015 07:28:00 GMT"), 0);          // a date past
  // A date ten seconds ahead, written as servers write it.
  std::time_t ahead = std::time(nullptr) + 10;
  std::tm utc{};
  gmtime_r(&ahead, &utc);
  char date[64];
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  std::optional<int64_t> wait = RetryAfterMs(date);
  ASSERT_TRUE(wait);
  EXPECT_GE(*wait, 8000);
  EXPECT_LE(*wait, 10000);
  for (const char* bad : {"", "  ", "soon", "-5", "1.5"}) EXPECT_FALSE(RetryAfterMs(bad)) << bad;
}

}  // namespace
}  // namespace tarvik
