// Base of an effect whose processor and edit controller are one object, with
// atomic reference counting (a new object holds one reference; the last
// release deletes it).
//
// Answers FUnknown, IPluginBase, IComponent, IAudioProcessor,
// IProcessContextRequirements, IEditController and IUnitInfo; not
// IConnectionPoint, since nothing needs connecting. Derived classes extend
// queryInterface for further interfaces.
#pragma once

#include <atomic>
#include <vector>

#include "vst3/component.h"
#include "vst3/controller.h"
#include "vst3/processor.h"
#include "vst3/units.h"

namespace Steinberg {
namespace Vst {

class SingleComponentEffect : public IComponent,
                              public IAudioProcessor,
                              public IProcessContextRequirements,
                              public IEditController,
                              public IUnitInfo {
public:
  SingleComponentEffect();
  virtual ~SingleComponentEffect();

  SingleComponentEffect(const SingleComponentEffect&) = delete;
  SingleComponentEffect& operator=(const SingleComponentEffect&) = delete;

  // FUnknown
  tresult queryInterface(const TUID queried, void** obj) override;
  uint32 addRef() override;
  uint32 release() override;

  // IPluginBase: keeps the host context (add-ref'd) until terminate.
  // A second initialize without terminate is refused.
  tresult initialize(FUnknown* context) override;
  tresult terminate() override;

  // IComponent
  tresult getControllerClassId(TUID classId) override;
  tresult setIoMode(IoMode mode) override;
  int32 getBusCount(MediaType type, BusDirection dir) override;
  tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
  tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
  tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
  tresult setActive(TBool state) override;

  // IAudioProcessor
  tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                             int32 numOuts) override;
  tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
  tresult canProcessSampleSize(int32 symbolicSampleSize) override;
  uint32 getLatencySamples() override;
  tresult setupProcessing(ProcessSetup& setup) override;
  tresult setProcessing(TBool state) override;
  uint32 getTailSamples() override;

  // IProcessContextRequirements: nothing required.
  uint32 getProcessContextRequirements() override;

  // IEditController (parameters are the derived class's)
  tresult setComponentState(IBStream* state) override;
  tresult setComponentHandler(IComponentHandler* handler) override;
  IPlugView* createView(FIDString name) override;

  // IUnitInfo: the root unit alone, without programs.
  int32 getUnitCount() override;
  tresult getUnitInfo(int32 unitIndex, UnitInfo& info) override;
  int32 getProgramListCount() override;
  tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) override;
  tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) override;
  tresult getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                         String128 attributeValue) override;
  tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) override;
  tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                              String128 name) override;
  UnitID getSelectedUnit() override;
  tresult selectUnit(UnitID unitId) override;
  tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                       UnitID& unitId) override;
  tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) override;

  FUnknown* getHostContext() const noexcept { return mHostContext; }
  IComponentHandler* getComponentHandler() const noexcept { return mComponentHandler; }

protected:
  struct AudioBus {
    String128 name;
    SpeakerArrangement arrangement;
    BusType busType;
    uint32 flags;
    bool active;

    static AudioBus make(const TChar* name, SpeakerArrangement arr, BusType type, uint32 flags) noexcept;
  };

  // name may be null or empty.
  AudioBus& addAudioInput(const TChar* name, SpeakerArrangement arr, BusType type = kMain,
                          uint32 flags = BusInfo::kDefaultActive);
  AudioBus& addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType type = kMain,
                           uint32 flags = BusInfo::kDefaultActive);
  std::vector<AudioBus>* busList(MediaType type, BusDirection dir) noexcept;

  std::vector<AudioBus> mAudioInputs;
  std::vector<AudioBus> mAudioOutputs;
  ProcessSetup mProcessSetup{kRealtime, kSample32, 1024, 44100.0};

private:
  std::atomic<uint32> mRefCount{1};
  FUnknown* mHostContext = nullptr;
  IComponentHandler* mComponentHandler = nullptr;
};

} // namespace Vst
} // namespace Steinberg
