#include "IPlugAPIBase.h"

namespace iplug {
IPlugAPIBase::IPlugAPIBase(const Config& config, EAPI plugAPI) : IPluginBase(config, plugAPI) {}

IPlugAPIBase::~IPlugAPIBase() { StopIdleTimer(); }

void IPlugAPIBase::StartIdleTimer() {
  if (!mTimer)
    mTimer = Timer::Create([this](Timer& timer) { OnTimer(timer); }, kIdleTimerMs);
}

void IPlugAPIBase::StopIdleTimer() {
  if (mTimer) {
    mTimer->Stop();
    mTimer.reset();
  }
}

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalizedValue) {
  IParam* param = GetParam(paramIdx);
  if (!param || !param->SetNormalized(normalizedValue))
    return;
  InformHostOfParamChange(paramIdx, param->GetNormalized());
  OnParamChange(paramIdx, kUI, -1);
}

void IPlugAPIBase::SendParameterValueFromUI(int paramIdx, double normalizedValue) {
  SetParameterValue(paramIdx, normalizedValue);
  IPluginBase::SendParameterValueFromUI(paramIdx, normalizedValue);
}
} // namespace iplug
