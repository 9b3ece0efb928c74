#include "Umbergrove.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "wdlmutex.h"
#if UMBERGROVE_EDITOR
#include "EditorGraphics.h"
#include "EditorLayout.h"
#include "IGraphics.h"
#include "controls.h"
#endif
#if defined(__SSE__) || defined(_M_X64)
#include <emmintrin.h>
#define UMBERGROVE_HAS_MXCSR 1
#endif

namespace {
constexpr float kLowpassQ1 = 0.541f;
constexpr float kLowpassQ2 = 1.306563f;
constexpr float kHighpassQ = 0.5773f;

// The parameter table, in the order of definition. An enumerated parameter
// has the values 0 and 1, shown as its two item texts, and no label. A
// parameter's default is the initial value of the member it drives.
enum ParamKind { kEnum, kDouble };

const iplug::IParam::ShapeLinear kLinear;
const iplug::IParam::ShapeExp kExponential;
const iplug::IParam::ShapePowCurve kSubLevelCurve(0.735);

struct ParamDef {
  EParams paramIdx;
  const char* name;
  ParamKind kind;
  double minVal;
  double maxVal;
  double step;
  const char* label;
  const iplug::IParam::Shape* shape;
  const char* item0;
  const char* item1;
};

constexpr ParamDef kParamDefs[] = {
    {kBypass, "Bypass", kEnum, 0, 1, 1, "", &kLinear, "Process", "Bypassed"},
    {kSubSolo, "SubSolo", kEnum, 0, 1, 1, "", &kLinear, "FullMix", "SubSolo"},
    {kSubLevel, "Sub Level", kDouble, -15, 10, 0.1, "db", &kSubLevelCurve, nullptr, nullptr},
    {kFillBelow, "Fill Below", kDouble, 40, 160, 1, "Hz", &kExponential, nullptr, nullptr},
    {kOutputTrim, "Output Trim", kDouble, -6, 6, 0.1, "dB", &kLinear, nullptr, nullptr},
    {kOutputHPF, "Output HPF", kDouble, 10, 100, 1, "Hz", &kExponential, nullptr, nullptr},
    {kLFE, "LFE", kEnum, 0, 1, 1, "", &kLinear, "In", "Out"},
    {kHPF, "HPF", kEnum, 0, 1, 1, "", &kLinear, "In", "Out"},
    {kSubPolarity, "Sub Polarity", kEnum, 0, 1, 1, "", &kLinear, "Normal", "Inverted"},
    {kSubStereoMode, "Sub Mode", kEnum, 0, 1, 1, "", &kLinear, "Mono", "Stereo"},
    {kLFETiming, "LFE Timing", kDouble, -50, 50, 0.1, "mS", &kLinear, nullptr, nullptr},
};
static_assert(sizeof(kParamDefs) / sizeof(kParamDefs[0]) == kNumParams, "one row per parameter");

void InitParam(iplug::IParam& param, const ParamDef& def, double defaultValue) {
  if (def.kind == kEnum)
    param.InitEnum(def.name, static_cast<int>(defaultValue), 2, "", 0, "", def.item0, def.item1);
  else
    param.InitDouble(def.name,
                     defaultValue,
                     def.minVal,
                     def.maxVal,
                     def.step,
                     def.label,
                     0,
                     "",
                     *def.shape,
                     iplug::IParam::kUnitCustom,
                     nullptr);
}

// The preset table: values in the parameters' own units, switches as 0 or 1.
struct FactoryPreset {
  const char* name;
  double subLevelDb;
  double fillBelowHz;
  double outputTrimDb;
  double outputHPFHz;
  int lfe;
  int hpf;
  int subSolo;
  int subPolarity;
  int subMode;
  double lfeTimingMs;
};

constexpr FactoryPreset kFactoryPresets[] = {
    {"BrontalEDM", 0, 50, -1, 10, 1, 1, 0, 0, 1, 0},
    {"BigKick", 0, 50, -0.5, 10, 1, 1, 0, 0, 0, 0},
    {"LongKick", 0, 50, -0.5, 10, 1, 1, 0, 0, 0, 50},
    {"WoofKick", 0, 45, -0.5, 10, 1, 1, 0, 1, 0, -50},
    {"FatSnare", 2, 130, -1, 40, 1, 1, 0, 0, 0, 20},
    {"FemaleVoxDbl", -8, 160, 0, 90, 1, 1, 0, 0, 1, -10},
    {"MaleVoxDbl", -6, 160, 0, 45, 1, 1, 0, 0, 1, 15},
    {"LFEfromMix", 0, 45, 0, 10, 1, 1, 1, 0, 0, 0},
    {"ThkDistGtr", 0, 100, 0, 20, 1, 1, 0, 0, 1, -10},
    {"ThkBassGtr", 3, 60, -1.5, 10, 1, 1, 0, 0, 0, 0},
};

float DbToGain(float db) { return std::pow(10.f, db / 20.f); }

// Flush-to-zero and denormals-are-zero for one block. Restores the register
// as it found it, so a host's own settings survive the call.
class ScopedDenormalGuard {
public:
  ScopedDenormalGuard() noexcept {
#if UMBERGROVE_HAS_MXCSR
    mSaved = _mm_getcsr();
    _mm_setcsr(_mm_getcsr() | 0x8000u);
    _mm_setcsr(_mm_getcsr() | 0x0040u);
#endif
  }
  ~ScopedDenormalGuard() {
#if UMBERGROVE_HAS_MXCSR
    _mm_setcsr(mSaved);
#endif
  }
  ScopedDenormalGuard(const ScopedDenormalGuard&) = delete;
  ScopedDenormalGuard& operator=(const ScopedDenormalGuard&) = delete;

private:
  unsigned int mSaved = 0;
};
} // namespace

