/*
 * Fixes the byte layout of MemoryQueue records, what the pops do with them, and how the buffer
 * grows, shrinks and is reused. Each test fills its own queue and compares results, counts,
 * LiveBytes or Capacity with exact values. A record is a four-byte length, low byte first,
 * followed by its bytes; no type is kept, so a record pushed one way can be popped another. The
 * last test shares one queue between several threads and checks the records only after all have
 * been joined.
 */
#include "concurrency/memory_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

using namespace std::string_literals;

TEST(MemoryQueueTest, RecordsAreLengthPrefixedAndComeOutInOrder) {
  MemoryQueue queue;
  ASSERT_EQ(queue.PushText("abc"), 1);
  // The s suffix keeps the zero bytes of the length; as a plain literal this would end after its
  // first byte.
  EXPECT_EQ(queue.LiveBytes(), "\x03\x00\x00\x00"s + "abc");
  ASSERT_EQ(queue.PushInt(-2), 1);
  ASSERT_EQ(queue.PushBytes("x\0y"s), 1);
  EXPECT_EQ(queue.Count(), 3);

  std::string text;
  int32_t value = 0;
  EXPECT_EQ(queue.PopText(&text), 1);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(queue.PopInt(&value), 1);
  EXPECT_EQ(value, -2);
  EXPECT_EQ(queue.PopBytes(&text), 1);
  EXPECT_EQ(text, "x\0y"s);
  EXPECT_EQ(queue.Count(), 0);
}

TEST(MemoryQueueTest, AnyRecordCanBePoppedByAnyPop) {
  MemoryQueue queue;
  std::string out;
  queue.PushText("abc");
  queue.PopBytes(&out);
  EXPECT_EQ(out, "abc") << "no terminator";

  // Stored as its four raw bytes, low byte first, so 0x01020304 comes out as 04 03 02 01.
  queue.PushInt(0x01020304);
  queue.PopBytes(&out);
  EXPECT_EQ(out, "\x04\x03\x02\x01");

  queue.PushBytes("ab\0cd"s);
  queue.PopText(&out);
  EXPECT_EQ(out, "ab") << "a zero byte ends a text";

  queue.PushText("ab\0cd"s);
  EXPECT_EQ(queue.LiveBytes(), "\x02\x00\x00\x00"s + "ab")
      << "a text is stored up to its zero byte";
}

