/*
 * Publish writes the new entries first and then the packed position. Copy reads the position first
 * and then as many entries as that position names.
 */
#include "SpectrumHandOver.h"

#include <algorithm>

SpectrumHandOver::SpectrumHandOver()
    : mSub(new std::atomic<float>[kMaxSize]), mOut(new std::atomic<float>[kMaxSize]) {
  for (int i = 0; i < kMaxSize; ++i) {
    mSub[i].store(0.f, std::memory_order_relaxed);
    mOut[i].store(0.f, std::memory_order_relaxed);
  }
}

void SpectrumHandOver::Publish(const float* sub, const float* out, int size, int writePos,
                               int newCount) noexcept {
  // A size or index outside the storage publishes nothing and leaves the previous position in
  // place.
  if (size < 1 || size > kMaxSize || writePos < 0 || writePos >= size)
    return;
  // A newCount above size is capped at one full pass. Zero or less writes no entry but still
  // republishes the position.
  const int n = std::min(newCount, size);
  // The new entries run upwards from the newest, wrapping at the end.
  int p = writePos;
  // For example, size 4096, writePos 4094 and n 4 write entries 4094, 4095, 0 and 1.
  for (int k = 0; k < n; ++k) {
    mSub[p].store(sub[p], std::memory_order_relaxed);
    mOut[p].store(out[p], std::memory_order_relaxed);
    if (++p == size)
      p = 0;
  }
  // The release comes after the entry stores, so a Copy that acquires this word sees at least
  // these entries.
  mPosition.store((static_cast<uint64_t>(size) << 32) | static_cast<uint32_t>(writePos),
                  std::memory_order_release);
}

bool SpectrumHandOver::Copy(std::vector<float>& sub, std::vector<float>& out, int& size,
                            int& writePos) const {
  const uint64_t position = mPosition.load(std::memory_order_acquire);
  const int n = static_cast<int>(position >> 32);
  if (n < 1)
    return false;
  sub.resize(static_cast<size_t>(n));
  out.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    sub[static_cast<size_t>(i)] = mSub[i].load(std::memory_order_relaxed);
    out[static_cast<size_t>(i)] = mOut[i].load(std::memory_order_relaxed);
  }
  size = n;
  writePos = static_cast<int>(position & 0xffffffffu);
  return true;
}
