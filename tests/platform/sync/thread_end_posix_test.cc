/*
 * Checks that an object made by ThreadOwn is destroyed when its thread exits, even without a call
 * to RunThreadEndWork.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/sync/thread_end.h"

namespace tarvik {
namespace {

TEST(ThreadEndPosixTest, AThreadThatNeverAsksStillRunsItsWorkAsItExits) {
  struct Counted {
    ~Counted() { ++*destroyed; }
    int* destroyed = nullptr;
  };
  int destroyed = 0;
  std::thread([&] { ThreadOwn<Counted>().destroyed = &destroyed; }).join();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace tarvik