iplug::Config Umbergrove::MakeConfig() {
  iplug::Config config{};
  config.paramCount = kNumParams;
  config.presetCount = kNumPresets;
  config.channelIOStr = "1-1 2-2";
  config.pluginName = kPlugName;
  config.productName = kPlugName;
  config.makerName = kPlugMaker;
  config.versionHex = kPlugVersionHex;
  config.pluginCode = kPlugCode;
  config.makerCode = kPlugMakerCode;
  config.initialLatency = 0;
  config.receivesMidi = false;
  config.sendsMidi = false;
  config.supportsMPE = false;
  config.stateInChunks = false;
  config.pluginType = 0;
  config.hasEditor = true;
  config.editorWidth = 400;
  config.editorHeight = 450;
  config.minEditorWidth = 200;
  config.maxEditorWidth = 800;
  config.minEditorHeight = 225;
  config.maxEditorHeight = 900;
  config.hostResizesEditor = false;
#if defined(AAX_API)
  config.bundleID = "";
#else
  config.bundleID = "com.Brackfern.vst3.Umbergrove";
#endif
  return config;
}

Umbergrove::Umbergrove(const iplug::InstanceInfo& info) : iplug::Plugin(info, MakeConfig()) {
  mBypass = false;
  mSubSolo = false;
  mHPFOn = true;
  mLFEOn = true;
  mSubStereo = false;
  mSubInverted = false;
  mStretchChannels = 1;
  mSampleRateF = 44100.f;
  mTrimDB = 0.f;
  mSubLevelDB = 0.f;
  mFillBelowHz = 60.f;
  mOutputHPFHz = 20.f;
  mLFETimingMs = 0.f;
  mStereoInput = true;

  mStretchPos = 0;
  mStretchBlock = 3072;
  mLFEDelayTarget = 0;
  mLFEWritePos = 0;
  mLFEDelayCurrent = 0;
  mSpectrumWritePos = 0;

  SetChannelLabel(iplug::kInput, 0, "Input-L", false);
  SetChannelLabel(iplug::kInput, 1, "Input-R", false);
  SetChannelLabel(iplug::kOutput, 0, "Output-L", false);
  SetChannelLabel(iplug::kOutput, 1, "Output-R", false);

  const auto initialValue = [this](int paramIdx) -> double {
    switch (paramIdx) {
    case kBypass:
      return mBypass ? 1 : 0;
    case kSubLevel:
      return mSubLevelDB.load();
    case kFillBelow:
      return mFillBelowHz.load();
    case kOutputTrim:
      return mTrimDB.load();
    case kOutputHPF:
      return mOutputHPFHz.load();
    case kLFE:
      return mLFEOn ? 1 : 0;
    case kHPF:
      return mHPFOn ? 1 : 0;
    case kSubSolo:
      return mSubSolo ? 1 : 0;
    case kSubPolarity:
      return mSubInverted ? 1 : 0;
    case kSubStereoMode:
      return mSubStereo ? 1 : 0;
    case kLFETiming:
      return mLFETimingMs.load();
    default:
      return 0;
    }
  };
  for (const ParamDef& def : kParamDefs)
    InitParam(*GetParam(def.paramIdx), def, initialValue(def.paramIdx));

#if UMBERGROVE_EDITOR
  mMakeGraphicsFunc = EditorGraphicsFactory{this};
  mLayoutFunc = [this](iplug::igraphics::IGraphics* pGraphics) { EditorLayout(pGraphics, mUIReady); };
#endif

  mDryDelay = new FIRDelayComp2;
  mDryHPF = new HighpassFilter2;
  mSubHPF = new HighpassFilter2;
  mSubLPF1 = new LowpassFilter2;
  mSubLPF2 = new LowpassFilter2;

  MakeDefaultPreset("Default", 1);
  for (const FactoryPreset& p : kFactoryPresets) {
    MakePresetFromNamedParams(p.name,
                              10,
                              kSubLevel,
                              p.subLevelDb,
                              kFillBelow,
                              p.fillBelowHz,
                              kOutputTrim,
                              p.outputTrimDb,
                              kOutputHPF,
                              p.outputHPFHz,
                              kLFE,
                              p.lfe,
                              kHPF,
                              p.hpf,
                              kSubSolo,
                              p.subSolo,
                              kSubPolarity,
                              p.subPolarity,
                              kSubStereoMode,
                              p.subMode,
                              kLFETiming,
                              p.lfeTimingMs);
  }
}

