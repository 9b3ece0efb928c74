/*
 * Carries an editor edit into the plug-in: the value is constrained and stored, the host is told,
 * processing is notified, then the inherited UI hook runs.
 */
#include "IPlugAPIBase.h"

namespace iplug {
IPlugAPIBase::IPlugAPIBase(const Config& config, EAPI plugAPI) : IPluginBase(config, plugAPI) {}

IPlugAPIBase::~IPlugAPIBase() = default;

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalizedValue) {
  IParam* param = GetParam(paramIdx);
  // A bad index or a non-finite value is dropped without any notification.
  if (!param || !param->SetNormalized(normalizedValue))
    return;
  // The host gets the stored value after rounding and clamping, not the one asked for.
  InformHostOfParamChange(paramIdx, param->GetNormalized());
  OnParamChange(paramIdx, kUI, -1);
}

void IPlugAPIBase::SendParameterValueFromUI(int paramIdx, double normalizedValue) {
  SetParameterValue(paramIdx, normalizedValue);
  IPluginBase::SendParameterValueFromUI(paramIdx, normalizedValue);
}
} // namespace iplug
