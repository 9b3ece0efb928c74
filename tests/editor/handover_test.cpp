// The ring hand-over on its own: what a copy holds after blocks that wrap
// around the ring's end, after a new ring length, and before anything was
// published.

#include <gtest/gtest.h>

#include <vector>

#include "SpectrumHandOver.h"

namespace {
// An engine-like ring of n entries written downwards, value = sample count.
struct Ring {
  std::vector<float> sub, out;
  int pos = 0;
  int written = 0;
  explicit Ring(int n) : sub(static_cast<size_t>(n), 0.f), out(static_cast<size_t>(n), 0.f) {}
  int Write(int frames) {
    const int n = static_cast<int>(sub.size());
    for (int i = 0; i < frames; ++i) {
      pos = pos > 0 ? pos - 1 : n - 1;
      ++written;
      sub[static_cast<size_t>(pos)] = static_cast<float>(written);
      out[static_cast<size_t>(pos)] = -static_cast<float>(written);
    }
    return frames;
  }
};
} // namespace

TEST(SpectrumHandOver, CopiesHoldTheEngineRingAfterBlocksOfAnyLength) {
  SpectrumHandOver handOver;
  std::vector<float> sub, out;
  int size = -1, writePos = -1;
  EXPECT_FALSE(handOver.Copy(sub, out, size, writePos));

  Ring ring(4096);
  handOver.Publish(ring.sub.data(), ring.out.data(), 4096, ring.pos, 4096); // after a preparation
  for (const int frames : {1, 64, 511, 1000, 4095, 4096, 5000, 3}) {
    SCOPED_TRACE(frames);
    ring.Write(frames);
    handOver.Publish(ring.sub.data(), ring.out.data(), 4096, ring.pos, frames);
    ASSERT_TRUE(handOver.Copy(sub, out, size, writePos));
    EXPECT_EQ(size, 4096);
    EXPECT_EQ(writePos, ring.pos);
    EXPECT_EQ(sub, ring.sub);
    EXPECT_EQ(out, ring.out);
  }

  // A new length: the whole new ring, nothing of the old one.
  Ring large(16384);
  large.Write(100);
  handOver.Publish(large.sub.data(), large.out.data(), 16384, large.pos, 16384);
  ASSERT_TRUE(handOver.Copy(sub, out, size, writePos));
  EXPECT_EQ(size, 16384);
  EXPECT_EQ(writePos, large.pos);
  EXPECT_EQ(sub, large.sub);
  // Back to a shorter ring.
  Ring small(4096);
  small.Write(10);
  handOver.Publish(small.sub.data(), small.out.data(), 4096, small.pos, 4096);
  ASSERT_TRUE(handOver.Copy(sub, out, size, writePos));
  EXPECT_EQ(sub, small.sub);
}

TEST(SpectrumHandOver, OutOfRangeCallsPublishNothing) {
  SpectrumHandOver handOver;
  std::vector<float> ring(32768, 1.f), sub, out;
  int size = 0, writePos = 0;
  handOver.Publish(ring.data(), ring.data(), 32768, 0, 32768);
  handOver.Publish(ring.data(), ring.data(), 4096, 4096, 10);
  handOver.Publish(ring.data(), ring.data(), 0, 0, 10);
  EXPECT_FALSE(handOver.Copy(sub, out, size, writePos));
}
