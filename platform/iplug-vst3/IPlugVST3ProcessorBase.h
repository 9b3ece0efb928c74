#pragma once
// The audio side of the VST3 wrapper: the host's set-up calls, the parameter
// changes that arrive with a block, the 32- and 64-bit audio path and the
// host bypass.
//
// Threads: SetupProcessing, Activate, StopProcessing and the arrangement call
// run on the host's set-up thread, never during a block; they may allocate.
// ProcessParameterChanges and ProcessAudio run on the audio thread: no
// allocation, no lock.

#include <atomic>
#include <vector>

#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"
#include "vst3/processor.h"

namespace iplug {
class IPlugVST3ProcessorBase : public IPlugProcessor {
public:
  // The host bypass parameter; it arrives with the blocks like any other.
  static constexpr Steinberg::Vst::ParamID kHostBypassParamId = 0x10000;
  // Block sizes beyond this run as several calls of ProcessBlock.
  static constexpr int kMaxBlockSize = 8192;

  IPlugVST3ProcessorBase(const Config& config, IPlugAPIBase& plug);

  bool CanProcessSampleSize(Steinberg::int32 symbolicSampleSize) const;
  // False, changing nothing, for an unsupported sample size or a rate that
  // is not within kMinSampleRate..kMaxSampleRate. Otherwise takes the rate
  // and block size and runs OnReset.
  bool SetupProcessing(const Steinberg::Vst::ProcessSetup& setup);
  void Activate(bool active);
  // The host stopped processing: OnReset.
  void StopProcessing();
  bool IsActive() const { return mActive.load(std::memory_order_acquire); }

  // The channel counts of the host's bus arrangement (1 or 2 each).
  void SetArrangementChannels(int nIn, int nOut);

  // Stores the last value of every changed parameter's queue and calls
  // OnParamChange; the host bypass follows its own parameter.
  void ProcessParameterChanges(Steinberg::Vst::IParameterChanges* changes) noexcept;
  // One block: silence while inactive; the latency-delayed input while the
  // host bypass is on; ProcessBlock otherwise.
  void ProcessAudio(Steinberg::Vst::ProcessData& data) noexcept;

  bool GetHostBypass() const { return mHostBypass.load(std::memory_order_relaxed); }
  void SetHostBypass(bool bypass) { mHostBypass.store(bypass, std::memory_order_relaxed); }

  static constexpr double kMinSampleRate = 1000.0;
  static constexpr double kMaxSampleRate = 4000000.0;

protected:
  IPlugAPIBase& mPlug;

private:
  // Sizes and clears the bypass delay for the current latency.
  void PrepareBypassDelay();
  template <typename T>
  void ProcessAudioT(Steinberg::Vst::ProcessData& data, T** in, int nIn, T** out, int nOut) noexcept;
  template <typename T>
  void FeedBypassDelay(T** in, int nIn, T** out, int nOut, int nFrames, bool writeOutput) noexcept;

  std::atomic<bool> mActive{false};
  std::atomic<bool> mHostBypass{false};
  std::atomic<int> mArrInChannels{0};
  std::atomic<int> mArrOutChannels{0};
  std::vector<double> mBypassDelay[2];
  int mBypassPos = 0;
};
} // namespace iplug