// Constructions never interleave: one recursive lock for the whole module.
iplug::Plugin* iplug::MakePlug(const InstanceInfo& info) {
  static WDL_Mutex sMutex;
  WDL_MutexLock lock(&sMutex);
  return new Umbergrove(info);
}

Umbergrove::~Umbergrove() {
  delete mDryDelay;
  delete mDryHPF;
  delete mSubHPF;
  delete mSubLPF1;
  delete mSubLPF2;
}

void Umbergrove::GetBusName(iplug::ERoute direction, int busIdx, int nBuses, WDL_String& str) const {}

void Umbergrove::OnReset() {
  Calc();
  mSpectrumFeedAll = true;
}

void Umbergrove::OnActivate(bool active) {
  if (active) {
    Calc();
    mSpectrumFeedAll = true;
  }
}

int Umbergrove::LFEDelayLenFor(float rate) {
  const float h = rate * 0.05f;
  return static_cast<int>(static_cast<float>(static_cast<int>(h)) * 2.f + 1.f);
}

int Umbergrove::LFEDelayTargetFor(float timingMs, float rate) {
  const float a = timingMs + 50.f;
  const float b = a / 1000.f;
  const float c = b * rate;
  // The ring serves delays up to its length - 1; at rates like 22050 Hz the
  // top of the range would reach the length itself.
  const int maxDelay = LFEDelayLenFor(rate) - 1;
  if (!(c > 0.f))
    return 0;
  if (!(c < static_cast<float>(maxDelay)))
    return maxDelay;
  return static_cast<int>(c);
}

void Umbergrove::OnParamChange(int paramIdx) noexcept {
  if (paramIdx < 0 || paramIdx >= kNumParams)
    return;
  const double v = GetParam(paramIdx)->Value();
  // The framework never stores a value that is not finite; the engine still
  // keeps its previous settings should one arrive.
  const bool finite = std::isfinite(v);

  switch (paramIdx) {
  case kBypass:
    mBypass.store(v != 0.0, std::memory_order_relaxed);
    break;
  case kSubLevel:
    if (finite) {
      const float db = static_cast<float>(v);
      mSubLevelDB.store(db, std::memory_order_relaxed);
      mSubGain.store(DbToGain(db), std::memory_order_relaxed);
    }
    break;
  case kFillBelow:
    if (finite) {
      mFillBelowHz.store(static_cast<float>(v), std::memory_order_relaxed);
      mLowpassTuneRequests.fetch_add(1, std::memory_order_release);
    }
    break;
  case kOutputTrim:
    if (finite) {
      const float db = static_cast<float>(v);
      mTrimDB.store(db, std::memory_order_relaxed);
      mTrimGain.store(DbToGain(db), std::memory_order_relaxed);
    }
    break;
  case kOutputHPF:
    if (finite) {
      mOutputHPFHz.store(static_cast<float>(v), std::memory_order_relaxed);
      mHighpassTuneRequests.fetch_add(1, std::memory_order_release);
    }
    break;
  case kLFE:
    mLFEOn.store(v != 0.0, std::memory_order_relaxed);
    break;
  case kHPF:
    mHPFOn.store(v != 0.0, std::memory_order_relaxed);
    break;
  case kSubSolo:
    mSubSolo.store(v != 0.0, std::memory_order_relaxed);
    break;
  case kSubPolarity:
    mSubInverted.store(v != 0.0, std::memory_order_relaxed);
    break;
  case kSubStereoMode:
    mSubStereo.store(v != 0.0 && mStereoInput.load(std::memory_order_relaxed), std::memory_order_relaxed);
    break;
  case kLFETiming:
    if (finite) {
      const float ms = static_cast<float>(v);
      mLFETimingMs.store(ms, std::memory_order_relaxed);
      mLFEDelayTarget.store(LFEDelayTargetFor(ms, mSampleRateF.load(std::memory_order_relaxed)),
                            std::memory_order_relaxed);
    }
    break;
  default:
    break;
  }
}

