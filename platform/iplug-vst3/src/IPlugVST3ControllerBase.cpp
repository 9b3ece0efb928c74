/*
 * Presents the plug-in's parameters to a VST3 host as one flat list and converts between
 * normalized values, plain values and text. Ids below NParams are plug-in parameters. The next id
 * is the host bypass kept by the processor, and kPresetParamId, live only with a preset list,
 * selects a factory preset. Each conversion first tells these three kinds apart by id; presets are
 * spread evenly over 0 to 1. Setting a plug-in parameter updates it, runs its UI change handler
 * and sends the value on through the delegate.
 */
#include "IPlugVST3ControllerBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vst3/strings.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug {
namespace {
void SetString128(String128 dst, const char* utf8) { utf8ToUtf16(dst, utf8, 128); }

WDL_String ToUtf8(const TChar* str) {
  char buf[512];
  utf16ToUtf8(buf, str, static_cast<int32>(sizeof buf));
  return WDL_String(buf);
}
} // namespace

IPlugVST3ControllerBase::IPlugVST3ControllerBase(IPlugAPIBase& plug, IPlugVST3ProcessorBase& processor)
    : mPlug(plug), mProcessor(processor) {}

int32 IPlugVST3ControllerBase::NControllerParams() const {
  // One entry per plug-in parameter, then one for bypass, then one for presets when they exist: 10
  // parameters with presets give 12.
  return mPlug.NParams() + 1 + (HasPresetList() ? 1 : 0);
}

int IPlugVST3ControllerBase::PresetIndexFromNormalized(double normalized) const {
  // The nearest preset wins: with 5 presets, last is 4 and 0.6 gives lround(2.4) = 2. With no
  // presets last is 0, so every value gives 0.
  const int last = std::max(0, mPlug.NPresets() - 1);
  return static_cast<int>(std::lround(std::clamp(normalized, 0.0, 1.0) * last));
}

tresult IPlugVST3ControllerBase::GetParameterInfo(int32 index, ParameterInfo& info) const {
  if (index < 0 || index >= NControllerParams())
    return kResultFalse;
  // Zeroed so unset fields, such as the units of the bypass and preset entries, stay empty.
  std::memset(&info, 0, sizeof info);
  info.unitId = kRootUnitId;
  // Index order is plug-in parameters, then bypass at NParams, then the preset entry at NParams +
  // 1.
  if (index < mPlug.NParams()) {
    const IParam& param = *mPlug.GetParam(index);
    info.id = static_cast<ParamID>(index);
    SetString128(info.title, param.GetName());
    SetString128(info.units, param.GetLabel());
    const bool isList = param.Type() == IParam::kTypeEnum || param.Type() == IParam::kTypeBool;
    const bool stepped = isList || param.Type() == IParam::kTypeInt;
    // Enum, bool and int parameters are stepped, with the rounded range as step count; continuous
    // parameters get 0.
    info.stepCount = stepped ? std::max(0, static_cast<int32>(std::lround(param.GetRange()))) : 0;
    info.defaultNormalizedValue = param.GetDefault(true);
    info.flags =
        (param.GetCanAutomate() ? ParameterInfo::kCanAutomate : 0) | (isList ? ParameterInfo::kIsList : 0);
  } else if (index == mPlug.NParams()) {
    info.id = IPlugVST3ProcessorBase::kHostBypassParamId;
    SetString128(info.title, "Bypass");
    info.stepCount = 1;
    info.defaultNormalizedValue = 0.0;
    info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
  } else {
    info.id = kPresetParamId;
    SetString128(info.title, "Preset");
    // One step between neighbouring presets, so n presets give n - 1 steps.
    info.stepCount = mPlug.NPresets() - 1;
    info.defaultNormalizedValue = 0.0;
    info.flags = ParameterInfo::kIsProgramChange | ParameterInfo::kIsList;
  }
  return kResultTrue;
}

tresult IPlugVST3ControllerBase::GetParamStringByValue(ParamID id, double normalized,
                                                       String128 string) const {
  if (!string || !std::isfinite(normalized))
    return kResultFalse;
  // Out-of-range values are shown as the nearest end.
  normalized = std::clamp(normalized, 0.0, 1.0);
  if (id < static_cast<ParamID>(mPlug.NParams())) {
    WDL_String text;
    mPlug.GetParam(static_cast<int>(id))->GetDisplay(normalized, true, text);
    SetString128(string, text.Get());
    return kResultTrue;
  }
  if (id == IPlugVST3ProcessorBase::kHostBypassParamId) {
    // Bypass is on from 0.5 upward, the same threshold SetParamNormalized and the processor use.
    SetString128(string, normalized >= 0.5 ? "on" : "off");
    return kResultTrue;
  }
  if (id == kPresetParamId && HasPresetList()) {
    SetString128(string, mPlug.GetPresetName(PresetIndexFromNormalized(normalized)));
    return kResultTrue;
  }
  return kResultFalse;
}

