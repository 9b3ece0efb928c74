/*
 * Implements one object that serves as both audio processor and edit controller. queryInterface
 * hands out this object cast to the requested base and adds one reference; the last release
 * deletes it. initialize keeps the host context and setComponentHandler keeps a handler, each
 * holding a reference that terminate or the destructor releases. Derived classes fill two bus
 * vectors with addAudioInput and addAudioOutput, and the bus queries reach them through busList.
 * The unit, program and routing methods give fixed answers for a single root unit.
 */
#include "vst3/singlecomponenteffect.h"

#include <cstring>

#include "vst3/strings.h"

namespace Steinberg {
namespace Vst {

SingleComponentEffect::SingleComponentEffect() = default;

// Releases whatever references are still held when the object is destroyed without terminate.
SingleComponentEffect::~SingleComponentEffect() {
  if (mComponentHandler)
    mComponentHandler->release();
  if (mHostContext)
    mHostContext->release();
}

tresult SingleComponentEffect::queryInterface(const TUID queried, void** obj) {
  if (!obj)
    return kInvalidArgument;
  *obj = nullptr;
  if (!queried)
    return kNoInterface;
  // FUnknown and IPluginBase both resolve through IComponent, so they yield the same pointer on
  // every call.
  if (iidEqual(queried, FUnknown::iid) || iidEqual(queried, IPluginBase::iid) ||
      iidEqual(queried, IComponent::iid))
    *obj = static_cast<IComponent*>(this);
  else if (iidEqual(queried, IAudioProcessor::iid))
    *obj = static_cast<IAudioProcessor*>(this);
  else if (iidEqual(queried, IProcessContextRequirements::iid))
    *obj = static_cast<IProcessContextRequirements*>(this);
  else if (iidEqual(queried, IEditController::iid))
    *obj = static_cast<IEditController*>(this);
  else if (iidEqual(queried, IUnitInfo::iid))
    *obj = static_cast<IUnitInfo*>(this);
  else
    return kNoInterface;
  // Only a granted query adds a reference; a refusal leaves the count unchanged and *obj null.
  addRef();
  return kResultOk;
}

uint32 SingleComponentEffect::addRef() { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32 SingleComponentEffect::release() {
  const uint32 left = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0)
    delete this;
  return left;
}

// While a context is held, a further initialize gets kResultFalse and the held context is kept.
tresult SingleComponentEffect::initialize(FUnknown* context) {
  if (mHostContext)
    return kResultFalse;
  mHostContext = context;
  if (mHostContext)
    mHostContext->addRef();
  return kResultOk;
}

// Each pointer is nulled after its release so the destructor does not release it again.
tresult SingleComponentEffect::terminate() {
  if (mComponentHandler) {
    mComponentHandler->release();
    mComponentHandler = nullptr;
  }
  if (mHostContext) {
    mHostContext->release();
    mHostContext = nullptr;
  }
  return kResultOk;
}

// The edit controller is this same object, so no separate controller class id is given.
tresult SingleComponentEffect::getControllerClassId(TUID) { return kNotImplemented; }

tresult SingleComponentEffect::setIoMode(IoMode) { return kResultOk; }

// Only audio media has buses here. Event media or any other direction gives null, which
// getBusCount turns into 0 and the other bus methods into kInvalidArgument.
std::vector<SingleComponentEffect::AudioBus>* SingleComponentEffect::busList(MediaType type,
                                                                             BusDirection dir) noexcept {
  if (type != kAudio)
    return nullptr;
  if (dir == kInput)
    return &mAudioInputs;
  if (dir == kOutput)
    return &mAudioOutputs;
  return nullptr;
}

int32 SingleComponentEffect::getBusCount(MediaType type, BusDirection dir) {
  const auto* list = busList(type, dir);
  return list ? static_cast<int32>(list->size()) : 0;
}

tresult SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) {
  const auto* list = busList(type, dir);
  if (!list || index < 0 || index >= static_cast<int32>(list->size()))
    return kInvalidArgument;
  const AudioBus& b = (*list)[static_cast<size_t>(index)];
  // Zeroing first leaves every field not set below at 0. The channel count comes from the
  // arrangement, so a kStereo bus reports 2.
  std::memset(&bus, 0, sizeof bus);
  bus.mediaType = type;
  bus.direction = dir;
  bus.channelCount = SpeakerArr::getChannelCount(b.arrangement);
  strncpy16(bus.name, b.name, 128);
  bus.busType = b.busType;
  bus.flags = b.flags;
  return kResultTrue;
}

tresult SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }

tresult SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
  auto* list = busList(type, dir);
  if (!list || index < 0 || index >= static_cast<int32>(list->size()))
    return kInvalidArgument;
  (*list)[static_cast<size_t>(index)].active = state != 0;
  return kResultOk;
}

tresult SingleComponentEffect::setActive(TBool) { return kResultOk; }

