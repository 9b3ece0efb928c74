#pragma once
// The edit-controller side of the VST3 wrapper: the parameters as the host
// sees them (the plug-in's, then the host bypass and the preset selection),
// their texts, and the program list of the factory presets.
//
// Threads: main thread only.

#include "IPlugAPIBase.h"
#include "IPlugVST3ProcessorBase.h"
#include "vst3/controller.h"
#include "vst3/units.h"

namespace iplug {
class IPlugVST3ControllerBase {
public:
  static constexpr Steinberg::Vst::ParamID kPresetParamId = 0x10001;
  static constexpr Steinberg::Vst::ProgramListID kFactoryPresetListId = 1;

  IPlugVST3ControllerBase(IPlugAPIBase& plug, IPlugVST3ProcessorBase& processor);
  virtual ~IPlugVST3ControllerBase() = default;
  IPlugVST3ControllerBase(const IPlugVST3ControllerBase&) = delete;
  IPlugVST3ControllerBase& operator=(const IPlugVST3ControllerBase&) = delete;

  Steinberg::int32 NControllerParams() const;
  Steinberg::tresult GetParameterInfo(Steinberg::int32 index, Steinberg::Vst::ParameterInfo& info) const;
  Steinberg::tresult GetParamStringByValue(Steinberg::Vst::ParamID id, double normalized,
                                           Steinberg::Vst::String128 string) const;
  Steinberg::tresult GetParamValueByString(Steinberg::Vst::ParamID id, const Steinberg::Vst::TChar* string,
                                           double& normalized) const;
  double NormalizedToPlain(Steinberg::Vst::ParamID id, double normalized) const;
  double PlainToNormalized(Steinberg::Vst::ParamID id, double plain) const;
  // 0 for an unknown id.
  double GetParamNormalized(Steinberg::Vst::ParamID id) const;
  // The host set a value on the controller: a plug-in parameter is stored and
  // shown (OnParamChangeUI, then the editor) but does not reach the engine,
  // which gets it with the audio. The preset parameter recalls a preset.
  // kResultFalse for an unknown id or a value that is not finite.
  Steinberg::tresult SetParamNormalized(Steinberg::Vst::ParamID id, double normalized);

  bool HasPresetList() const { return mPlug.NPresets() > 0; }
  Steinberg::tresult GetProgramListInfo(Steinberg::int32 listIndex,
                                        Steinberg::Vst::ProgramListInfo& info) const;
  Steinberg::tresult GetProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                    Steinberg::Vst::String128 name) const;

protected:
  // The preset index that a normalised preset-parameter value selects.
  int PresetIndexFromNormalized(double normalized) const;

  IPlugAPIBase& mPlug;
  IPlugVST3ProcessorBase& mProcessor;
};
} // namespace iplug