tresult IPlugVST3ControllerBase::GetParamValueByString(ParamID id, const TChar* string,
                                                       double& normalized) const {
  if (!string)
    return kResultFalse;
  const WDL_String text = ToUtf8(string);
  if (id < static_cast<ParamID>(mPlug.NParams())) {
    const IParam& param = *mPlug.GetParam(static_cast<int>(id));
    const double value = param.StringToValue(text.Get());
    if (!std::isfinite(value))
      return kResultFalse;
    normalized = param.ToNormalized(param.Constrain(value));
    return kResultTrue;
  }
  if (id == IPlugVST3ProcessorBase::kHostBypassParamId) {
    // Only the exact lowercase words GetParamStringByValue writes are accepted.
    if (std::strcmp(text.Get(), "on") == 0 || std::strcmp(text.Get(), "off") == 0) {
      normalized = std::strcmp(text.Get(), "on") == 0 ? 1.0 : 0.0;
      return kResultTrue;
    }
    return kResultFalse;
  }
  if (id == kPresetParamId && HasPresetList()) {
    for (int i = 0; i < mPlug.NPresets(); ++i) {
      // Exact name match; with duplicate names the first preset wins. With 5 presets the third
      // name gives 2 / 4 = 0.5.
      if (std::strcmp(text.Get(), mPlug.GetPresetName(i)) == 0) {
        normalized = mPlug.NPresets() > 1 ? static_cast<double>(i) / (mPlug.NPresets() - 1) : 0.0;
        return kResultTrue;
      }
    }
  }
  return kResultFalse;
}

double IPlugVST3ControllerBase::NormalizedToPlain(ParamID id, double normalized) const {
  if (id < static_cast<ParamID>(mPlug.NParams())) {
    const IParam& param = *mPlug.GetParam(static_cast<int>(id));
    return param.Constrain(param.FromNormalized(std::clamp(normalized, 0.0, 1.0)));
  }
  if (id == IPlugVST3ProcessorBase::kHostBypassParamId)
    return normalized >= 0.5 ? 1.0 : 0.0;
  if (id == kPresetParamId && HasPresetList())
    return PresetIndexFromNormalized(normalized);
  // Unknown ids pass through unchanged.
  return normalized;
}

double IPlugVST3ControllerBase::PlainToNormalized(ParamID id, double plain) const {
  if (id < static_cast<ParamID>(mPlug.NParams())) {
    const IParam& param = *mPlug.GetParam(static_cast<int>(id));
    return std::clamp(param.ToNormalized(param.Constrain(plain)), 0.0, 1.0);
  }
  if (id == IPlugVST3ProcessorBase::kHostBypassParamId)
    return plain >= 0.5 ? 1.0 : 0.0;
  if (id == kPresetParamId && HasPresetList()) {
    const int last = mPlug.NPresets() - 1;
    // The plain value is the preset index, rounded and clamped: with 5 presets, 2.6 becomes 3 and
    // gives 3 / 4 = 0.75.
    return last > 0 ? std::clamp(std::round(plain), 0.0, static_cast<double>(last)) / last : 0.0;
  }
  return plain;
}

double IPlugVST3ControllerBase::GetParamNormalized(ParamID id) const {
  if (id < static_cast<ParamID>(mPlug.NParams()))
    return mPlug.GetParam(static_cast<int>(id))->GetNormalized();
  if (id == IPlugVST3ProcessorBase::kHostBypassParamId)
    return mProcessor.GetHostBypass() ? 1.0 : 0.0;
  if (id == kPresetParamId && HasPresetList()) {
    const int last = mPlug.NPresets() - 1;
    return last > 0 ? static_cast<double>(mPlug.GetCurrentPresetIdx()) / last : 0.0;
  }
  // Unknown ids, and the preset id without presets, read as 0.
  return 0.0;
}

tresult IPlugVST3ControllerBase::SetParamNormalized(ParamID id, double normalized) {
  if (!std::isfinite(normalized))
    return kResultFalse;
  normalized = std::clamp(normalized, 0.0, 1.0);
  if (id < static_cast<ParamID>(mPlug.NParams())) {
    const int paramIdx = static_cast<int>(id);
    // A value the parameter refuses stops here, before any change handler runs.
    if (!mPlug.GetParam(paramIdx)->SetNormalized(normalized))
      return kResultFalse;
    mPlug.OnParamChangeUI(paramIdx, kHost);
    mPlug.SendParameterValueFromDelegate(paramIdx, normalized, true);
    return kResultTrue;
  }
  if (id == IPlugVST3ProcessorBase::kHostBypassParamId) {
    mProcessor.SetHostBypass(normalized >= 0.5);
    return kResultTrue;
  }
  if (id == kPresetParamId && HasPresetList())
    return mPlug.RestorePreset(PresetIndexFromNormalized(normalized)) ? kResultTrue : kResultFalse;
  return kResultFalse;
}

tresult IPlugVST3ControllerBase::GetProgramListInfo(int32 listIndex, ProgramListInfo& info) const {
  // There is at most one program list, at index 0.
  if (listIndex != 0 || !HasPresetList())
    return kResultFalse;
  info.id = kFactoryPresetListId;
  SetString128(info.name, "Factory Presets");
  info.programCount = mPlug.NPresets();
  return kResultTrue;
}

tresult IPlugVST3ControllerBase::GetProgramName(ProgramListID listId, int32 programIndex,
                                                String128 name) const {
  // Only indices inside the factory list are named.
  if (listId != kFactoryPresetListId || !HasPresetList() || programIndex < 0 ||
      programIndex >= mPlug.NPresets() || !name)
    return kResultFalse;
  SetString128(name, mPlug.GetPresetName(programIndex));
  return kResultTrue;
}
} // namespace iplug
