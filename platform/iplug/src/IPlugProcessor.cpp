/*
 * Channel layout and block processing: the constructor parses the channel I/O string into the
 * allowed configurations and sizes the channel tables to the largest. A caller then sets the block
 * size, which allocates the scratch buffers, and the connections. ProcessBuffers then copies host
 * buffers of any length through fixed-size double scratch buffers into ProcessBlock. Connection
 * flags are atomics read with relaxed order, so a block may run while they change.
 */
#include "IPlugProcessor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace iplug {
namespace {
// "2.1" -> buses of 2 and 1 channels; false for anything but digits and dots.
bool ParseBuses(const std::string& text, ERoute direction, std::vector<IBusInfo>& buses) {
  // Parts are split on dots; the loop runs while start can equal the size, so a trailing dot
  // yields an empty part and fails: "2." is refused. Buses pushed before a failure stay in the
  // vector.
  if (text.empty())
    return false;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t dot = text.find('.', start);
    const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // At most four digits, so stoi cannot overflow.
    if (part.empty() || part.size() > 4 || !std::all_of(part.begin(), part.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c));
        }))
      return false;
    buses.push_back({direction, std::stoi(part)});
    if (dot == std::string::npos)
      break;
    start = dot + 1;
  }
  return true;
}
} // namespace

IPlugProcessor::IPlugProcessor(const Config& config, EAPI plugAPI) : mLatency(config.initialLatency) {
  int totalIn = 0;
  int totalOut = 0;
  int nInBuses = 0;
  int nOutBuses = 0;
  ParseChannelIOStr(config.channelIOStr, mIOConfigs, totalIn, totalOut, nInBuses, nOutBuses);
  // Sized to the largest totals over all configurations, not their sum.
  mChannels[kInput] = std::vector<IChannelData>(static_cast<size_t>(totalIn));
  mChannels[kOutput] = std::vector<IChannelData>(static_cast<size_t>(totalOut));
  // The %i in each label becomes the channel number.
  for (int i = 0; i < totalIn; ++i)
    SetChannelLabel(kInput, i, "In %i");
  for (int i = 0; i < totalOut; ++i)
    SetChannelLabel(kOutput, i, "Out %i");
}

IPlugProcessor::~IPlugProcessor() = default;

// Default pass-through: output c copies input c, and outputs beyond the input count are silenced;
// the counts are table sizes, not connected channels.
void IPlugProcessor::ProcessBlock(double** inputs, double** outputs, int nFrames) noexcept {
  const int nIn = MaxNChannels(kInput);
  for (int c = 0; c < MaxNChannels(kOutput); ++c) {
    if (c < nIn)
      std::copy(inputs[c], inputs[c] + nFrames, outputs[c]);
    else
      std::fill(outputs[c], outputs[c] + nFrames, 0.0);
  }
}

void IPlugProcessor::SetLatency(int latency) { mLatency.store(latency, std::memory_order_relaxed); }

// Needs an exact match of both totals: with "1-1 2-2", 2 in and 2 out is legal, but 1 in and 2 out
// is not.
bool IPlugProcessor::LegalIO(int nIn, int nOut) const {
  return std::any_of(mIOConfigs.begin(), mIOConfigs.end(), [&](const IOConfig& config) {
    return config.GetTotalNChannels(kInput) == nIn && config.GetTotalNChannels(kOutput) == nOut;
  });
}

int IPlugProcessor::NChannelsConnected(ERoute direction) const {
  int n = 0;
  for (const IChannelData& channel : mChannels[direction])
    n += channel.mConnected.load(std::memory_order_relaxed) ? 1 : 0;
  return n;
}

bool IPlugProcessor::IsChannelConnected(ERoute direction, int chIdx) const {
  if (chIdx < 0 || chIdx >= MaxNChannels(direction))
    return false;
  return mChannels[direction][static_cast<size_t>(chIdx)].mConnected.load(std::memory_order_relaxed);
}

void IPlugProcessor::SetChannelLabel(ERoute direction, int idx, const char* formatStr, bool zeroBased) {
  if (idx < 0 || idx >= MaxNChannels(direction) || !formatStr)
    return;
  std::string label(formatStr);
  const size_t at = label.find("%i");
  // Only the first %i is replaced, with idx plus one unless zeroBased.
  if (at != std::string::npos)
    label.replace(at, 2, std::to_string(idx + (zeroBased ? 0 : 1)));
  mChannels[direction][static_cast<size_t>(idx)].mLabel = label;
}

const char* IPlugProcessor::GetChannelLabel(ERoute direction, int idx) const {
  if (idx < 0 || idx >= MaxNChannels(direction))
    return "";
  return mChannels[direction][static_cast<size_t>(idx)].mLabel.c_str();
}

