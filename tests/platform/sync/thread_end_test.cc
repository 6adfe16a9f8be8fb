/*
 * Checks the work a thread registers for its end, which the tests start by hand with
 * RunThreadEndWork, and the per-thread objects of ThreadOwn that this work destroys. Each body
 * runs on a new thread that is joined before the test goes on, so the shared results need no lock.
 */
#include "platform/sync/thread_end.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

std::vector<std::string> steps;  // only one test thread writes at a time

void Note(void* text) { steps.emplace_back(static_cast<const char*>(text)); }

void NoteAndRegisterMore(void* text) {
  Note(text);
  AtThreadEnd(Note, const_cast<char*>("registered by end work"));
}

TEST(ThreadEndTest, WorkRunsLastFirstOnceAndMayRegisterMore) {
  steps.clear();
  std::thread([] {
    AtThreadEnd(Note, const_cast<char*>("first"));
    AtThreadEnd(NoteAndRegisterMore, const_cast<char*>("second"));
    RunThreadEndWork();
    RunThreadEndWork();  // nothing left to run
    steps.emplace_back("the body goes on");
  }).join();
  // Work registered during the run does not jump the queue: it follows "first", although it was
  // registered after it.
  EXPECT_EQ(steps, (std::vector<std::string>{"second", "first", "registered by end work",
                                             "the body goes on"}));
}

TEST(ThreadEndTest, ThreadOwnIsMadeOnceAndAgainAfterTheEnd) {
  struct Counted {
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    Counted() = default;
    ~Counted() { ++*destroyed; }
    int* destroyed = nullptr;
  };
  int destroyed = 0;
  std::thread([&] {
    // The destructor writes through this pointer, so it must be set before the end work runs.
    ThreadOwn<Counted>().destroyed = &destroyed;
    RunThreadEndWork();
  }).join();
  EXPECT_EQ(destroyed, 1);
  std::thread([&] {
    Counted& own = ThreadOwn<Counted>();
    EXPECT_EQ(&own, &ThreadOwn<Counted>());  // made once
    own.destroyed = &destroyed;
    RunThreadEndWork();
    EXPECT_EQ(destroyed, 2);
    ThreadOwn<Counted>().destroyed = &destroyed;  // a new one
    RunThreadEndWork();
    EXPECT_EQ(destroyed, 3);
  }).join();
}

}  // namespace
}  // namespace tarvik
