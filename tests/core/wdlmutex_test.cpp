// The module-wide lock is recursive: the thread holding it may take it again,
// and every other thread is kept out until each hold is released. Every wait
// is bounded, so a lock that is not recursive fails here instead of hanging.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "wdlmutex.h"

namespace {
struct Shared {
  WDL_Mutex mutex;
  std::atomic<int> step{0};
};

bool WaitForStep(const Shared& shared, int step) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (shared.step.load() < step) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::yield();
  }
  return true;
}

// try_lock from a thread of its own; never waits.
bool OtherThreadGetsIt(Shared& shared) {
  bool got = false;
  std::thread other([&] {
    got = shared.mutex.TryEnter();
    if (got)
      shared.mutex.Leave();
  });
  other.join();
  return got;
}
} // namespace

TEST(WDLMutex, IsRecursiveAndKeepsOtherThreadsOutUntilEveryHoldIsReleased) {
  // Shared with the holder by pointer: should the holder hang in its second
  // Enter, it is left behind with state that stays valid.
  auto shared = std::make_shared<Shared>();
  std::thread holder([shared] {
    shared->mutex.Enter();
    shared->mutex.Enter();
    shared->step = 1;
    WaitForStep(*shared, 2);
    shared->mutex.Leave();
    shared->step = 3;
    WaitForStep(*shared, 4);
    shared->mutex.Leave();
    shared->step = 5;
  });
  if (!WaitForStep(*shared, 1)) {
    holder.detach();
    FAIL() << "a second Enter on the thread holding the lock did not return: the lock is not recursive";
  }

  EXPECT_FALSE(OtherThreadGetsIt(*shared)) << "held twice";
  shared->step = 2;
  if (!WaitForStep(*shared, 3)) {
    holder.detach();
    FAIL() << "the holder did not release";
  }
  EXPECT_FALSE(OtherThreadGetsIt(*shared)) << "held once more after one release";
  shared->step = 4;
  holder.join();
  EXPECT_TRUE(OtherThreadGetsIt(*shared)) << "free after both releases";
}
