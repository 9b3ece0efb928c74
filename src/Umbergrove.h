#pragma once
// The plug-in: an octave-down sub-bass layer mixed under the latency-delayed
// dry signal.
//
// Threads:
// - Construction, destruction, OnParamChangeUI and OnIdle: main thread.
// - OnReset and OnActivate (which run Calc): the host's set-up thread, never
//   during a block. They allocate.
// - ProcessBlock: audio thread. Allocates nothing, takes no lock.
// - OnParamChange: main thread or audio thread, possibly while a block runs.
//   Allocates nothing, takes no lock.
// Every value that crosses between those threads is an atomic. Filter retunes
// and the pitch shifter's channel count are requested atomically and applied
// by the audio thread at the start of its next block (or by Calc), so the
// engine objects are only ever touched by one thread at a time. The analysis
// rings reach OnIdle through a SpectrumHandOver, fed at the end of each block.

#include "IPlug_include_in_plug_hdr.h"

#include <atomic>
#include <cstdint>
#include <vector>

#include "SpectrumHandOver.h"
#include "dsp.h"
#include "signalsmith-stretch.h"

enum EParams {
  kBypass = 0,
  kSubLevel,
  kFillBelow,
  kOutputTrim,
  kOutputHPF,
  kLFE,
  kHPF,
  kSubSolo,
  kSubPolarity,
  kSubStereoMode,
  kLFETiming,
  kNumParams
};

constexpr int kNumPresets = 11;