void Umbergrove::OnParamChangeUI(int paramIdx, iplug::EParamSource source) {
  // The pitch shifter follows Sub Mode: the audio thread sets it up again
  // at the start of its next block, never inside one.
  if (paramIdx == kSubStereoMode)
    mStretchSetUpRequests.fetch_add(1, std::memory_order_release);

#if UMBERGROVE_EDITOR
  iplug::igraphics::IGraphics* ui = GetUI();
  if (!ui || !mUIReady)
    return;
  // The stereo sub needs a second input; the connection can change with any block.
  ui->DisableControl(kSubStereoMode, !mStereoInput.load(std::memory_order_relaxed));
  if (paramIdx == kHPF) {
    ui->DisableControl(kOutputHPF, !mHPFOn.load(std::memory_order_relaxed));
  } else if (paramIdx == kFillBelow) {
    if (auto* spectrum =
            dynamic_cast<iplug::igraphics::IVSpectrumControl*>(ui->GetControlWithTag(kSpectrumControlTag))) {
      const float hz = mFillBelowHz.load(std::memory_order_relaxed);
      spectrum->SetFillBelowPos((std::log2(hz) - spectrum->GetLog2MinFreq()) / 6.f);
    }
  }
#endif
}

void Umbergrove::OnIdle() {
#if UMBERGROVE_EDITOR
  iplug::igraphics::IGraphics* ui = GetUI();
  if (!ui)
    return;
  auto* spectrum =
      dynamic_cast<iplug::igraphics::IVSpectrumControl*>(ui->GetControlWithTag(kSpectrumControlTag));
  // Cleared as it is read: a block that ends during the copy is shown at the
  // next tick rather than lost.
  if (!spectrum || !mSpectrumFresh.exchange(false, std::memory_order_acq_rel))
    return;
  std::vector<float> sub, out;
  int size = 0, writePos = 0;
  if (!mSpectrumHandOver.Copy(sub, out, size, writePos))
    return;
  spectrum->UpdateDisplay(std::move(sub),
                          std::move(out),
                          writePos,
                          mSampleRateF.load(std::memory_order_relaxed),
                          size,
                          mLFEOn.load(std::memory_order_relaxed),
                          mLastBlockFrames.load(std::memory_order_relaxed),
                          mSubSolo.load(std::memory_order_relaxed));
#endif
}

void Umbergrove::SetUpStretch() {
  const float rate = mSampleRateF.load(std::memory_order_relaxed);
  mStretch.reset();
  mStretch.configure(mStretchChannels, mStretchBlock, mStretchBlock / 4);
  mStretch.setTransposeFactor(0.5f, 2000.f / rate);
}

void Umbergrove::TuneLowpasses() {
  const float rate = mSampleRateF.load(std::memory_order_relaxed);
  const float hz = mFillBelowHz.load(std::memory_order_relaxed);
  mSubLPF1->SetFilter(rate, kLowpassQ1, hz);
  mSubLPF2->SetFilter(rate, kLowpassQ2, hz);
}

void Umbergrove::TuneHighpasses() {
  const float rate = mSampleRateF.load(std::memory_order_relaxed);
  const float hz = mOutputHPFHz.load(std::memory_order_relaxed);
  mSubHPF->SetFilter(rate, kHighpassQ, hz);
  mDryHPF->SetFilter(rate, kHighpassQ, hz);
}

