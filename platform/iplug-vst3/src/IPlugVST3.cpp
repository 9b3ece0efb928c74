/*
 * Implements the VST3 component and edit controller as one object, joining the processor base
 * (audio, bypass, arrangement) and the controller base (parameter, bypass and preset lists) behind
 * the host-facing interface. Most host calls are forwarded to those bases. This file adds the bus
 * setup done at initialize, the state stream layout, the bus-arrangement negotiation and the
 * restartComponent notices. State is the plug-in's serialized chunk followed by one int32
 * host-bypass word: getState writes it and setState checks it byte for byte. Plug-in parameter
 * indices serve directly as VST3 parameter ids, both in the controller base and in the edit
 * notices at the end.
 */
#include "IPlugVST3.h"

#include <cstring>
#include <vector>

#include "IPlugVST3View.h"
#include "vst3/strings.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug {
namespace {
// Only mono and stereo have an arrangement here; any other count, such as 6, yields an empty
// arrangement.
SpeakerArrangement ArrangementForChannels(int nChans) {
  switch (nChans) {
  case 1:
    return SpeakerArr::kMono;
  case 2:
    return SpeakerArr::kStereo;
  default:
    return SpeakerArr::kEmpty;
  }
}

// The channel count of an arrangement this wrapper can process, else 0.
int ChannelsForArrangement(SpeakerArrangement arr) {
  if (arr == SpeakerArr::kMono)
    return 1;
  if (arr == SpeakerArr::kStereo)
    return 2;
  return 0;
}

// Reads up to size bytes; a stream may hand them out in pieces.
int32 ReadFully(IBStream* stream, uint8* data, int32 size) {
  // Stops at the first failed or empty read, so the count returned is below size when the stream
  // ends early.
  int32 total = 0;
  while (total < size) {
    int32 got = 0;
    if (stream->read(data + total, size - total, &got) != kResultOk || got <= 0)
      break;
    total += got;
  }
  return total;
}
} // namespace

IPlugVST3::IPlugVST3(const InstanceInfo& info, const Config& config)
    : IPlugAPIBase(config, kAPIVST3), IPlugVST3ProcessorBase(config, *this),
      IPlugVST3ControllerBase(*this, *this) {}

IPlugVST3::~IPlugVST3() = default;

// The two extra interfaces are answered here, each with its own added reference; anything else
// goes to the base.
tresult IPlugVST3::queryInterface(const TUID queried, void** obj) {
  if (!obj)
    return kInvalidArgument;
  if (queried && iidEqual(queried, IMidiMapping::iid)) {
    *obj = static_cast<IMidiMapping*>(this);
    addRef();
    return kResultOk;
  }
  if (queried && iidEqual(queried, ChannelContext::IInfoListener::iid)) {
    *obj = static_cast<ChannelContext::IInfoListener*>(this);
    addRef();
    return kResultOk;
  }
  return SingleComponentEffect::queryInterface(queried, obj);
}

void IPlugVST3::CreateBuses() {
  // Buses are named by the plug-in; one main bus per direction, sized for the
  // widest channel I/O configuration.
  const int nIn = MaxNChannels(ERoute::kInput);
  const int nOut = MaxNChannels(ERoute::kOutput);
  if (nIn > 0) {
    WDL_String name;
    GetBusName(ERoute::kInput, 0, 1, name);
    String128 name16;
    utf8ToUtf16(name16, name.Get(), 128);
    addAudioInput(name16, ArrangementForChannels(nIn));
  }
  if (nOut > 0) {
    WDL_String name;
    GetBusName(ERoute::kOutput, 0, 1, name);
    String128 name16;
    utf8ToUtf16(name16, name.Get(), 128);
    addAudioOutput(name16, ArrangementForChannels(nOut));
  }
  // Records the counts the processor connects until the host negotiates an arrangement in
  // setBusArrangements.
  SetArrangementChannels(nIn, nOut);
}

tresult IPlugVST3::initialize(FUnknown* context) {
  const tresult result = SingleComponentEffect::initialize(context);
  if (result != kResultOk)
    return result;
  // Buses are built only when none exist, so a second initialize does not add a second pair.
  if (mAudioInputs.empty() && mAudioOutputs.empty())
    CreateBuses();
  OnParamReset(kReset);
  return kResultOk;
}

