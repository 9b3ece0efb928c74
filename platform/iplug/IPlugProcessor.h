#pragma once
// The plug-in as an audio processor: the processing hooks, the sample rate,
// the latency, the channel I/O and the buffer path from a host's channels to
// ProcessBlock.
//
// Threads:
// - ProcessBlock and ProcessBuffers run on the audio thread, one block at a
//   time. They must not allocate, block or take a lock.
// - OnReset, OnActivate and the set-up setters (SetSampleRate, SetBlockSize)
//   run on the host's set-up thread, never while a block is processed; they
//   may allocate (SetBlockSize sizes the scratch channels).
// - ConnectChannels, SetChannelConnections and the queries are wait-free and
//   may run on any thread; a wrapper calls them before a block or from its
//   set-up calls.
// - GetBusName, SetChannelLabel and GetChannelLabel run on the main thread.

#include <atomic>
#include <string>
#include <vector>

#include "IPlugConstants.h"
#include "IPlugStructs.h"
#include "wdlstring.h"
#include "wdltypedbuf.h"

namespace iplug {
class IPlugProcessor {
public:
  IPlugProcessor(const Config& config, EAPI plugAPI);
  virtual ~IPlugProcessor();
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  // Audio thread. inputs and outputs hold MaxNChannels() channel pointers each,
  // valid for nFrames samples; the default copies inputs to outputs.
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames) noexcept;
  // Set-up thread: the host set the rate or block size, or stopped processing.
  virtual void OnReset() {}
  // Set-up thread: the host (de)activated the plug-in.
  virtual void OnActivate(bool active) {}
  // Main thread: the name of an audio bus; str arrives empty.
  virtual void GetBusName(ERoute direction, int busIdx, int nBuses, WDL_String& str) const {}

  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetLatency() const { return mLatency.load(std::memory_order_relaxed); }
  // Stores the latency. A wrapper overrides this to tell its host, and calls
  // this base version.
  virtual void SetLatency(int latency);

  // Channel I/O from the configuration's channel I/O text.
  int NIOConfigs() const { return static_cast<int>(mIOConfigs.size()); }
  // Whether some configuration has exactly nIn inputs and nOut outputs.
  bool LegalIO(int nIn, int nOut) const;
  int MaxNChannels(ERoute direction) const { return static_cast<int>(mChannels[direction].size()); }
  int NChannelsConnected(ERoute direction) const;
  int NInChansConnected() const { return NChannelsConnected(kInput); }
  int NOutChansConnected() const { return NChannelsConnected(kOutput); }
  // False for an index outside the channel list.
  bool IsChannelConnected(ERoute direction, int chIdx) const;
  // formatStr may hold one %i, replaced by the channel number (from 1 unless
  // zeroBased).
  void SetChannelLabel(ERoute direction, int idx, const char* formatStr, bool zeroBased = false);
  const char* GetChannelLabel(ERoute direction, int idx) const;

  // Parses a channel I/O text such as "1-1 2-2": configurations separated by
  // blanks, inputs and outputs by '-', buses by '.'. Returns the number of
  // configurations, and the largest channel and bus counts of each route.
  static int ParseChannelIOStr(const char* IOStr, std::vector<IOConfig>& channelIOList, int& totalNInChans,
                               int& totalNOutChans, int& totalNInBuses, int& totalNOutBuses);

  // Set-up calls of a wrapper or host.
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  // The largest block the host will send; sizes the scratch channels.
  void SetBlockSize(int blockSize);
  // Marks n channels from idx connected or not (indices outside are ignored).
  void SetChannelConnections(ERoute direction, int idx, int n, bool connected) noexcept;
  // Every wrapper's road to the connections of one direction: the first n
  // channels are connected and the rest are not. With the host's channel
  // pointers, a null pointer among the first n counts as not connected.
  void ConnectChannels(ERoute direction, int n) noexcept;
  template <typename T> void ConnectChannels(ERoute direction, int n, T* const* buffers) noexcept {
    for (int c = 0; c < MaxNChannels(direction); ++c)
      SetChannelConnections(direction, c, 1, c < n && buffers && buffers[c] != nullptr);
  }

  // Audio thread: runs ProcessBlock on a host's channels. The samples pass
  // through the processor's own double channels, so a host may process in
  // place. Channels the host does not supply (beyond nInputs / nOutputs, or
  // null pointers) are scratch channels: an input reads silence, an output is
  // discarded. Blocks longer than GetBlockSize() run as several calls of
  // ProcessBlock; a block of 0 frames is passed on. Before SetBlockSize the
  // outputs are silenced and ProcessBlock is not called.
  void ProcessBuffers(const float* const* inputs, int nInputs, float* const* outputs, int nOutputs,
                      int nFrames) noexcept;
  void ProcessBuffers(const double* const* inputs, int nInputs, double* const* outputs, int nOutputs,
                      int nFrames) noexcept;

private:
  struct IChannelData {
    std::atomic<bool> mConnected{false};
    std::string mLabel;
  };

  template <typename T>
  void ProcessBuffersT(const T* const* inputs, int nInputs, T* const* outputs, int nOutputs,
                       int nFrames) noexcept;

  double mSampleRate = DEFAULT_SAMPLE_RATE;
  int mBlockSize = 0;
  std::atomic<int> mLatency{0};
  std::vector<IOConfig> mIOConfigs;
  std::vector<IChannelData> mChannels[2];
  std::vector<std::vector<double>> mScratch[2];
  std::vector<double*> mScratchPtrs[2];
};

// The format's own type code for a bus of a channel I/O configuration (the
// AAX stem format, for example). Each format build defines it.
unsigned long long GetAPIBusTypeForChannelIOConfig(int configIdx, ERoute dir, int busIdx,
                                                   const IOConfig* config,
                                                   WDL_TypedBuf<unsigned long long>* apiBusTypes = nullptr);
} // namespace iplug