void Umbergrove::Calc() {
  double hostRate = GetSampleRate();
  // Hosts always give a positive rate; anything else keeps the provisional one.
  if (!(hostRate > 0.0) || !std::isfinite(hostRate))
    hostRate = 44100.0;
  const float rate = static_cast<float>(hostRate);
  mSampleRateF.store(rate, std::memory_order_relaxed);

  mSpectrumSize = rate > 96000.f ? 16384 : rate > 48000.f ? 8192 : 4096;
  mSpectrumSub.assign(static_cast<size_t>(mSpectrumSize), 0.f);
  mSpectrumOut.assign(static_cast<size_t>(mSpectrumSize), 0.f);

  mStretchBlock = rate > 96000.f ? 12288 : rate > 48000.f ? 6144 : 3072;
  mStretchSetUpSeen = mStretchSetUpRequests.load(std::memory_order_acquire);
  mStretchChannels =
      (mSubStereo.load(std::memory_order_relaxed) && mStereoInput.load(std::memory_order_relaxed)) ? 2 : 1;
  SetUpStretch();

  mStretchIn.resize(2);
  mStretchOut.resize(2);
  for (int c = 0; c < 2; ++c) {
    mStretchIn[static_cast<size_t>(c)].assign(static_cast<size_t>(mStretchBlock), 0.f);
    mStretchOut[static_cast<size_t>(c)].assign(static_cast<size_t>(mStretchBlock), 0.f);
  }

  mLFEWritePos = 0;

  const float h = rate * 0.05f;
  mLFEDelayLen = LFEDelayLenFor(rate);
  mLFEDelayBuf.resize(2);
  for (auto& channel : mLFEDelayBuf)
    channel.assign(static_cast<size_t>(mLFEDelayLen), 0.f);

  const int latency = 2 * mStretchBlock + static_cast<int>(h);
  if (latency != GetLatency())
    SetLatency(latency);

  mDryDelay->SetUpDelay(latency);
  mDryDelay->ClearAudioBuffers();
  // The longest a sample stays inside: the dry delay or, on the sub path, two
  // shifter blocks and the whole LFE ring; the filters' tails then decay.
  mGuardSpan = std::max(latency, 2 * mStretchBlock + mLFEDelayLen) + mStretchBlock;
  mGuardSamples = 0;

  mSpectrumWritePos.store(0, std::memory_order_relaxed);
  mLFEWritePos = 0;
  const int target = LFEDelayTargetFor(mLFETimingMs.load(std::memory_order_relaxed), rate);
  mLFEDelayTarget.store(target, std::memory_order_relaxed);
  mLFEDelayCurrent = target;

  mLowpassTuneSeen = mLowpassTuneRequests.load(std::memory_order_acquire);
  mHighpassTuneSeen = mHighpassTuneRequests.load(std::memory_order_acquire);
  TuneLowpasses();
  TuneHighpasses();
  // Every filter starts from silence too, like the delay lines and rings: a
  // new rate or a reactivation never releases energy from before, and an
  // engine that broke starts cleanly.
  mSubLPF1->ClearHistory();
  mSubLPF2->ClearHistory();
  mSubHPF->ClearHistory();
  mDryHPF->ClearHistory();
}

void Umbergrove::ApplyPendingChanges() noexcept {
  const uint32_t lowpass = mLowpassTuneRequests.load(std::memory_order_acquire);
  if (lowpass != mLowpassTuneSeen) {
    mLowpassTuneSeen = lowpass;
    TuneLowpasses();
  }
  const uint32_t highpass = mHighpassTuneRequests.load(std::memory_order_acquire);
  if (highpass != mHighpassTuneSeen) {
    mHighpassTuneSeen = highpass;
    TuneHighpasses();
  }

  // The stereo sub path needs two shifter channels. Besides the requests of
  // the Sub Mode step, the count is re-derived here for Sub Mode automation
  // and connection changes that reach the engine with the audio. Only the
  // channel count changes, which the shifter handles without allocating.
  const int wanted =
      (mSubStereo.load(std::memory_order_relaxed) && mStereoInput.load(std::memory_order_relaxed)) ? 2 : 1;
  const uint32_t setUps = mStretchSetUpRequests.load(std::memory_order_acquire);
  if (setUps != mStretchSetUpSeen || wanted != mStretchChannels) {
    // A second channel has no output of its own until the shifter's next
    // block; until then it goes on with the first channel's, which is what
    // both sides were playing.
    if (wanted == 2 && mStretchChannels != 2)
      std::copy(mStretchOut[0].begin(), mStretchOut[0].end(), mStretchOut[1].begin());
    mStretchSetUpSeen = setUps;
    mStretchChannels = wanted;
    SetUpStretch();
  }
}

