#pragma once
// Pitch shifter for the sub-bass engine: transposes at the same time scale
// with a fixed delay of exactly one block.
//
// Method: short-time Fourier analysis (Hann window = blockSamples, hop =
// intervalSamples). Below the tonality limit every spectral peak is measured
// (frequency from a one-sample-offset analysis, phase and amplitude from the
// window's known response, and where in the window its energy sits) and
// resynthesised as an exact windowed sinusoid at factor x its frequency, its
// phase advanced by factor x the measured phase advance, so pitch stays exact.
// A note (a peak well above the noise) that starts or ends inside the window
// is rebuilt as a step at that time, so onsets are not smeared ahead of the
// tone. In the low band (about 700 Hz), where the peaks leave a lobe largely
// unexplained (notes closer than the lobe's width, or a tone's own
// negative-frequency image), the lobe's sinusoids are fitted jointly to the
// windowed spectrum, so close notes come out as separate notes and steady
// tones without wobble. Above the limit the spectrum is shifted by a whole
// number of bins instead (cheap, no harmonic relations kept). A channel whose
// window holds only digital silence is not analysed at all: its output is
// exact silence.
//
// Threads: configure() allocates (main thread, never during process()).
// reset(), setTransposeFactor() and process() are noexcept, allocate nothing
// and take no lock. configure() with only the channel count changed between
// 1 and 2 at an unchanged block and interval allocates nothing either.

#include "SimdPath.h"

#include <memory>

namespace signalsmith {
namespace stretch {

namespace detail {

// Non-template engine working on float blocks; implemented in the library.
class ShifterEngine {
public:
  ShifterEngine();
  ~ShifterEngine();
  ShifterEngine(const ShifterEngine&) = delete;
  ShifterEngine& operator=(const ShifterEngine&) = delete;

  void reset() noexcept;
  void configure(int channels, int blockSamples, int intervalSamples);
  void setTransposeFactor(float factor, float tonalityLimit) noexcept;

  int channels() const noexcept { return channels_; }
  int blockSamples() const noexcept { return block_; }
  int intervalSamples() const noexcept { return interval_; }

  // One block per channel: fill inputBlock(c) with blockSamples() samples,
  // call processBlock(), then read outputBlock(c).
  float* inputBlock(int channel) noexcept;
  const float* outputBlock(int channel) const noexcept;
  void processBlock() noexcept;

  simd::Path path() const noexcept;
  bool setPath(simd::Path path) noexcept;

  struct State;

private:
  int channels_ = 0;
  int block_ = 0;
  int interval_ = 0;
  std::unique_ptr<State> state_;
};

} // namespace detail

template <typename Sample> class SignalsmithStretch {
public:
  SignalsmithStretch() = default;

  // Clears every buffer and the analysis state, keeping the configuration.
  // Does nothing before the first configure().
  void reset() noexcept { engine_.reset(); }

  // channels 1 or 2 (more is accepted), window = blockSamples,
  // hop = intervalSamples (blockSamples a multiple of it). Allocates unless
  // block and interval are unchanged and channels <= 2. Also clears state.
  void configure(int channels, int blockSamples, int intervalSamples) {
    engine_.configure(channels, blockSamples, intervalSamples);
  }

  // factor: frequency multiplier (0.5 = one octave down). tonalityLimit:
  // fraction of the sample rate above which the spectrum is shifted rather
  // than scaled; 0 means scale everything.
  void setTransposeFactor(Sample factor, Sample tonalityLimit = 0) noexcept {
    engine_.setTransposeFactor(static_cast<float>(factor), static_cast<float>(tonalityLimit));
  }

  int blockSamples() const noexcept { return engine_.blockSamples(); }
  int intervalSamples() const noexcept { return engine_.intervalSamples(); }

  // The build of the analysis and synthesis loops in use: the fastest the
  // processor runs, unless set (for comparing them). Setting a path the
  // processor lacks returns false and changes nothing. Both paths give the
  // same output. Not during process().
  simd::Path codePath() const noexcept { return engine_.path(); }
  bool setCodePath(simd::Path path) noexcept { return engine_.setPath(path); }
  // Input latency + output latency = blockSamples().
  int inputLatency() const noexcept { return engine_.blockSamples() / 2; }
  int outputLatency() const noexcept { return engine_.blockSamples() - engine_.blockSamples() / 2; }

  // Buffers indexable as buf[channel][sample]. Only calls with both counts
  // equal to blockSamples() are processed: the output is the input of the
  // previous call, transposed. Any other call writes silence to the output
  // samples it names and leaves the state untouched. Only the configured
  // channels are read and written.
  template <class Inputs, class Outputs>
  void process(Inputs&& inputs, int inputSamples, Outputs&& outputs, int outputSamples) noexcept {
    const int channels = engine_.channels();
    const int block = engine_.blockSamples();
    if (block <= 0 || inputSamples != block || outputSamples != block) {
      for (int c = 0; c < channels; ++c)
        for (int i = 0; i < outputSamples; ++i)
          outputs[c][i] = Sample(0);
      return;
    }
    for (int c = 0; c < channels; ++c) {
      float* in = engine_.inputBlock(c);
      for (int i = 0; i < block; ++i)
        in[i] = static_cast<float>(inputs[c][i]);
    }
    engine_.processBlock();
    for (int c = 0; c < channels; ++c) {
      const float* out = engine_.outputBlock(c);
      for (int i = 0; i < block; ++i)
        outputs[c][i] = static_cast<Sample>(out[i]);
    }
  }

private:
  detail::ShifterEngine engine_;
};

} // namespace stretch
} // namespace signalsmith