// The plug-in's identity: one set of values for its configuration and for the
// module's factory.
constexpr uint32_t FourCC(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
         (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}
constexpr const char* kPlugName = "Umbergrove";
constexpr const char* kPlugMaker = "Brackfern";
constexpr int kPlugVersionHex = 0x00010004;
constexpr const char* kPlugVersionStr = "1.0.4";
constexpr uint32_t kPlugCode = FourCC("Umbg");
constexpr uint32_t kPlugMakerCode = FourCC("Bkfn");

class Umbergrove final : public iplug::Plugin {
public:
  explicit Umbergrove(const iplug::InstanceInfo& info);
  ~Umbergrove() override;

  using iplug::Plugin::OnParamChange;
  void OnParamChange(int paramIdx) noexcept override;
  void OnParamChangeUI(int paramIdx, iplug::EParamSource source) override;
  void OnIdle() override;
  void ProcessBlock(double** inputs, double** outputs, int nFrames) noexcept override;
  void OnReset() override;
  void OnActivate(bool active) override;
  void GetBusName(iplug::ERoute direction, int busIdx, int nBuses, WDL_String& str) const override;

  // Engine values for a host's diagnostics and for tests (any thread, read only).
  float GetSampleRateF() const { return mSampleRateF.load(std::memory_order_relaxed); }
  float GetSubGain() const { return mSubGain.load(std::memory_order_relaxed); }
  float GetTrimGain() const { return mTrimGain.load(std::memory_order_relaxed); }
  int GetLFEDelayTarget() const { return mLFEDelayTarget.load(std::memory_order_relaxed); }
  // The following are the audio thread's: read them between blocks only.
  int GetLFEDelayLen() const { return mLFEDelayLen; }
  int GetLFEDelayCurrent() const { return mLFEDelayCurrent; }
  int GetStretchChannels() const { return mStretchChannels; }
  int GetStretchBlock() const { return mStretchBlock; }
  int GetSpectrumSize() const { return mSpectrumSize; }
  bool GetSubStereo() const { return mSubStereo.load(std::memory_order_relaxed); }
  bool GetStereoInput() const { return mStereoInput.load(std::memory_order_relaxed); }
  // How many times the Sub Mode step has asked for the pitch shifter's set-up.
  uint32_t GetStretchSetUpRequests() const { return mStretchSetUpRequests.load(std::memory_order_relaxed); }

private:
  static iplug::Config MakeConfig();
  // The one preparation for the sample rate: sizes and clears every buffer,
  // sets up the pitch shifter and the filters, reports the latency.
  void Calc();
  // The pitch shifter's reset, configure and transposition.
  void SetUpStretch();
  // LFE Timing in ms to the ring delay in samples at rate, inside the ring.
  static int LFEDelayTargetFor(float timingMs, float rate);
  static int LFEDelayLenFor(float rate);
  void TuneLowpasses();
  void TuneHighpasses();
  // Audio thread, block start: applies requested retunes and channel counts.
  void ApplyPendingChanges() noexcept;
  // ProcessBlock's steps, in the order it runs them (audio thread). Guarded
  // steps keep every value finite; the plain ones run while the input and
  // everything still inside the engine are far from float's limits.
  bool NeedsGuard(int nFrames) noexcept;
  struct BlockBuffers {
    float *stretchInL, *stretchInR;
    const float *stretchOutL, *stretchOutR;
    float *lfeL, *lfeR;
  };
  template <bool kGuarded, bool kWide>
  int RunSamples(int nFrames, bool stereoInput, float step, int current, int& spectrumPos) noexcept;
  template <bool kGuarded> static float ReadInput(double x) noexcept;
  void ExchangeWithStretch(const BlockBuffers& b, float inL, float inR, bool stereoInput, float& subL,
                           float& subR) noexcept;
  template <bool kGuarded, bool kWide> void ShapeSub(float& subL, float& subR) noexcept;
  int DelaySub(const BlockBuffers& b, int i, float step, int current, float& subL, float& subR) noexcept;
  template <bool kWide>
  void MixOutput(float dryL, float dryR, float& subL, float& subR, float trimGain) noexcept;
  template <bool kGuarded>
  void WriteOutput(float subL, float subR, float trimGain, int& spectrumPos) noexcept;
  // A filter whose history is no longer finite starts again from silence.
  template <class Filter> static void RecoverFilter(Filter& filter) noexcept;
  void RecoverNonFiniteState() noexcept;

  std::atomic<bool> mBypass;
  std::atomic<bool> mSubSolo;
  std::atomic<bool> mHPFOn;
  std::atomic<bool> mLFEOn;
  std::atomic<bool> mSubStereo;
  std::atomic<bool> mSubInverted;
  int mStretchChannels;
  float mInL = 0.f, mInR = 0.f, mOutL = 0.f, mOutR = 0.f;
  std::atomic<float> mSampleRateF;
  std::atomic<float> mTrimDB;
  // 1 until the parameters are applied: the gain of the defaults.
  std::atomic<float> mTrimGain{1.f};
  std::atomic<float> mSubLevelDB;
  std::atomic<float> mSubGain{1.f};
  std::atomic<float> mFillBelowHz;
  std::atomic<float> mOutputHPFHz;
  std::atomic<float> mLFETimingMs;
  std::atomic<bool> mStereoInput;
  double* mInPtrL = nullptr;
  double* mInPtrR = nullptr;
  double* mOutPtrL = nullptr;
  double* mOutPtrR = nullptr;
  signalsmith::stretch::SignalsmithStretch<float> mStretch;
  std::vector<std::vector<float>> mStretchIn, mStretchOut;
  std::vector<std::vector<float>> mLFEDelayBuf;
  int mLFEDelayLen = 0;
  std::atomic<int> mLFEDelayTarget;
  int mLFEWritePos;
  int mLFEDelayCurrent;
  FIRDelayComp2* mDryDelay = nullptr;
  int mSpectrumSize = 0;
  std::atomic<int> mLastBlockFrames{0};
  int mStretchPos;
  int mStretchBlock;
  // Samples for which the guarded steps still run after input beyond the
  // plain steps' range: until all of it has left the delay lines and rings.
  int mGuardSamples = 0;
  int mGuardSpan = 0;
  std::atomic<int> mSpectrumWritePos;
  HighpassFilter2* mDryHPF = nullptr;
  HighpassFilter2* mSubHPF = nullptr;
  LowpassFilter2* mSubLPF1 = nullptr;
  LowpassFilter2* mSubLPF2 = nullptr;
  std::vector<float> mSpectrumSub, mSpectrumOut;
  std::atomic<bool> mSpectrumFresh{false};
  bool mUIReady = false;

  // Requests from OnParamChange / OnParamChangeUI, counted; the audio thread
  // (or Calc) acts when a count differs from the one it last saw.
  std::atomic<uint32_t> mLowpassTuneRequests{0};
  std::atomic<uint32_t> mHighpassTuneRequests{0};
  std::atomic<uint32_t> mStretchSetUpRequests{0};
  uint32_t mLowpassTuneSeen = 0;
  uint32_t mHighpassTuneSeen = 0;
  uint32_t mStretchSetUpSeen = 0;

  // The analysis rings as the editor's idle tick copies them. The audio
  // thread feeds it at the end of each block; after a preparation it feeds
  // the whole ring once (audio thread only, set by the preparation).
  SpectrumHandOver mSpectrumHandOver;
  bool mSpectrumFeedAll = true;
};