// A host sample as the engine takes it: one that is not a number or
// infinite is silence; a finite one beyond float's range is held at its edge.
template <bool kGuarded> inline float Umbergrove::ReadInput(double x) noexcept {
  const float f = static_cast<float>(x);
  if (!kGuarded || IsFiniteSample(f)) [[likely]]
    return f;
  if (!std::isfinite(x))
    return 0.f;
  return x > 0.0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
}

namespace {
// One filter step; kWide false when no filter of the block runs wide.
template <bool kWide, class Filter>
inline void FilterStep(Filter& filter, float inL, float inR, float& outL, float& outR) noexcept {
  if constexpr (kWide)
    filter.Process2(inL, inR, outL, outR);
  else
    filter.Process2Single(inL, inR, outL, outR);
}
} // namespace

template <class Filter> void Umbergrove::RecoverFilter(Filter& filter) noexcept {
  if (!filter.HistoryIsFinite())
    filter.ClearHistory();
}

// The pitch shifter: run it when its block is full, then exchange this
// sample with it. The sub read here lags its input by one block.
inline void Umbergrove::ExchangeWithStretch(const BlockBuffers& b, float inL, float inR, bool stereoInput,
                                            float& subL, float& subR) noexcept {
  if (mStretchPos >= mStretchBlock) {
    mStretchPos = 0;
    mStretch.process(mStretchIn, mStretchBlock, mStretchOut, mStretchBlock);
  }
  const int p = mStretchPos;
  float* stretchInL = b.stretchInL;
  float* stretchInR = b.stretchInR;
  const float* stretchOutL = b.stretchOutL;
  const float* stretchOutR = b.stretchOutR;
  if (stereoInput) {
    // The stereo sub reads the shifter's second channel, which runs only when
    // the block started with two: Sub Mode set during the block waits for the
    // next one, or the block would replay that channel's last stereo output.
    if (mStretchChannels == 2) {
      stretchInL[p] = inL;
      stretchInR[p] = inR;
      subL = stretchOutL[p];
      subR = stretchOutR[p];
    } else {
      const float m = (inL + inR) * 0.5f;
      stretchInL[p] = m;
      stretchInR[p] = m;
      subL = subR = stretchOutL[p];
    }
  } else {
    stretchInL[p] = inL;
    subL = subR = stretchOutL[p];
  }
  mStretchPos = p + 1;
}

// Fill Below, polarity, level. A sub that is no longer finite
// (overflow of a huge input) enters the LFE ring as silence, and a low-pass
// whose history broke starts again from silence.
template <bool kGuarded, bool kWide> inline void Umbergrove::ShapeSub(float& subL, float& subR) noexcept {
  FilterStep<kWide>(*mSubLPF1, subL, subR, subL, subR);
  FilterStep<kWide>(*mSubLPF2, subL, subR, subL, subR);
  if (!mSubInverted.load(std::memory_order_relaxed)) {
    subL = -subL;
    subR = -subR;
  }
  const float subGain = mSubGain.load(std::memory_order_relaxed);
  subL = subL * subGain;
  subR = subR * subGain;
  if (kGuarded && !AllFinite(subL, subR)) [[unlikely]] {
    RecoverFilter(*mSubLPF1);
    RecoverFilter(*mSubLPF2);
    subL = IsFiniteSample(subL) ? subL : 0.f;
    subR = IsFiniteSample(subR) ? subR : 0.f;
  }
}

// The LFE Timing ring. Returns the delay used for sample i.
inline int Umbergrove::DelaySub(const BlockBuffers& b, int i, float step, int current, float& subL,
                                float& subR) noexcept {
  const int delay = static_cast<int>(static_cast<float>(i) * step) + current;
  mLFEWritePos = (mLFEWritePos + 1) % mLFEDelayLen;
  int r = mLFEWritePos - delay;
  if (r < 0)
    r += mLFEDelayLen;
  float* lfeL = b.lfeL;
  float* lfeR = b.lfeR;
  lfeL[mLFEWritePos] = subL;
  lfeR[mLFEWritePos] = subR;
  subL = lfeL[r];
  subR = lfeR[r];
  return delay;
}

