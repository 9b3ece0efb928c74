#pragma once
// A format-less plug-in base that a test or an in-process host drives
// directly, the way a format wrapper would.
//
// Threads: Initialize, Prepare, RestorePreset, SaveState and RestoreState run
// on the host's main thread, never while Process runs (Prepare allocates).
// Process and SetParameterFromHost run on the audio thread: they allocate
// nothing and take no lock. SetParameterValue (IPlugAPIBase) is the editor's
// road and runs on the main thread, possibly while Process runs. A host that
// shows the editor opens and closes it with OpenWindow and CloseWindow and
// calls OnTimer every kIdleTimerMs, all on its main thread.

#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"

namespace iplug {
class IPlugDirect : public IPlugAPIBase, public IPlugProcessor {
public:
  IPlugDirect(const InstanceInfo& info, const Config& config);

  // The framework's initialisation pass: OnParamChange and OnParamChangeUI
  // for every parameter.
  void Initialize() { OnParamReset(kReset); }

  // Sample rate, largest block and the connected channels (the first
  // nInputs inputs and nOutputs outputs), then OnReset and OnActivate(true),
  // as a host's set-up and activation do. False, changing nothing, when the
  // channel counts match no channel I/O configuration or the rate or block
  // size is not positive.
  bool Prepare(double sampleRate, int maxBlockSize, int nInputs, int nOutputs);

  // Host automation arriving with the next block (audio thread): stores the
  // normalised value and calls OnParamChange(paramIdx, kHost, 0). False for
  // an unknown index or a value that is not finite.
  bool SetParameterFromHost(int paramIdx, double normalizedValue) noexcept;

  // One block of the connected channels (audio thread).
  void Process(const float* const* inputs, float* const* outputs, int nFrames) noexcept;
  void Process(const double* const* inputs, double* const* outputs, int nFrames) noexcept;

  // The host's project state: exactly the parameter values. RestoreState
  // refuses a chunk of another length or with a value that is not finite,
  // changing nothing.
  bool SaveState(IByteChunk& chunk) const;
  bool RestoreState(const IByteChunk& chunk);
};
} // namespace iplug
