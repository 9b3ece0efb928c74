#pragma once
// The VST3 plug-in base: one object that is the framework's plug-in, the
// audio processor and the edit controller of a single-component VST3 effect.
// The host's last release deletes it.
//
// Threads: the VST3 set-up, state and controller calls run on the host's main
// thread; process runs on the audio thread.

#include "IPlugAPIBase.h"
#include "IPlugVST3ControllerBase.h"
#include "IPlugVST3ProcessorBase.h"
#include "vst3/host.h"
#include "vst3/singlecomponenteffect.h"

namespace iplug {
class IPlugVST3 : public IPlugAPIBase,
                  public IPlugVST3ProcessorBase,
                  public IPlugVST3ControllerBase,
                  public Steinberg::Vst::SingleComponentEffect,
                  public Steinberg::Vst::IMidiMapping,
                  public Steinberg::Vst::ChannelContext::IInfoListener {
public:
  IPlugVST3(const InstanceInfo& info, const Config& config);
  ~IPlugVST3() override;

  // FUnknown (one reference count for every interface)
  Steinberg::tresult queryInterface(const Steinberg::TUID queried, void** obj) override;
  Steinberg::uint32 addRef() override { return SingleComponentEffect::addRef(); }
  Steinberg::uint32 release() override { return SingleComponentEffect::release(); }

  // IPluginBase
  Steinberg::tresult initialize(Steinberg::FUnknown* context) override;

  // IComponent
  Steinberg::tresult setActive(Steinberg::TBool state) override;
  // The state: the parameter values, then the host bypass as a 4-byte integer.
  Steinberg::tresult setState(Steinberg::IBStream* state) override;
  Steinberg::tresult getState(Steinberg::IBStream* state) override;

  // IAudioProcessor
  Steinberg::tresult setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                        Steinberg::Vst::SpeakerArrangement* outputs,
                                        Steinberg::int32 numOuts) override;
  Steinberg::tresult canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
  Steinberg::uint32 getLatencySamples() override;
  Steinberg::tresult setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  Steinberg::tresult setProcessing(Steinberg::TBool state) override;
  Steinberg::tresult process(Steinberg::Vst::ProcessData& data) override;

  // IEditController
  Steinberg::int32 getParameterCount() override;
  Steinberg::tresult getParameterInfo(Steinberg::int32 paramIndex,
                                      Steinberg::Vst::ParameterInfo& info) override;
  Steinberg::tresult getParamStringByValue(Steinberg::Vst::ParamID id,
                                           Steinberg::Vst::ParamValue valueNormalized,
                                           Steinberg::Vst::String128 string) override;
  Steinberg::tresult getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                                           Steinberg::Vst::ParamValue& valueNormalized) override;
  Steinberg::Vst::ParamValue normalizedParamToPlain(Steinberg::Vst::ParamID id,
                                                    Steinberg::Vst::ParamValue valueNormalized) override;
  Steinberg::Vst::ParamValue plainParamToNormalized(Steinberg::Vst::ParamID id,
                                                    Steinberg::Vst::ParamValue plainValue) override;
  Steinberg::Vst::ParamValue getParamNormalized(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult setParamNormalized(Steinberg::Vst::ParamID id,
                                        Steinberg::Vst::ParamValue value) override;
  // "editor": a new view of the editor (IPlugVST3View); null without an
  // editor factory.
  Steinberg::IPlugView* createView(Steinberg::FIDString name) override;

  // IUnitInfo: the root unit with the program list of the factory presets.
  Steinberg::tresult getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
  Steinberg::int32 getProgramListCount() override;
  Steinberg::tresult getProgramListInfo(Steinberg::int32 listIndex,
                                        Steinberg::Vst::ProgramListInfo& info) override;
  Steinberg::tresult getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                    Steinberg::Vst::String128 name) override;

  // IMidiMapping: no controller is mapped.
  Steinberg::tresult getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                 Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                 Steinberg::Vst::ParamID& id) override;

  // ChannelContext::IInfoListener: the track's name and colour are not used.
  Steinberg::tresult setChannelContextInfos(Steinberg::Vst::IAttributeList* list) override;

  // IPlugProcessor: stores the latency and asks the host to restart with it.
  void SetLatency(int latency) override;

  // IPlugAPIBase: edits from the plug-in's side reach the host's handler.
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;

private:
  void CreateBuses();
};
} // namespace iplug