// Output high-passes, LFE, solo, trim, bypass into mOutL/R. subL/R leave as
// the sub pair after the high-pass switch, which the sub ring shows.
template <bool kWide>
inline void Umbergrove::MixOutput(float dryL, float dryR, float& subL, float& subR, float trimGain) noexcept {
  mOutL = dryL;
  mOutR = dryR;
  float hdL, hdR, hsL, hsR;
  FilterStep<kWide>(*mDryHPF, dryL, dryR, hdL, hdR);
  FilterStep<kWide>(*mSubHPF, subL, subR, hsL, hsR);
  if (mHPFOn.load(std::memory_order_relaxed)) {
    mOutL = hdL;
    mOutR = hdR;
    subL = hsL;
    subR = hsR;
  }
  if (mLFEOn.load(std::memory_order_relaxed)) {
    mOutL = mOutL + subL;
    mOutR = mOutR + subR;
  }
  if (mSubSolo.load(std::memory_order_relaxed)) {
    mOutL = subL;
    mOutR = subR;
  }
  mOutL = trimGain * mOutL;
  mOutR = trimGain * mOutR;
  if (mBypass.load(std::memory_order_relaxed)) {
    mOutL = dryL;
    mOutR = dryR;
  }
}

namespace {
// What leaves the engine is always finite: NaN becomes silence, an overflow
// is held at float's edge.
inline float Saturate(float x) noexcept {
  if (IsFiniteSample(x))
    return x;
  if (x != x)
    return 0.f;
  return x > 0.f ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
}
} // namespace

// The output pair to the host, the mono pairs to the analysis rings.
template <bool kGuarded>
inline void Umbergrove::WriteOutput(float subL, float subR, float trimGain, int& spectrumPos) noexcept {
  float outL = mOutL, outR = mOutR;
  float sub = ((subL + subR) * 0.5f) * trimGain;
  float out = (outL + outR) * 0.5f;
  if (kGuarded && !AllFinite(outL, outR, sub, out)) [[unlikely]] {
    mOutL = outL = Saturate(outL);
    mOutR = outR = Saturate(outR);
    sub = Saturate(sub);
    out = Saturate(out);
  }
  *mOutPtrL = static_cast<double>(outL);
  *mOutPtrR = static_cast<double>(outR);
  spectrumPos = spectrumPos > 0 ? spectrumPos - 1 : mSpectrumSize - 1;
  mSpectrumSub[static_cast<size_t>(spectrumPos)] = sub;
  mSpectrumOut[static_cast<size_t>(spectrumPos)] = out;
}

// Block end: a filter that overflowed inside the block starts the next one
// from silence. The delay lines and rings only ever hold finite samples, and
// the pitch shifter restarts itself.
void Umbergrove::RecoverNonFiniteState() noexcept {
  RecoverFilter(*mSubLPF1);
  RecoverFilter(*mSubLPF2);
  RecoverFilter(*mDryHPF);
  RecoverFilter(*mSubHPF);
}

// Input up to 1e12 in magnitude cannot overflow any step, the shifter's
// spectra included: float's limit is 26 orders of magnitude above.
constexpr double kPlainInputLimit = 1e12;

namespace {
// Whether every sample lies within +-limit (NaN never does).
bool WithinLimit(const double* x, int n, double limit) noexcept {
  int i = 0;
  bool within = true;
#if UMBERGROVE_HAS_MXCSR
  // Two samples per step: this scan runs on every block.
  const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffll));
  const __m128d lim = _mm_set1_pd(limit);
  __m128d all = _mm_castsi128_pd(_mm_set1_epi64x(-1)), all2 = all;
  for (; i + 4 <= n; i += 4) {
    all = _mm_and_pd(all, _mm_cmple_pd(_mm_and_pd(_mm_loadu_pd(x + i), absMask), lim));
    all2 = _mm_and_pd(all2, _mm_cmple_pd(_mm_and_pd(_mm_loadu_pd(x + i + 2), absMask), lim));
  }
  within = _mm_movemask_pd(_mm_and_pd(all, all2)) == 3;
#endif
  for (; i < n; ++i)
    within = within && std::fabs(x[i]) <= limit;
  return within;
}
} // namespace

// Whether this block needs the guarded steps: its input holds a sample that
// is not finite or beyond the plain range, or such a sample is still inside
// the engine.
bool Umbergrove::NeedsGuard(int nFrames) noexcept {
  if (!WithinLimit(mInPtrL, nFrames, kPlainInputLimit) || !WithinLimit(mInPtrR, nFrames, kPlainInputLimit))
    mGuardSamples = mGuardSpan + nFrames;
  const bool guarded = mGuardSamples > 0;
  mGuardSamples = std::max(0, mGuardSamples - nFrames);
  return guarded;
}

