/*
 * Holds the parameter objects and the default hooks that carry changes between processing and the
 * editor; restoring state and opening the editor push every current value to the UI side.
 */
#include "IPlugEditorDelegate.h"

namespace iplug {
// Each slot gets a default IParam, so GetParam returns non-null for every index below nParams.
IEditorDelegate::IEditorDelegate(int nParams) {
  for (int i = 0; i < nParams; ++i)
    mParams.push_back(std::make_unique<IParam>());
}

IEditorDelegate::~IEditorDelegate() = default;

IParam* IEditorDelegate::GetParam(int paramIdx) {
  return (paramIdx >= 0 && paramIdx < NParams()) ? mParams[static_cast<size_t>(paramIdx)].get() : nullptr;
}

const IParam* IEditorDelegate::GetParam(int paramIdx) const {
  return (paramIdx >= 0 && paramIdx < NParams()) ? mParams[static_cast<size_t>(paramIdx)].get() : nullptr;
}

void IEditorDelegate::OnParamChange(int paramIdx, EParamSource source, int sampleOffset) noexcept {
  // Drops the source and sample offset and forwards only the index.
  OnParamChange(paramIdx);
}

void IEditorDelegate::OnParamReset(EParamSource source) {
  // Each parameter gets both the processing and the UI notification, in index order.
  for (int i = 0; i < NParams(); ++i) {
    OnParamChange(i, source, -1);
    OnParamChangeUI(i, source);
  }
}

void IEditorDelegate::OnRestoreState() {
  for (int i = 0; i < NParams(); ++i)
    SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
}

void IEditorDelegate::OnUIOpen() {
  for (int i = 0; i < NParams(); ++i)
    SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
}

// Only notifies; the value itself is stored by overrides such as IPlugAPIBase.
void IEditorDelegate::SendParameterValueFromUI(int paramIdx, double normalizedValue) {
  OnParamChangeUI(paramIdx, kUI);
}

void IEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {
  OnParamChangeUI(paramIdx, kDelegate);
}
} // namespace iplug