int IPlugProcessor::ParseChannelIOStr(const char* IOStr, std::vector<IOConfig>& channelIOList,
                                      int& totalNInChans, int& totalNOutChans, int& totalNInBuses,
                                      int& totalNOutBuses) {
  channelIOList.clear();
  totalNInChans = totalNOutChans = totalNInBuses = totalNOutBuses = 0;
  if (!IOStr)
    return 0;

  const std::string text(IOStr);
  size_t pos = 0;
  // Tokens are separated by spaces, tabs or line breaks, and each must read in-out. A token
  // without a dash or with a bad side is skipped without error, so the return value counts
  // accepted configurations only.
  while (pos < text.size()) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
      ++pos;
    const size_t end = std::min(text.find_first_of(" \t\r\n", pos), text.size());
    const std::string token = text.substr(pos, end - pos);
    pos = end;
    if (token.empty())
      continue;

    const size_t dash = token.find('-');
    if (dash == std::string::npos)
      continue;
    IOConfig config;
    // An empty side fails, so an instrument with no inputs is written 0-2, not -2.
    if (!ParseBuses(token.substr(0, dash), kInput, config.mBusInfo[kInput]) ||
        !ParseBuses(token.substr(dash + 1), kOutput, config.mBusInfo[kOutput]))
      continue;

    // Totals are maxima: "1-1 2.1-2" gives 3 input channels, 2 output channels, 2 input buses and
    // 1 output bus.
    totalNInChans = std::max(totalNInChans, config.GetTotalNChannels(kInput));
    totalNOutChans = std::max(totalNOutChans, config.GetTotalNChannels(kOutput));
    totalNInBuses = std::max(totalNInBuses, config.NBuses(kInput));
    totalNOutBuses = std::max(totalNOutBuses, config.NBuses(kOutput));
    channelIOList.push_back(std::move(config));
  }
  return static_cast<int>(channelIOList.size());
}

// Allocates one zeroed buffer per channel and caches the pointers, so ProcessBuffers can hand
// ProcessBlock double** arrays without allocating. A negative size is stored as 0.
void IPlugProcessor::SetBlockSize(int blockSize) {
  mBlockSize = std::max(blockSize, 0);
  for (int route = kInput; route <= kOutput; ++route) {
    const size_t nChans = mChannels[route].size();
    mScratch[route].resize(nChans);
    mScratchPtrs[route].resize(nChans);
    for (size_t c = 0; c < nChans; ++c) {
      mScratch[route][c].assign(static_cast<size_t>(mBlockSize), 0.0);
      mScratchPtrs[route][c] = mScratch[route][c].data();
    }
  }
}

void IPlugProcessor::ConnectChannels(ERoute direction, int n) noexcept {
  // One store per channel: a block running meanwhile never sees a channel
  // that stays connected drop out.
  for (int c = 0; c < MaxNChannels(direction); ++c)
    SetChannelConnections(direction, c, 1, c < n);
}

void IPlugProcessor::SetChannelConnections(ERoute direction, int idx, int n, bool connected) noexcept {
  for (int c = std::max(idx, 0); c < idx + n && c < MaxNChannels(direction); ++c)
    mChannels[direction][static_cast<size_t>(c)].mConnected.store(connected, std::memory_order_relaxed);
}

template <typename T>
void IPlugProcessor::ProcessBuffersT(const T* const* inputs, int nInputs, T* const* outputs, int nOutputs,
                                     int nFrames) noexcept {
  // Negative frame counts are ignored; before any block size is set, outputs are only silenced.
  if (nFrames < 0)
    return;
  if (mBlockSize <= 0) {
    for (int c = 0; c < nOutputs; ++c)
      if (outputs && outputs[c])
        std::fill(outputs[c], outputs[c] + nFrames, T(0));
    return;
  }

  const int maxIn = MaxNChannels(kInput);
  const int maxOut = MaxNChannels(kOutput);
  // A block without frames still reaches the plug-in (hosts send them to
  // flush parameter changes).
  if (nFrames == 0) {
    ProcessBlock(mScratchPtrs[kInput].data(), mScratchPtrs[kOutput].data(), 0);
    return;
  }
  // A host buffer longer than the block is cut into pieces: 1000 frames with a block of 512 run as
  // 512 then 488.
  for (int offset = 0; offset < nFrames; offset += mBlockSize) {
    const int n = std::min(mBlockSize, nFrames - offset);
    // Missing or null inputs, and channels beyond nInputs, feed silence.
    for (int c = 0; c < maxIn; ++c) {
      double* dst = mScratchPtrs[kInput][static_cast<size_t>(c)];
      if (inputs && c < nInputs && inputs[c])
        std::copy(inputs[c] + offset, inputs[c] + offset + n, dst);
      else
        std::fill(dst, dst + n, 0.0);
    }
    ProcessBlock(mScratchPtrs[kInput].data(), mScratchPtrs[kOutput].data(), n);
    // Each sample is converted to T; null output pointers are skipped.
    for (int c = 0; c < maxOut && c < nOutputs; ++c) {
      if (!outputs || !outputs[c])
        continue;
      const double* src = mScratchPtrs[kOutput][static_cast<size_t>(c)];
      for (int i = 0; i < n; ++i)
        outputs[c][offset + i] = static_cast<T>(src[i]);
    }
  }
}

// Float and double callers share one template, and both go through the double scratch buffers.
void IPlugProcessor::ProcessBuffers(const float* const* inputs, int nInputs, float* const* outputs,
                                    int nOutputs, int nFrames) noexcept {
  ProcessBuffersT(inputs, nInputs, outputs, nOutputs, nFrames);
}

void IPlugProcessor::ProcessBuffers(const double* const* inputs, int nInputs, double* const* outputs,
                                    int nOutputs, int nFrames) noexcept {
  ProcessBuffersT(inputs, nInputs, outputs, nOutputs, nFrames);
}
} // namespace iplug
