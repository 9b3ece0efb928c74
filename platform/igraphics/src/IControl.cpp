/*
 * Holds a control's normalized values, each paired with a parameter index, and turns changes to
 * them into redraw marks. Changes from the user also become messages to the editor delegate and a
 * call to the control's action function. Values from the delegate only mark the control dirty.
 * User changes go through SetDirty(true), which sends each linked value to the delegate and then
 * runs the action. IVectorBase splits a control's area into label, widget and value rectangles and
 * fills them with the style's colours.
 */
#include "IControl.h"

#include "IPlugEditorDelegate.h"
#include "IPlugParameter.h"

namespace iplug {
namespace igraphics {
// Starts with one value slot, bound to paramIdx and holding 0, and a target rectangle equal to the
// draw rectangle.
IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
    : mRECT(bounds), mTargetRECT(bounds), mVals{{paramIdx, 0.0}}, mActionFunc(std::move(actionFunc)) {}

void IControl::SetAttached(IGraphics* pGraphics, int tag, const char* group) {
  mGraphics = pGraphics;
  mTag = tag;
  mGroup = group ? group : "";
}

// An index outside the slots, including the negative "all slots" index used below, reads as 0.
double IControl::GetValue(int valIdx) const {
  return (valIdx >= 0 && valIdx < NVals()) ? mVals[static_cast<size_t>(valIdx)].value : 0.0;
}

// Values are clamped to 0..1, so 1.7 is stored as 1.0. An index outside the slots is ignored.
void IControl::SetValue(double value, int valIdx) {
  if (valIdx >= 0 && valIdx < NVals())
    mVals[static_cast<size_t>(valIdx)].value = Clip(value, 0.0, 1.0);
}

int IControl::GetParamIdx(int valIdx) const {
  return (valIdx >= 0 && valIdx < NVals()) ? mVals[static_cast<size_t>(valIdx)].paramIdx : kNoParameter;
}

void IControl::SetParamIdx(int paramIdx, int valIdx) {
  if (valIdx >= 0 && valIdx < NVals())
    mVals[static_cast<size_t>(valIdx)].paramIdx = paramIdx;
}

// Indices at or below kNoParameter never match, so asking for kNoParameter never finds unlinked
// slots.
bool IControl::LinkedToParam(int paramIdx) const {
  if (paramIdx <= kNoParameter)
    return false;
  for (const Val& v : mVals) {
    if (v.paramIdx == paramIdx)
      return true;
  }
  return false;
}

const IParam* IControl::GetParam(int valIdx) const {
  const int idx = GetParamIdx(valIdx);
  IEditorDelegate* dlg = GetDelegate();
  // With no parameter on the slot or no delegate, the result is null.
  return (idx > kNoParameter && dlg) ? static_cast<const IEditorDelegate*>(dlg)->GetParam(idx) : nullptr;
}

// A negative valIdx resets every slot, and a non-negative one resets only that slot. Slots without
// a parameter keep their value, but SetDirty still runs, so the action function fires either way.
void IControl::SetValueToDefault(int valIdx) {
  for (int v = 0; v < NVals(); ++v) {
    if (valIdx >= 0 && v != valIdx)
      continue;
    if (const IParam* p = GetParam(v))
      SetValue(p->GetDefault(true), v);
  }
  SetDirty(true, valIdx);
}

void IControl::SetValueFromDelegate(double value, int valIdx) {
  // An equal value causes no redraw. SetDirty(false) keeps the change from being echoed back to
  // the delegate.
  if (GetValue(valIdx) != value) {
    SetValue(value, valIdx);
    SetDirty(false);
  }
}

// Unlike SetValueFromDelegate, this always redraws and reports, even when the value is unchanged.
void IControl::SetValueFromUserInput(double value, int valIdx) {
  SetValue(value, valIdx);
  SetDirty(true, valIdx);
}

// Sends each linked slot's value to the delegate (every slot when valIdx is negative), then calls
// the action function. The action runs even with no delegate. With triggerAction false, only the
// redraw mark is set.
void IControl::SetDirty(bool triggerAction, int valIdx) {
  mDirty = true;
  if (!triggerAction)
    return;
  if (IEditorDelegate* dlg = GetDelegate()) {
    for (int v = 0; v < NVals(); ++v) {
      if ((valIdx < 0 || v == valIdx) && GetParamIdx(v) > kNoParameter)
        dlg->SendParameterValueFromUI(GetParamIdx(v), GetValue(v));
    }
  }
  if (mActionFunc)
    mActionFunc(this);
}

void IControl::SetDisabled(bool disable) {
  if (disable == mDisabled)
    return;
  mDisabled = disable;
  // Enabling resets the blend weight to 1, replacing any weight set earlier.
  mBlend.mWeight = disable ? GRAYED_ALPHA : 1.f;
  SetDirty(false);
}

void IControl::Hide(bool hide) {
  if (hide == mHidden)
    return;
  mHidden = hide;
  SetDirty(false);
}

// Only a right-click opens the text prompt, for the slot under the pointer.
void IControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
  if (mod.R)
    PromptUserInput(GetValIdxForPos(x, y));
}

void IControl::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  SetValueToDefault(GetValIdxForPos(x, y));
}

