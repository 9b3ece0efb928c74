/*
 * Runs the audio side of the VST3 wrapper: processing setup, activation, per-block parameter
 * changes and the audio blocks themselves. A host bypass delays the dry input by the plug-in's
 * latency. Up to two channels per direction are processed, taken from the negotiated arrangement
 * (atomics read on the audio thread) and, once audio arrives, from the host's buffers. The bypass
 * delay line is fed with input even while not bypassed, so switching the host bypass keeps timing.
 * SetupProcessing, Activate and StopProcessing each reset that line to the current latency.
 */
#include "IPlugVST3ProcessorBase.h"

#include <algorithm>
#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug {
IPlugVST3ProcessorBase::IPlugVST3ProcessorBase(const Config& config, IPlugAPIBase& plug)
    : IPlugProcessor(config, kAPIVST3), mPlug(plug) {
  // Until the host sets an arrangement, the widest channel configuration is assumed.
  mArrInChannels = MaxNChannels(ERoute::kInput);
  mArrOutChannels = MaxNChannels(ERoute::kOutput);
}

bool IPlugVST3ProcessorBase::CanProcessSampleSize(int32 symbolicSampleSize) const {
  return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64;
}

bool IPlugVST3ProcessorBase::SetupProcessing(const ProcessSetup& setup) {
  if (!CanProcessSampleSize(setup.symbolicSampleSize))
    return false;
  // Written as a negation so a NaN rate also fails.
  if (!(setup.sampleRate >= kMinSampleRate && setup.sampleRate <= kMaxSampleRate))
    return false;
  SetSampleRate(setup.sampleRate);
  // A block size of 0 or less becomes 1; a larger one than kMaxBlockSize is capped.
  SetBlockSize(std::clamp(setup.maxSamplesPerBlock, 1, kMaxBlockSize));
  OnReset();
  PrepareBypassDelay();
  return true;
}

void IPlugVST3ProcessorBase::Activate(bool active) {
  if (active) {
    // A host may activate before any setupProcessing; a default block size is set then.
    if (GetBlockSize() < 1)
      SetBlockSize(DEFAULT_BLOCK_SIZE);
    // Until audio arrives, the arrangement tells which channels are connected.
    ConnectChannels(ERoute::kInput, mArrInChannels.load());
    ConnectChannels(ERoute::kOutput, mArrOutChannels.load());
    OnActivate(true);
    PrepareBypassDelay();
    // The flag is stored last with release order, after the connections and the delay line are set
    // up; on deactivation it is cleared before OnActivate(false).
    mActive.store(true, std::memory_order_release);
  } else {
    mActive.store(false, std::memory_order_release);
    OnActivate(false);
  }
}

void IPlugVST3ProcessorBase::StopProcessing() {
  OnReset();
  PrepareBypassDelay();
}

void IPlugVST3ProcessorBase::SetArrangementChannels(int nIn, int nOut) {
  mArrInChannels = nIn;
  mArrOutChannels = nOut;
}

void IPlugVST3ProcessorBase::PrepareBypassDelay() {
  // Each line holds latency zeros; with latency 0 the lines are empty and FeedBypassDelay passes
  // samples straight through.
  const int latency = std::max(0, GetLatency());
  for (auto& line : mBypassDelay)
    line.assign(static_cast<size_t>(latency), 0.0);
  mBypassPos = 0;
}

void IPlugVST3ProcessorBase::ProcessParameterChanges(IParameterChanges* changes) noexcept {
  if (!changes)
    return;
  const int32 nQueues = changes->getParameterCount();
  for (int32 q = 0; q < nQueues; ++q) {
    IParamValueQueue* queue = changes->getParameterData(q);
    if (!queue)
      continue;
    const int32 nPoints = queue->getPointCount();
    if (nPoints <= 0)
      continue;
    int32 offset = 0;
    ParamValue value = 0.0;
    // Only the last point counts: the value holds for the whole block.
    if (queue->getPoint(nPoints - 1, offset, value) != kResultOk || !std::isfinite(value))
      continue;
    value = std::clamp(value, 0.0, 1.0);
    const ParamID id = queue->getParameterId();
    if (id < static_cast<ParamID>(mPlug.NParams())) {
      const int paramIdx = static_cast<int>(id);
      // The change handler runs only when the value was accepted, and gets the sample offset of
      // the last point.
      if (mPlug.GetParam(paramIdx)->SetNormalized(value))
        mPlug.OnParamChange(paramIdx, kHost, offset);
    } else if (id == kHostBypassParamId) {
      SetHostBypass(value >= 0.5);
    }
    // A preset change is recalled on the main thread only (setParamNormalized).
  }
}