// The per-sample loop. Returns the LFE delay of the last sample.
template <bool kGuarded, bool kWide>
int Umbergrove::RunSamples(int nFrames, bool stereoInput, float step, int current,
                           int& spectrumPos) noexcept {
  // The buffers stay where they are for the whole block.
  const BlockBuffers buffers{mStretchIn[0].data(),
                             mStretchIn[1].data(),
                             mStretchOut[0].data(),
                             mStretchOut[1].data(),
                             mLFEDelayBuf[0].data(),
                             mLFEDelayBuf[1].data()};
  // A local copy, so the compiler keeps it in a register.
  int pos = spectrumPos;
  int delay = current;
  for (int i = 1; i <= nFrames; ++i) {
    const float inL = ReadInput<kGuarded>(*mInPtrL);
    const float inR = ReadInput<kGuarded>(*mInPtrR);
    mInL = inL;
    mInR = inR;

    float dryL, dryR;
    mDryDelay->Process2(inL, inR, dryL, dryR);

    float subL, subR;
    ExchangeWithStretch(buffers, inL, inR, stereoInput, subL, subR);
    ShapeSub<kGuarded, kWide>(subL, subR);
    delay = DelaySub(buffers, i, step, current, subL, subR);

    const float trimGain = mTrimGain.load(std::memory_order_relaxed);
    MixOutput<kWide>(dryL, dryR, subL, subR, trimGain);
    WriteOutput<kGuarded>(subL, subR, trimGain, pos);

    ++mInPtrL;
    ++mInPtrR;
    ++mOutPtrL;
    ++mOutPtrR;
  }
  spectrumPos = pos;
  return delay;
}

void Umbergrove::ProcessBlock(double** inputs, double** outputs, int nFrames) noexcept {
  ScopedDenormalGuard denormalGuard;

  mInPtrL = inputs[0];
  mInPtrR = inputs[1];
  mOutPtrL = outputs[0];
  mOutPtrR = outputs[1];
  const bool stereoInput = IsChannelConnected(iplug::kInput, 1);
  mStereoInput.store(stereoInput, std::memory_order_relaxed);
  mLastBlockFrames.store(nFrames, std::memory_order_relaxed);

  if (nFrames < 1) {
    mSpectrumFresh.store(!mBypass.load(std::memory_order_relaxed), std::memory_order_release);
    return;
  }

  // Never prepared (no Calc yet): nothing is sized, so the block is silence.
  if (mLFEDelayLen < 1) {
    std::fill(outputs[0], outputs[0] + nFrames, 0.0);
    std::fill(outputs[1], outputs[1] + nFrames, 0.0);
    return;
  }

  ApplyPendingChanges();

  // The target is taken once per block; held inside the ring whatever arrives.
  const int target = std::clamp(mLFEDelayTarget.load(std::memory_order_relaxed), 0, mLFEDelayLen - 1);
  const int current = mLFEDelayCurrent;
  const float step = static_cast<float>(target - current) / static_cast<float>(nFrames);
  int spectrumPos = mSpectrumWritePos.load(std::memory_order_relaxed);
  // The filters' precision only changes between blocks.
  const bool wide = mSubLPF1->IsWide() || mSubLPF2->IsWide() || mDryHPF->IsWide() || mSubHPF->IsWide();
  int delay;
  if (NeedsGuard(nFrames)) [[unlikely]] {
    delay = RunSamples<true, true>(nFrames, stereoInput, step, current, spectrumPos);
    RecoverNonFiniteState();
  } else if (wide) {
    delay = RunSamples<false, true>(nFrames, stereoInput, step, current, spectrumPos);
  } else {
    delay = RunSamples<false, false>(nFrames, stereoInput, step, current, spectrumPos);
  }

  // Editor hand-over: the entries this block wrote, or the whole ring after
  // a preparation. Never waits, allocates nothing.
  mSpectrumHandOver.Publish(mSpectrumSub.data(),
                            mSpectrumOut.data(),
                            mSpectrumSize,
                            spectrumPos,
                            mSpectrumFeedAll ? mSpectrumSize : nFrames);
  mSpectrumFeedAll = false;

  mLFEDelayCurrent = delay;
  mSpectrumWritePos.store(spectrumPos, std::memory_order_relaxed);
  mSpectrumFresh.store(!mBypass.load(std::memory_order_relaxed), std::memory_order_release);
}
