/*
 * Runs a plug-in with no host format in between: the caller prepares it once with a rate, block
 * size and channel counts, then feeds audio through Process, sets parameters and saves or restores
 * state directly.
 */
#include "IPlugDirect.h"

#include <cmath>

namespace iplug {
IPlugDirect::IPlugDirect(const InstanceInfo& info, const Config& config)
    : IPlugAPIBase(config, kAPIDirect), IPlugProcessor(config, kAPIDirect) {}

bool IPlugDirect::Prepare(double sampleRate, int maxBlockSize, int nInputs, int nOutputs) {
  // Written as !(sampleRate > 0.0) so that NaN fails too; the channel counts must match one
  // configured I/O pair exactly.
  if (!(sampleRate > 0.0) || !std::isfinite(sampleRate) || maxBlockSize <= 0 || !LegalIO(nInputs, nOutputs))
    return false;
  SetSampleRate(sampleRate);
  SetBlockSize(maxBlockSize);
  // Rate and block size are set before the channels connect, and OnReset runs before OnActivate.
  ConnectChannels(kInput, nInputs);
  ConnectChannels(kOutput, nOutputs);
  OnReset();
  OnActivate(true);
  return true;
}

bool IPlugDirect::SetParameterFromHost(int paramIdx, double normalizedValue) noexcept {
  IParam* param = GetParam(paramIdx);
  if (!param || !param->SetNormalized(normalizedValue))
    return false;
  OnParamChange(paramIdx, kHost, 0);
  return true;
}

void IPlugDirect::Process(const float* const* inputs, float* const* outputs, int nFrames) noexcept {
  ProcessBuffers(inputs, NInChansConnected(), outputs, NOutChansConnected(), nFrames);
}

void IPlugDirect::Process(const double* const* inputs, double* const* outputs, int nFrames) noexcept {
  ProcessBuffers(inputs, NInChansConnected(), outputs, NOutChansConnected(), nFrames);
}

bool IPlugDirect::SaveState(IByteChunk& chunk) const { return SerializeState(chunk); }

bool IPlugDirect::RestoreState(const IByteChunk& chunk) {
  // Only a chunk of exactly one 8-byte double per parameter is accepted: with 4 parameters, 32
  // bytes.
  if (chunk.Size() != NParams() * 8 || UnserializeState(chunk, 0) < 0)
    return false;
  OnRestoreState();
  return true;
}
} // namespace iplug
