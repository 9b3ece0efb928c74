#pragma once
// Hands the engine's analysis rings from the audio thread to the editor's
// idle tick without either side waiting.
//
// The audio thread keeps its own rings and, at the end of each block,
// publishes the entries that block wrote into rings of atomic floats here;
// the idle tick copies those whenever it likes. A copy may mix samples of two
// blocks (the display accepts that), but the ring length and the index of the
// newest entry travel together in one atomic word, so a copy never pairs a
// length with an index of another length, and every index stays inside the
// storage, which is allocated once at full size and never moves.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class SpectrumHandOver {
public:
  // The longest ring the engine uses (above 96 kHz).
  static constexpr int kMaxSize = 16384;

  // Allocates both rings at kMaxSize (main thread).
  SpectrumHandOver();

  // Audio thread; allocates nothing. sub and out are the engine's rings of
  // size entries, written downwards with the newest at writePos; newCount is
  // how many entries, from the newest on, are new since the last call. Pass
  // size as newCount after a preparation, so nothing of an earlier rate or
  // stream stays behind.
  void Publish(const float* sub, const float* out, int size, int writePos, int newCount) noexcept;

  // Any thread but the audio thread. Copies both rings into sub and out
  // (resized to the ring length) and gives the ring length and the newest
  // index. False, copying nothing, before the first Publish.
  bool Copy(std::vector<float>& sub, std::vector<float>& out, int& size, int& writePos) const;

private:
  std::unique_ptr<std::atomic<float>[]> mSub, mOut;
  // Ring length in the high half, newest index in the low half; 0 before the
  // first publish.
  std::atomic<uint64_t> mPosition{0};
};
