#include "platform/http/transfer_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/http_component.h"
#include "support/raw_http_server.h"

namespace tarvik {
namespace {

using test::RawHttpServer;
using test::RawReply;
using test::RawResponse;

// Turns of the loop to wait for something that needs no more than a few:
// each turn waits at most 50 ms for the network.
constexpr int kManyTurns = 200;

// Drives |loop| until |done| holds or kManyTurns have passed.
template <typename Done>
bool RunUntil(TransferLoop& loop, Done done) {
  for (int turn = 0; turn < kManyTurns && !done(); ++turn) loop.Run(50);
  return done();
}

// Eight requests that the server answers only once all eight are in: one
// thread could not get them there one after another. Each done runs on the
// driving thread with its own answer in place, and may start the component's
// next request from inside the loop.
TEST(TransferLoopTest, ManyTransfersMoveAtOnceOnTheDrivingThread) {
  constexpr int kTransfers = 8;
  std::mutex mutex;
  std::condition_variable arrived;
  int waiting = 0;
  RawHttpServer server([&](const std::string& request) {
    std::string path = request.substr(4, request.find(' ', 4) - 4);
    std::unique_lock lock(mutex);
    ++waiting;
    arrived.notify_all();
    // Once all eight came together, later requests pass at once.
    bool together =
        arrived.wait_for(lock, std::chrono::seconds(5), [&] { return waiting >= kTransfers; });
    return RawReply{RawResponse("200 OK", "", together ? "body of " + path : "alone")};
  });

  TransferLoop loop;
  ASSERT_TRUE(loop.IsValid());
  std::vector<std::unique_ptr<HttpComponent>> components;
  std::vector<std::vector<std::string>> bodies(kTransfers);
  std::atomic<bool> offThread{false};
  const std::thread::id driver = std::this_thread::get_id();
  std::function<void(int, int)> start = [&](int i, int round) {
    HttpComponent& component = *components[i];
    ASSERT_TRUE(
        component.Open("GET", server.Url("/" + std::to_string(i) + "-" + std::to_string(round))));
    ASSERT_TRUE(component.SendOn(loop, [&, i, round] {
      if (std::this_thread::get_id() != driver) offThread = true;
      bodies[i].push_back(component.Outcome().Completed() ? component.ResponseBody() : "failed");
      if (round == 0) start(i, 1);
    }));
  };
  for (int i = 0; i < kTransfers; ++i) components.push_back(std::make_unique<HttpComponent>());
  for (int i = 0; i < kTransfers; ++i) start(i, 0);
  EXPECT_EQ(loop.Running(), kTransfers);

  ASSERT_TRUE(RunUntil(loop, [&] { return loop.Running() == 0; }));
  EXPECT_FALSE(offThread.load());
  for (int i = 0; i < kTransfers; ++i) {
    const std::string name = "body of /" + std::to_string(i);
    EXPECT_EQ(bodies[i], (std::vector<std::string>{name + "-0", name + "-1"}));
  }
  // The second round went over the first round's kept-alive connections.
  EXPECT_LE(server.Connections(), kTransfers);
}

// A transfer on the loop ends as the same one sent on its own would.
TEST(TransferLoopTest, EndsAsASynchronousSendWould) {
  struct Case {
    const char* name;
    RawReply reply;
  } cases[] = {
      {"whole answer", {RawResponse("200 OK", "X-A: 1\r\n", "picture")}},
      {"not found", {RawResponse("404 Not Found", "", "gone")}},
      {"body cut short", {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part", true}},
      {"closed before any answer", {"", true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawHttpServer server([&](const std::string&) { return c.reply; });
    HttpComponent alone;
    ASSERT_TRUE(alone.Open("GET", server.Url("/p")));
    alone.Send();

    TransferLoop loop;
    HttpComponent looped;
    std::string sunk;
    bool done = false;
    ASSERT_TRUE(looped.Open("GET", server.Url("/p")));
    looped.SetBodySink([&](std::string_view piece) {
      sunk += piece;
      return true;
    });
    ASSERT_TRUE(looped.SendOn(loop, [&] { done = true; }));
    ASSERT_TRUE(RunUntil(loop, [&] { return done; }));

    EXPECT_EQ(looped.Outcome().code, alone.Outcome().code);
    EXPECT_EQ(looped.Status(), alone.Status());
    EXPECT_EQ(looped.GetAllResponseHeaders(), alone.GetAllResponseHeaders());
    if (alone.Outcome().Completed()) {
      EXPECT_EQ(sunk, alone.ResponseBody());
    }
  }
}

// A silent server never gives the loop data to wake for; Abort and the
// cancel flag still end their transfers within a turn or two, and leave the
// others running.
TEST(TransferLoopTest, AbortAndCancelEndSilentTransfersAlone) {
  RawHttpServer silent([](const std::string& request) {
    RawReply reply{RawResponse("200 OK", "", "late")};
    if (request.find("/slow") != std::string::npos) reply.stallMs = 20000;
    return reply;
  });
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  HttpComponent aborted, cancelled, slow;
  cancelled.SetCancelFlag(cancel);
  TransferLoop loop;
  int ended = 0;
  for (HttpComponent* component : {&aborted, &cancelled, &slow}) {
    ASSERT_TRUE(component->Open("GET", silent.Url("/slow")));
    ASSERT_TRUE(component->SendOn(loop, [&] { ++ended; }));
  }
  loop.Run(50);
  aborted.Abort();
  cancel->store(true);
  ASSERT_TRUE(RunUntil(loop, [&] { return ended == 2; }));
  EXPECT_EQ(aborted.Outcome().code, TransferCode::kAborted);
  EXPECT_EQ(cancelled.Outcome().code, TransferCode::kAborted);
  EXPECT_EQ(loop.Running(), 1);
  slow.Abort();
  ASSERT_TRUE(RunUntil(loop, [&] { return ended == 3; }));
}

// Wake from another thread ends a long wait with nothing to do.
TEST(TransferLoopTest, WakeEndsAWait) {
  TransferLoop loop;
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    loop.Wake();
  });
  auto start = std::chrono::steady_clock::now();
  loop.Run(60'000);
  waker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// A request that cannot be opened does not start, and says why.
TEST(TransferLoopTest, ARefusedRequestDoesNotStart) {
  TransferLoop loop;
  HttpComponent component;
  EXPECT_FALSE(component.Open("GET", "ftp://example.com/"));
  bool done = false;
  EXPECT_FALSE(component.SendOn(loop, [&] { done = true; }));
  EXPECT_EQ(component.Outcome().code, TransferCode::kRefusedUrl);
  loop.Run(0);
  EXPECT_FALSE(done);
  EXPECT_EQ(loop.Running(), 0);
}

}  // namespace
}  // namespace tarvik