template <typename T>
void IPlugVST3ProcessorBase::FeedBypassDelay(T** in, int nIn, T** out, int nOut, int nFrames,
                                             bool writeOutput) noexcept {
  // Both channel lines share one length and one position: each channel replays the block from
  // mBypassPos, and the position reached is stored for the next block.
  const int length = static_cast<int>(mBypassDelay[0].size());
  int pos = mBypassPos;
  for (int c = 0; c < 2; ++c) {
    // A missing input channel feeds silence into its line.
    const T* src = (c < nIn && in) ? in[c] : nullptr;
    T* dst = (writeOutput && c < nOut && out) ? out[c] : nullptr;
    double* line = mBypassDelay[c].data();
    pos = mBypassPos;
    for (int i = 0; i < nFrames; ++i) {
      // A sample that is not finite is delayed as silence, as the engine takes it.
      double x = src ? static_cast<double>(src[i]) : 0.0;
      if (!std::isfinite(x))
        x = 0.0;
      double y = x;
      if (length > 0) {
        // Ring buffer: the sample written length frames ago is read, then replaced. With latency
        // 3, an input at frame 0 comes out at frame 3.
        y = line[pos];
        line[pos] = x;
        if (++pos == length)
          pos = 0;
      }
      if (dst)
        dst[i] = static_cast<T>(y);
    }
  }
  mBypassPos = pos;
}

template <typename T>
void IPlugVST3ProcessorBase::ProcessAudioT(ProcessData& data, T** in, int nIn, T** out, int nOut) noexcept {
  const int nFrames = data.numSamples;
  // A block without frames (a parameter flush) leaves the connections as the
  // last audio found them.
  if (nFrames > 0) {
    ConnectChannels(ERoute::kInput, nIn, in);
    ConnectChannels(ERoute::kOutput, nOut, out);
  }

  if (GetHostBypass()) {
    FeedBypassDelay(in, nIn, out, nOut, nFrames, true);
    return;
  }
  // The bypass line keeps the input history, so switching the host bypass on
  // continues the audio in time. It is read before a host's in-place buffers
  // are overwritten.
  FeedBypassDelay(in, nIn, out, nOut, nFrames, false);
  ProcessBuffers(in, nIn, out, nOut, nFrames);
}

namespace {
// One bit per written output channel whose block is all zeros, so a host may
// skip work downstream.
template <typename T> uint64 SilentChannels(T* const* out, int nOut, int nFrames) noexcept {
  uint64 flags = 0;
  // Channels past 64 get no bit.
  for (int c = 0; c < nOut && c < 64; ++c) {
    if (!out || !out[c])
      continue;
    bool silent = true;
    // Scanning stops at the first nonzero sample. With two outputs where only channel 1 is all
    // zeros, the flags are 0b10.
    for (int i = 0; i < nFrames && silent; ++i)
      silent = out[c][i] == T(0);
    if (silent)
      flags |= uint64(1) << c;
  }
  return flags;
}
} // namespace

void IPlugVST3ProcessorBase::ProcessAudio(ProcessData& data) noexcept {
  const int nFrames = data.numSamples;
  const bool is64 = data.symbolicSampleSize == kSample64;
  // A negative frame count or an unknown sample size leaves the buffers untouched.
  if (nFrames < 0 || (data.symbolicSampleSize != kSample32 && !is64))
    return;

  AudioBusBuffers* outBus = (data.numOutputs > 0 && data.outputs) ? &data.outputs[0] : nullptr;
  // A bus with no channels or no channel array is treated as absent.
  if (outBus && (outBus->numChannels <= 0 || !outBus->channelBuffers32))
    outBus = nullptr;
  const AudioBusBuffers* inBus = (data.numInputs > 0 && data.inputs) ? &data.inputs[0] : nullptr;
  if (inBus && (inBus->numChannels <= 0 || !inBus->channelBuffers32))
    inBus = nullptr;

  if (!IsActive()) {
    if (!outBus)
      return;
    for (int32 c = 0; c < outBus->numChannels; ++c) {
      if (is64 && outBus->channelBuffers64[c])
        std::fill_n(outBus->channelBuffers64[c], nFrames, 0.0);
      else if (!is64 && outBus->channelBuffers32[c])
        std::fill_n(outBus->channelBuffers32[c], nFrames, 0.0f);
    }
    // Every channel is marked silent: with 2 channels, (1 << 2) - 1 = 3.
    outBus->silenceFlags = outBus->numChannels >= 64 ? ~0ull : (1ull << outBus->numChannels) - 1;
    return;
  }

  // Channels beyond the arrangement or beyond stereo are ignored: a 6-channel bus with a stereo
  // arrangement gives 2.
  const int nIn =
      inBus ? std::min({inBus->numChannels, mArrInChannels.load(std::memory_order_relaxed), 2}) : 0;
  const int nOut =
      outBus ? std::min({outBus->numChannels, mArrOutChannels.load(std::memory_order_relaxed), 2}) : 0;
  // A block without frames or without buffers still reaches the plug-in,
  // unless the host bypasses it.
  if (is64) {
    ProcessAudioT<double>(data,
                          inBus ? inBus->channelBuffers64 : nullptr,
                          nIn,
                          outBus ? outBus->channelBuffers64 : nullptr,
                          nOut);
    // Flags cover only the channels written; other channels on the bus stay unflagged.
    if (outBus)
      outBus->silenceFlags = SilentChannels(outBus->channelBuffers64, nOut, nFrames);
  } else {
    ProcessAudioT<float>(data,
                         inBus ? inBus->channelBuffers32 : nullptr,
                         nIn,
                         outBus ? outBus->channelBuffers32 : nullptr,
                         nOut);
    if (outBus)
      outBus->silenceFlags = SilentChannels(outBus->channelBuffers32, nOut, nFrames);
  }
}
} // namespace iplug