// Redraws only when the hover state flips, so repeated move events cost nothing.
void IControl::OnMouseOver(float x, float y, const IMouseMod& mod) {
  if (!mMouseIsOver) {
    mMouseIsOver = true;
    SetDirty(false);
  }
}

void IControl::OnMouseOut() {
  if (mMouseIsOver) {
    mMouseIsOver = false;
    SetDirty(false);
  }
}

void IControl::PromptUserInput(int valIdx) {
  // A negative slot index is checked against slot 0's parameter. The prompt needs a graphics
  // object and a parameter.
  if (mDisablePrompt || !mGraphics || !GetParam(valIdx < 0 ? 0 : valIdx))
    return;
  mGraphics->PromptUserInput(*this, mRECT, valIdx);
}

// ---- IVectorBase ----

void IVectorBase::DrawBackground(IGraphics& g, const IRECT& rect) {
  // Uses the owning control's blend, so a disabled control draws at its greyed weight. With no
  // control, it uses a full-weight blend.
  const IBlend blend = mControl ? mControl->GetBlend() : IBlend();
  g.FillRect(GetColor(kBG), rect, &blend);
}

void IVectorBase::DrawLabel(IGraphics& g) {
  if (!mLabelBounds.Empty() && !mLabelStr.empty())
    g.DrawText(mStyle.labelText, mLabelStr.c_str(), mLabelBounds);
}

void IVectorBase::DrawValue(IGraphics& g, bool mouseOver) {
  if (!mValueBounds.Empty() && !mValueStr.empty())
    g.DrawText(mStyle.valueText, mValueStr.c_str(), mValueBounds);
}

void IVectorBase::DrawPressableShape(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver,
                                     bool disabled) {
  const IBlend blend = mControl ? mControl->GetBlend() : IBlend();
  // Drawn in layers: the pressed or normal colour, then the highlight on hover, then the frame if
  // the style asks for one.
  g.FillRect(pressed ? GetColor(kPR) : GetColor(kFG), bounds, &blend);
  if (mouseOver)
    g.FillRect(GetColor(kHL), bounds, &blend);
  if (mStyle.drawFrame)
    g.DrawRect(GetColor(kFR), bounds, &blend, mStyle.frameThickness);
}

// Takes a label strip off the top and a value strip off the bottom, each as tall as its text size.
// The widget is then centred in what is left, scaled by widgetFrac clipped to 0..1. Example:
// parent 0,0,100,100 with label size 14, value size 12 and frac 0.5 leaves rest 0,14,100,88 and
// gives widget 25,32.5,75,69.5.
IRECT IVectorBase::MakeRects(const IRECT& parent, bool hasHandle) {
  IRECT rest = parent;
  mLabelBounds = IRECT();
  mValueBounds = IRECT();
  if (mStyle.showLabel && !mLabelStr.empty() && !mLabelInWidget) {
    mLabelBounds = rest.GetFromTop(mStyle.labelText.mSize);
    rest = rest.GetReducedFromTop(mStyle.labelText.mSize);
  }
  if (mStyle.showValue && !mValueStr.empty() && !mValueInWidget) {
    mValueBounds = rest.GetFromBottom(mStyle.valueText.mSize);
    rest = rest.GetReducedFromBottom(mStyle.valueText.mSize);
  }
  const float frac = Clip(mStyle.widgetFrac, 0.f, 1.f);
  mWidgetBounds = rest.GetCentredInside(rest.W() * frac, rest.H() * frac);
  // A label or value placed inside the widget shares the widget's rectangle instead of having its
  // own strip.
  if (mLabelInWidget)
    mLabelBounds = mWidgetBounds;
  if (mValueInWidget)
    mValueBounds = mWidgetBounds;
  return mWidgetBounds;
}
} // namespace igraphics
} // namespace iplug