tresult SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts) {
  // Only the arrangements already declared are accepted: the counts must match and each entry must
  // be equal, so a host offering mono for a declared stereo input gets kResultFalse. Counts are
  // compared before the pointers, so null arrays pass when both counts are 0.
  if (numIns != static_cast<int32>(mAudioInputs.size()) ||
      numOuts != static_cast<int32>(mAudioOutputs.size()))
    return kResultFalse;
  if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
    return kInvalidArgument;
  for (int32 i = 0; i < numIns; ++i)
    if (inputs[i] != mAudioInputs[static_cast<size_t>(i)].arrangement)
      return kResultFalse;
  for (int32 i = 0; i < numOuts; ++i)
    if (outputs[i] != mAudioOutputs[static_cast<size_t>(i)].arrangement)
      return kResultFalse;
  return kResultTrue;
}

tresult SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
  const auto* list = busList(kAudio, dir);
  if (!list || index < 0 || index >= static_cast<int32>(list->size()))
    return kInvalidArgument;
  arr = (*list)[static_cast<size_t>(index)].arrangement;
  return kResultTrue;
}

tresult SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize) {
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 SingleComponentEffect::getLatencySamples() { return 0; }

// A sample size other than 32-bit is refused and the stored setup is left unchanged. Otherwise the
// whole setup replaces the default of realtime, 32-bit, 1024 samples at 44100 Hz.
tresult SingleComponentEffect::setupProcessing(ProcessSetup& setup) {
  if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
    return kResultFalse;
  mProcessSetup = setup;
  return kResultOk;
}

tresult SingleComponentEffect::setProcessing(TBool) { return kResultOk; }

uint32 SingleComponentEffect::getTailSamples() { return kNoTail; }

uint32 SingleComponentEffect::getProcessContextRequirements() { return 0; }

tresult SingleComponentEffect::setComponentState(IBStream*) { return kResultOk; }

// Passing the same handler again changes no counts. A new handler is add-ref'd before the old one
// is released, and null just drops the current handler.
tresult SingleComponentEffect::setComponentHandler(IComponentHandler* handler) {
  if (handler == mComponentHandler)
    return kResultTrue;
  if (handler)
    handler->addRef();
  if (mComponentHandler)
    mComponentHandler->release();
  mComponentHandler = handler;
  return kResultTrue;
}

IPlugView* SingleComponentEffect::createView(FIDString) { return nullptr; }

int32 SingleComponentEffect::getUnitCount() { return 1; }

// Only index 0 exists: the root unit, id 0, with parent -1 and no program list.
tresult SingleComponentEffect::getUnitInfo(int32 unitIndex, UnitInfo& info) {
  if (unitIndex != 0)
    return kInvalidArgument;
  info.id = kRootUnitId;
  info.parentUnitId = kNoParentUnitId;
  strncpy16(info.name, u"Root", 128);
  info.programListId = kNoProgramListId;
  return kResultTrue;
}

// With no program lists, the list and program queries below refuse every index.
int32 SingleComponentEffect::getProgramListCount() { return 0; }

tresult SingleComponentEffect::getProgramListInfo(int32, ProgramListInfo&) { return kInvalidArgument; }

tresult SingleComponentEffect::getProgramName(ProgramListID, int32, String128) { return kInvalidArgument; }

tresult SingleComponentEffect::getProgramInfo(ProgramListID, int32, CString, String128) {
  return kNotImplemented;
}

tresult SingleComponentEffect::hasProgramPitchNames(ProgramListID, int32) { return kResultFalse; }

tresult SingleComponentEffect::getProgramPitchName(ProgramListID, int32, int16, String128) {
  return kResultFalse;
}

UnitID SingleComponentEffect::getSelectedUnit() { return kRootUnitId; }

tresult SingleComponentEffect::selectUnit(UnitID unitId) {
  return unitId == kRootUnitId ? kResultTrue : kResultFalse;
}

// Every bus and channel belongs to the root unit; the arguments are not checked.
tresult SingleComponentEffect::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID& unitId) {
  unitId = kRootUnitId;
  return kResultTrue;
}

tresult SingleComponentEffect::setUnitProgramData(int32, int32, IBStream*) { return kNotImplemented; }

// A bus starts inactive even when its flags hold kDefaultActive. The name is cut to 127 units plus
// a terminator, and a null name gives an empty one.
SingleComponentEffect::AudioBus SingleComponentEffect::AudioBus::make(const TChar* name,
                                                                      SpeakerArrangement arr, BusType type,
                                                                      uint32 flags) noexcept {
  AudioBus bus{};
  strncpy16(bus.name, name, 128);
  bus.arrangement = arr;
  bus.busType = type;
  bus.flags = flags;
  bus.active = false;
  return bus;
}

// emplace_back returns a reference to the new element, which a later add may invalidate by
// reallocating the vector.
SingleComponentEffect::AudioBus&
SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType type, uint32 flags) {
  return mAudioInputs.emplace_back(AudioBus::make(name, arr, type, flags));
}

SingleComponentEffect::AudioBus&
SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType type, uint32 flags) {
  return mAudioOutputs.emplace_back(AudioBus::make(name, arr, type, flags));
}

} // namespace Vst
} // namespace Steinberg
