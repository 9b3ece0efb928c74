/*
 * Connects the plug-in's editor side to a graphics editor made by a supplied factory. OpenWindow
 * builds the graphics object, restores the last recorded size and scale, opens the view, then runs
 * the layout and open callbacks. CloseWindow records the size and scale and tears the editor down.
 * While no editor exists, size queries answer from the recorded values, and parameter changes
 * still reach the base class but not the controls.
 */
#include "IGraphicsEditorDelegate.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace iplug {
namespace igraphics {
IGEditorDelegate::IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

IGEditorDelegate::~IGEditorDelegate() {
  // No virtual calls from here: the plug-in above is already gone.
  if (std::unique_ptr<IGraphicsEditor> graphics = std::move(mGraphics))
    graphics->CloseWindow();
}

std::unique_ptr<IGraphicsEditor> IGEditorDelegate::CreateGraphics() {
  // Gives null when no factory has been set, and OpenWindow then returns null.
  return std::unique_ptr<IGraphicsEditor>(mMakeGraphicsFunc ? mMakeGraphicsFunc() : nullptr);
}

void* IGEditorDelegate::OpenWindow(void* pParent) {
  // Opening again while an editor exists returns the existing view.
  if (mGraphics)
    return mView;
  mGraphics = CreateGraphics();
  if (!mGraphics)
    return nullptr;
  bool windowOpen = false;
  try {
    // A scale chosen with the corner resizer survives closing the editor.
    if (mLastWidth != 0 && mLastHeight != 0 && mLastScale != 0.f)
      mGraphics->Resize(mLastWidth, mLastHeight, mLastScale);
    mView = mGraphics->OpenWindow(pParent);
    windowOpen = true;
    LayoutUI(mGraphics->GetGraphics());
    OnUIOpen();
  } catch (...) {
    std::unique_ptr<IGraphicsEditor> graphics = std::move(mGraphics);
    mView = nullptr;
    if (windowOpen)
      graphics->CloseWindow();
    throw;
  }
  return mView;
}

void IGEditorDelegate::CloseWindow() {
  if (!mGraphics)
    return;
  // Runs while mGraphics is still set, so the plug-in can still reach the editor from inside
  // OnUIClose.
  OnUIClose();
  // The plug-in's editor code sees no editor from here on, while the
  // controls are still being destroyed.
  std::unique_ptr<IGraphicsEditor> graphics = std::move(mGraphics);
  mView = nullptr;
  mLastWidth = graphics->Width();
  mLastHeight = graphics->Height();
  mLastScale = graphics->GetDrawScale();
  graphics->CloseWindow();
}

bool IGEditorDelegate::GetEditorSize(int& w, int& h, float& scale) const {
  if (mGraphics) {
    w = mGraphics->Width();
    h = mGraphics->Height();
    scale = mGraphics->GetDrawScale();
    return true;
  }
  // Until a first close records a size, this returns false when no editor is open.
  if (mLastWidth == 0 || mLastHeight == 0 || mLastScale == 0.f)
    return false;
  w = mLastWidth;
  h = mLastHeight;
  scale = mLastScale;
  return true;
}

void IGEditorDelegate::LayoutUI(IGraphics* pGraphics) {
  if (mLayoutFunc && pGraphics)
    mLayoutFunc(pGraphics);
}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {
  if (mGraphics) {
    if (const IParam* param = GetParam(paramIdx)) {
      // A plain value is constrained, then normalised. A non-finite result is not sent to the
      // controls, and the rest is clamped to 0..1. The base class is called either way.
      const double normalizedValue = normalized ? value : param->ToNormalized(param->Constrain(value));
      if (std::isfinite(normalizedValue))
        mGraphics->SetControlValueFromDelegate(paramIdx, std::clamp(normalizedValue, 0.0, 1.0));
    }
  }
  IEditorDelegate::SendParameterValueFromDelegate(paramIdx, value, normalized);
}
} // namespace igraphics
} // namespace iplug
