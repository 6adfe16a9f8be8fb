// What needs Linux's memory mapping: two gigabytes of address space without
// memory behind them.
#include <sys/mman.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "concurrency/memory_queue.h"

namespace tarvik {
namespace {

TEST(MemoryQueueTest, RecordsBeyondTwoGigabytesAreRefusedAndTheQueueKept) {
  // Address space only: the refused pushes must not read these bytes.
  const size_t kHuge = size_t{1} << 31;
  void* area = mmap(nullptr, kHuge, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(area, MAP_FAILED);
  const char* bytes = static_cast<const char*>(area);

  MemoryQueue queue;
  queue.PushText("kept");
  const std::string before = queue.LiveBytes();
  const int32_t capacity = queue.Capacity();
  const size_t fitsFrameButNotGrowth = std::numeric_limits<int32_t>::max() - 4 - 100;
  for (size_t size : {kHuge, fitsFrameButNotGrowth}) {
    EXPECT_EQ(queue.PushBytes(std::string_view(bytes, size)), 0) << size;
    EXPECT_EQ(queue.Count(), 1);
    EXPECT_EQ(queue.LiveBytes(), before);
    EXPECT_EQ(queue.Capacity(), capacity);
  }
  munmap(area, kHuge);
}

}  // namespace
}  // namespace tarvik