TEST(MemoryQueueTest, EmptyRecordsAndEmptyQueue) {
  MemoryQueue queue;
  ASSERT_EQ(queue.PushText(""), 1);
  EXPECT_EQ(queue.Count(), 1);
  EXPECT_EQ(queue.LiveBytes(), "\x00\x00\x00\x00"s);

  std::string text = "kept";
  EXPECT_EQ(queue.PopText(&text), 1);
  EXPECT_EQ(text, "kept") << "an empty record leaves the variable as it was";

  // An empty queue differs from an empty record: the pop returns 0 and resets its output, so text
  // goes from "kept" to "" and value from 5 to 0.
  int32_t value = 5;
  EXPECT_EQ(queue.PopText(&text), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(queue.PopBytes(&text), 0);
  EXPECT_EQ(queue.PopInt(&value), 0);
  EXPECT_EQ(value, 0);
}

TEST(MemoryQueueTest, UniquePushesRefuseExactDuplicatesOnly) {
  MemoryQueue queue;
  EXPECT_EQ(queue.PushText("x", 1), 1);
  EXPECT_EQ(queue.PushText("x", 1), 0);
  EXPECT_EQ(queue.PushText("X", 1), 1) << "case-sensitive";
  EXPECT_EQ(queue.PushText("xx", 1), 1);
  EXPECT_EQ(queue.PushText("x", 0), 1) << "without the flag duplicates are kept";
  EXPECT_EQ(queue.PushText("", 1), 1);
  EXPECT_EQ(queue.PushText("", 1), 0);
  // Kept are x, X, xx, the second x pushed without the flag, and one empty text.
  EXPECT_EQ(queue.Count(), 5);

  MemoryQueue integers;
  EXPECT_EQ(integers.PushInt(7, 1), 1);
  EXPECT_EQ(integers.PushInt(8, 1), 1);
  EXPECT_EQ(integers.PushInt(7, 1), 0);
  int32_t value;
  integers.PopInt(&value);
  // The 7 was popped just before, so only the 8 is left to compare with.
  EXPECT_EQ(integers.PushInt(7, 1), 1) << "popped records are no longer compared";
}

TEST(MemoryQueueTest, BigPushGrowsByRecordPlusOneStep) {
  MemoryQueue queue;
  EXPECT_EQ(queue.Capacity(), 1 << 20);
  std::string big(2 << 20, 'g');
  big[12345] = 'h';
  ASSERT_EQ(queue.PushText(big), 1);
  // The new size is the old 1 MiB, plus the record of 2 MiB and its 4 length bytes, plus the
  // default step of 1 MiB.
  EXPECT_EQ(queue.Capacity(), (4 << 20) + 4);
  std::string out;
  ASSERT_EQ(queue.PopText(&out), 1);
  EXPECT_EQ(out, big);
}

TEST(MemoryQueueTest, SteadyPushPopReusesTheBufferInsteadOfGrowing) {
  MemoryQueue queue;
  const std::string text(100, 't');
  std::string out;
  // A million records of 104 bytes each are about 100 times the buffer, so the capacity holds only
  // if the space of popped records is used again.
  for (int i = 0; i < 1000000; ++i) {
    queue.PushText(text);
    queue.PopText(&out);
  }
  EXPECT_EQ(queue.Capacity(), 1 << 20);
  EXPECT_EQ(out, text);
}

TEST(MemoryQueueTest, ConsumedFrontIsReclaimedAndBufferShrinksWithOrderKept) {
  MemoryQueue queue;
  queue.SetStep(1024);
  const int kRecords = 2000;
  // Each record takes at most 98 bytes (4 of length, up to 4 digits, 90 dots), so all 2000 stay
  // below 200 KB and the first buffer is big enough.
  for (int i = 0; i < kRecords; ++i) queue.PushText(std::to_string(i) + std::string(90, '.'));
  EXPECT_EQ(queue.Capacity(), 1 << 20);
  std::string out;
  for (int i = 0; i < kRecords - 3; ++i) {
    ASSERT_EQ(queue.PopText(&out), 1);
    ASSERT_EQ(out, std::to_string(i) + std::string(90, '.'));
  }
  // The three records left take 294 bytes, and one step adds 1024. The limit of 4096 leaves slack,
  // because the exact moment of the last shrink is not tested.
  EXPECT_LE(queue.Capacity(), 4096) << "shrunk to the live records plus one step";
  for (int i = kRecords - 3; i < kRecords; ++i) {
    ASSERT_EQ(queue.PopText(&out), 1);
    EXPECT_EQ(out, std::to_string(i) + std::string(90, '.'));
  }
}

TEST(MemoryQueueTest, StepAndClear) {
  MemoryQueue queue;
  struct Case {
    std::optional<int32_t> given;
    int32_t stored;
  };
  // Steps below 1024, negative ones included, are raised to 1024; no value at all restores the
  // default of 1 MiB.
  for (Case c : {Case{100, 1024}, Case{-5, 1024}, Case{5000, 5000}, Case{std::nullopt, 1 << 20}}) {
    queue.SetStep(c.given);
    EXPECT_EQ(queue.Step(), c.stored);
  }

  queue.SetStep(2048);
  queue.Clear();
  EXPECT_EQ(queue.Capacity(), 1 << 20) << "an empty queue is left untouched";
  queue.PushText("a");
  queue.PushText("b");
  // With records in it, the queue is cleared down to a buffer of one step, here 2048 bytes.
  queue.Clear();
  EXPECT_EQ(queue.Count(), 0);
  EXPECT_EQ(queue.Capacity(), 2048);
  EXPECT_EQ(queue.LiveBytes(), "");

  queue.SetStep(4 << 20);  // above the buffer: Clear must still leave a usable queue
  queue.PushText("c");
  queue.Clear();
  EXPECT_EQ(queue.Count(), 0);
  queue.PushText("d");
  std::string out;
  EXPECT_EQ(queue.PopText(&out), 1);
  EXPECT_EQ(out, "d");
}

TEST(MemoryQueueTest, ManyProducersAndConsumersLoseAndDuplicateNothing) {
  constexpr int kProducers = 4, kConsumers = 4, kEach = 20000;
  MemoryQueue queue;
  queue.SetStep(1024);  // small steps: growth and compaction happen under contention
  std::vector<std::vector<std::string>> popped(kConsumers);
  std::atomic<int> total{0};
  std::vector<std::thread> threads;
  for (int p = 0; p < kProducers; ++p) {
    threads.emplace_back([&queue, p] {
      for (int i = 0; i < kEach; ++i) queue.PushText(std::to_string(p) + ":" + std::to_string(i));
    });
  }
  for (int c = 0; c < kConsumers; ++c) {
    threads.emplace_back([&, c] {
      std::string text;
      // Consumers stop on the shared total, not on an empty queue, since producers may still be
      // behind. Each one writes only its own popped[c], so the vectors need no lock.
      while (total.load() < kProducers * kEach) {
        if (queue.PopText(&text) == 1) {
          popped[c].push_back(text);
          ++total;
        } else {
          std::this_thread::yield();
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();

  std::vector<std::vector<int>> seen(kProducers, std::vector<int>(kEach, 0));
  for (const auto& texts : popped) {
    // Order can be checked only within one consumer's list: the records of one producer must rise
    // there, whatever lies between them. Nothing tells how the pops of two consumers were
    // interleaved.
    std::vector<int> last(kProducers, -1);
    for (const auto& text : texts) {
      int producer = std::stoi(text.substr(0, text.find(':')));
      int index = std::stoi(text.substr(text.find(':') + 1));
      ASSERT_GT(index, last[producer]) << "one producer's records keep their order";
      last[producer] = index;
      ++seen[producer][index];
    }
  }
  for (const auto& counts : seen) {
    // A count of 0 would be a lost record, 2 a duplicated one.
    for (int count : counts) ASSERT_EQ(count, 1);
  }
  EXPECT_EQ(queue.Count(), 0);
}

}  // namespace
}  // namespace tarvik