tresult IPlugVST3::setActive(TBool state) {
  Activate(state != 0);
  return kResultOk;
}

tresult IPlugVST3::getState(IBStream* state) {
  if (!state)
    return kInvalidArgument;
  IByteChunk chunk;
  if (!SerializeState(chunk))
    return kResultFalse;
  // The bypass word follows the parameter bytes; setState reads it at exactly that offset.
  chunk.PutInt32(GetHostBypass() ? 1 : 0);
  int32 written = 0;
  // A partial write counts as failure.
  if (state->write(chunk.GetData(), chunk.Size(), &written) != kResultOk || written != chunk.Size())
    return kResultFalse;
  return kResultOk;
}

tresult IPlugVST3::setState(IBStream* state) {
  if (!state)
    return kInvalidArgument;
  // Serializing now gives the only length the stream may have. With a 100-byte chunk, expected is
  // 104 and up to 105 bytes are read, so streams of 103 or 105 bytes are both refused.
  IByteChunk current;
  if (!SerializeState(current))
    return kResultFalse;
  const int32 paramsSize = current.Size();
  const int32 expected = paramsSize + 4;

  // One byte more than expected tells a long state from an exact one.
  std::vector<uint8> bytes(static_cast<size_t>(expected) + 1);
  if (ReadFully(state, bytes.data(), expected + 1) != expected)
    return kResultFalse;

  IByteChunk chunk;
  chunk.PutBytes(bytes.data(), expected);
  int32_t bypass = 0;
  // The word must be 0 or 1; any other value refuses the state before anything is restored.
  if (chunk.GetInt32(&bypass, paramsSize) < 0 || (bypass != 0 && bypass != 1))
    return kResultFalse;
  // Parameters are read from offset 0, and the result must equal paramsSize, where the bypass word
  // begins.
  if (UnserializeState(chunk, 0) != paramsSize)
    return kResultFalse;
  SetHostBypass(bypass != 0);
  OnRestoreState();
  return kResultOk;
}

tresult IPlugVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                      int32 numOuts) {
  // Arrangements change only while inactive and only for the buses already created; just the first
  // bus of each direction is looked at.
  if (IsActive())
    return kResultFalse;
  if (numIns != static_cast<int32>(mAudioInputs.size()) ||
      numOuts != static_cast<int32>(mAudioOutputs.size()))
    return kResultFalse;
  if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
    return kInvalidArgument;
  const int nIn = numIns > 0 ? ChannelsForArrangement(inputs[0]) : 0;
  const int nOut = numOuts > 0 ? ChannelsForArrangement(outputs[0]) : 0;
  // Each given bus must be mono or stereo and the pair a legal I/O configuration: mono in and
  // stereo out give nIn 1 and nOut 2, accepted only if LegalIO(1, 2) holds.
  if ((numIns > 0 && nIn == 0) || (numOuts > 0 && nOut == 0) || !LegalIO(nIn, nOut))
    return kResultFalse;
  if (numIns > 0)
    mAudioInputs[0].arrangement = inputs[0];
  if (numOuts > 0)
    mAudioOutputs[0].arrangement = outputs[0];
  SetArrangementChannels(nIn, nOut);
  return kResultTrue;
}

tresult IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize) {
  return CanProcessSampleSize(symbolicSampleSize) ? kResultTrue : kResultFalse;
}

// A negative latency is reported as 0.
uint32 IPlugVST3::getLatencySamples() { return static_cast<uint32>(std::max(0, GetLatency())); }

tresult IPlugVST3::setupProcessing(ProcessSetup& setup) {
  if (!SetupProcessing(setup))
    return kResultFalse;
  // The setup is kept only once the processor has accepted it.
  mProcessSetup = setup;
  return kResultOk;
}

tresult IPlugVST3::setProcessing(TBool state) {
  // Only the stop is acted on: it resets the plug-in and empties the bypass delay.
  if (!state)
    StopProcessing();
  return kResultOk;
}

