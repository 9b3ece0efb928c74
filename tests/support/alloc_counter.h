#pragma once
// Counts heap allocations made through operator new on the calling thread
// while counting is active. Link alloc_counter.cpp into the test executable:
// it replaces the global operator new and delete.
//
//   AllocCounter::start();
//   codeThatMustNotAllocate();
//   EXPECT_EQ(AllocCounter::stop(), 0u);

#include <cstddef>

struct AllocCounter {
  static void start() noexcept;
  // Stops counting and returns the number of allocations since start().
  static size_t stop() noexcept;
};

// Counts for the lifetime of the guard; count() may be read at any time.
class ScopedAllocCount {
public:
  ScopedAllocCount() noexcept { AllocCounter::start(); }
  ~ScopedAllocCount() {
    if (active_)
      AllocCounter::stop();
  }
  size_t stop() noexcept {
    active_ = false;
    return AllocCounter::stop();
  }

private:
  bool active_ = true;
};