tresult IPlugVST3::process(ProcessData& data) {
  // Parameter changes are applied before the audio, so the block is rendered with them.
  ProcessParameterChanges(data.inputParameterChanges);
  ProcessAudio(data);
  return kResultOk;
}

// Plug-in parameters plus the bypass parameter and, with presets, the preset parameter.
int32 IPlugVST3::getParameterCount() { return NControllerParams(); }

tresult IPlugVST3::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
  return GetParameterInfo(paramIndex, info);
}

tresult IPlugVST3::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
  return GetParamStringByValue(id, valueNormalized, string);
}

tresult IPlugVST3::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
  return GetParamValueByString(id, string, valueNormalized);
}

ParamValue IPlugVST3::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
  return NormalizedToPlain(id, valueNormalized);
}

ParamValue IPlugVST3::plainParamToNormalized(ParamID id, ParamValue plainValue) {
  return PlainToNormalized(id, plainValue);
}

ParamValue IPlugVST3::getParamNormalized(ParamID id) { return GetParamNormalized(id); }

tresult IPlugVST3::setParamNormalized(ParamID id, ParamValue value) {
  const tresult result = SetParamNormalized(id, value);
  // Every value changed: the host reads them again.
  if (result == kResultTrue && id == kPresetParamId && getComponentHandler())
    getComponentHandler()->restartComponent(kParamValuesChanged);
  return result;
}

// While a view is attached, its run-loop timer drives the idle tick (OnTimer
// every kIdleTimerMs on the host's UI thread); without one nothing does.
IPlugView* IPlugVST3::createView(FIDString name) {
  // Only a view named "editor" is made, and only when mMakeGraphicsFunc is set.
  if (!name || std::strcmp(name, "editor") != 0 || !mMakeGraphicsFunc)
    return nullptr;
  return new IPlugVST3View(*this);
}

tresult IPlugVST3::getUnitInfo(int32 unitIndex, UnitInfo& info) {
  const tresult result = SingleComponentEffect::getUnitInfo(unitIndex, info);
  // Every unit the base describes points at the factory preset list when there is one.
  if (result == kResultTrue && HasPresetList())
    info.programListId = kFactoryPresetListId;
  return result;
}

int32 IPlugVST3::getProgramListCount() { return HasPresetList() ? 1 : 0; }

tresult IPlugVST3::getProgramListInfo(int32 listIndex, ProgramListInfo& info) {
  return GetProgramListInfo(listIndex, info);
}

tresult IPlugVST3::getProgramName(ProgramListID listId, int32 programIndex, String128 name) {
  return GetProgramName(listId, programIndex, name);
}

// No MIDI controller is mapped to a parameter.
tresult IPlugVST3::getMidiControllerAssignment(int32, int16, CtrlNumber, ParamID&) { return kResultFalse; }

// Channel context information is accepted and ignored.
tresult IPlugVST3::setChannelContextInfos(IAttributeList*) { return kResultOk; }

void IPlugVST3::SetLatency(int latency) {
  IPlugProcessor::SetLatency(latency);
  // kLatencyChanged tells the host to query getLatencySamples again; without a component handler
  // nothing is sent.
  if (IComponentHandler* handler = getComponentHandler())
    handler->restartComponent(kLatencyChanged);
}

void IPlugVST3::BeginInformHostOfParamChange(int paramIdx) {
  // The parameter index is the VST3 id, matching the ids GetParameterInfo hands out; without a
  // component handler the notice is dropped.
  if (IComponentHandler* handler = getComponentHandler())
    handler->beginEdit(static_cast<ParamID>(paramIdx));
}

void IPlugVST3::InformHostOfParamChange(int paramIdx, double normalizedValue) {
  if (IComponentHandler* handler = getComponentHandler())
    handler->performEdit(static_cast<ParamID>(paramIdx), normalizedValue);
}

void IPlugVST3::EndInformHostOfParamChange(int paramIdx) {
  if (IComponentHandler* handler = getComponentHandler())
    handler->endEdit(static_cast<ParamID>(paramIdx));
}
} // namespace iplug
