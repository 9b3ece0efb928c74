/*
 * Bitmap-drawn controls (image, switch, slider and knob) and the corner resizer, all built on
 * IControl. The slider and knob bases turn presses, drags and wheel moves into normalized values
 * through mDrag and WheelValue, and report each change with SetDirty(true). The bitmap controls
 * size their rectangles from the image's frame size and call AttachIControl(this) in their
 * constructors. OnRescale swaps images for ones matching the screen scale. The corner resizer
 * reads the pointer during a drag and asks the graphics object to change its scale or size.
 */
#include "IControls.h"

#include <algorithm>

namespace iplug {
namespace igraphics {
// ---- IBitmapControl, IBSwitchControl ----

IBitmapControl::IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx, EBlend blend)
    : IBitmapControl(IRECT(x, y, x + static_cast<float>(bitmap.FW()), y + static_cast<float>(bitmap.FH())),
                     bitmap, paramIdx, blend) {}

// The chosen blend method is kept at full weight in mBlend, which Draw passes to the back end.
IBitmapControl::IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx, EBlend blend)
    : IControl(bounds, paramIdx), IBitmapBase(bitmap) {
  mBlend = IBlend(blend, 1.f);
  AttachIControl(this);
}

void IBitmapControl::Draw(IGraphics& g) {
  if (!mBitmap.IsValid())
    return; // an image that did not load draws nothing
  // The image is drawn at its own frame size, centred and not stretched. A 40x40 frame in bounds
  // 0,0,60,60 lands at 10,10,50,50.
  const IRECT r = mRECT.GetCentredInside(static_cast<float>(mBitmap.FW()), static_cast<float>(mBitmap.FH()));
  // The frame index comes from the current value and the frame count.
  g.DrawBitmap(mBitmap, r, FrameForValue(GetValue(), mBitmap.N()), &mBlend);
}

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IBitmapControl(x, y, bitmap, paramIdx) {
  mDblAsSingleClick = true; // two quick clicks are two toggles
}

IBSwitchControl::IBSwitchControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx)
    : IBitmapControl(bounds, bitmap, paramIdx) {
  mDblAsSingleClick = true;
}

void IBSwitchControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
  // Steps straight to the next value for N frames and reports it, with no drag phase.
  SetValue(NextSwitchValue(GetValue(), mBitmap.N()));
  SetDirty(true);
}

// ---- ISliderControlBase, IBSliderControl ----

ISliderControlBase::ISliderControlBase(const IRECT& bounds, int paramIdx, EDirection dir, double gearing,
                                       float handleSize)
    : IControl(bounds, paramIdx), mDirection(dir), mGearing(gearing), mTrackBounds(bounds),
      mHandleSize(handleSize) {}

void ISliderControlBase::OnResize() {
  // With no track image, the whole control area is the track.
  mTrackBounds = mRECT;
  SetDirty(false);
}

// Travel is the track length minus the handle size, so the handle stays inside the track. It is
// zero or negative when the handle is at least as long as the track, and then the
// press-to-position jump is skipped.
float ISliderControlBase::Travel() const {
  return (mDirection == EDirection::Horizontal ? mTrackBounds.W() : mTrackBounds.H()) - mHandleSize;
}

void ISliderControlBase::OnMouseDown(float x, float y, const IMouseMod& mod) {
  mMouseDown = true;
  if (mHideCursorOnDrag && GetUI())
    GetUI()->HideMouseCursor(true, true);
  // The handle's centre jumps to the pointer.
  const float travel = Travel();
  if (travel > 0.f) {
    // Vertical positions count upwards from the track's bottom. Example: a horizontal track from
    // L=0 that is 120 wide, with a 20-wide handle, has travel 100; a press at x=60 gives pos 50
    // and value 0.5.
    const float pos = mDirection == EDirection::Horizontal ? x - mTrackBounds.L - 0.5f * mHandleSize
                                                           : mTrackBounds.B - y - 0.5f * mHandleSize;
    SetValue(Clip(static_cast<double>(pos / travel), 0.0, 1.0));
    SetDirty(true);
  }
  // The drag starts from the value just set, so later moves are relative to where the handle
  // jumped.
  mDrag.Start(GetValue());
  // Chains to IControl so a right-click still opens the text prompt.
  IControl::OnMouseDown(x, y, mod);
}

void ISliderControlBase::OnMouseUp(float x, float y, const IMouseMod& mod) {
  // Shows the cursor again only if this control was set to hide it.
  if (mHideCursorOnDrag && GetUI())
    GetUI()->HideMouseCursor(false);
  mMouseDown = false;
  SetDirty(false);
}

void ISliderControlBase::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
  // Upward motion has a negative dY, so dY is negated to raise a vertical slider.
  const float delta = mDirection == EDirection::Horizontal ? dX : -dY;
  SetValue(mDrag.Move(delta, Travel(), mGearing, IsFineControl(mod)));
  SetDirty(true);
}

void ISliderControlBase::OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {
  SetValue(WheelValue(GetValue(), d, IsFineControl(mod)));
  SetDirty(true);
}

IBSliderControl::IBSliderControl(float x, float y, float trackLength, const IBitmap& handleBitmap,
                                 const IBitmap& trackBitmap, int paramIdx, EDirection dir, double gearing)
    : ISliderControlBase(
          dir == EDirection::Horizontal
              ? IRECT(x, y, x + trackLength, y + static_cast<float>(handleBitmap.FH()))
              : IRECT(x, y, x + static_cast<float>(handleBitmap.FW()), y + trackLength),
          paramIdx, dir, gearing,
          static_cast<float>(dir == EDirection::Horizontal ? handleBitmap.FW() : handleBitmap.FH())),
      IBitmapBase(handleBitmap), mTrackBitmap(trackBitmap) {
  AttachIControl(this);
}

void IBSliderControl::OnResize() {
  // The track area is the track image's size centred in the control when that image is valid,
  // otherwise the whole control.
  mTrackBounds = mTrackBitmap.IsValid() ? mRECT.GetCentredInside(static_cast<float>(mTrackBitmap.FW()),
                                                                 static_cast<float>(mTrackBitmap.FH()))
                                        : mRECT;
  SetDirty(false);
}

void IBSliderControl::OnRescale() {
  // Both the handle and track images are replaced with versions for the current screen scale.
  OnRescaleBitmap();
  if (GetUI())
    mTrackBitmap = GetUI()->GetScaledBitmap(mTrackBitmap);
}

IRECT IBSliderControl::GetHandleBounds(double value) const {
  // A negative value means the control's current value.
  if (value < 0.0)
    value = GetValue();
  const float hw = static_cast<float>(mBitmap.FW()), hh = static_cast<float>(mBitmap.FH());
  // Example: travel 100 and value 0.3 put the handle 30 points from the track's left edge, or 30
  // points up from its bottom edge when vertical.
  const float offset = static_cast<float>(value) * Travel();
  if (mDirection == EDirection::Horizontal) {
    const float l = mTrackBounds.L + offset;
    return IRECT(l, mTrackBounds.T, l + hw, mTrackBounds.T + hh);
  }
  const float b = mTrackBounds.B - offset;
  return IRECT(mTrackBounds.L, b - hh, mTrackBounds.L + hw, b);
}

void IBSliderControl::Draw(IGraphics& g) {
  // Frame 1 of each image is drawn. The track is centred, and the handle is placed by
  // GetHandleBounds.
  if (mTrackBitmap.IsValid())
    g.DrawBitmap(
        mTrackBitmap,
        mRECT.GetCentredInside(static_cast<float>(mTrackBitmap.FW()), static_cast<float>(mTrackBitmap.FH())),
        1,
        &mBlend);
  if (mBitmap.IsValid())
    g.DrawBitmap(mBitmap, GetHandleBounds(), 1, &mBlend);
}

// ---- IKnobControlBase, IBKnobControl ----

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing)
    : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing) {}

void IKnobControlBase::OnMouseDown(float x, float y, const IMouseMod& mod) {
  mMouseDown = true;
  if (mHideCursorOnDrag && GetUI())
    GetUI()->HideMouseCursor(true, true);
  mDrag.Start(GetValue());
  IControl::OnMouseDown(x, y, mod);
}

void IKnobControlBase::OnMouseUp(float x, float y, const IMouseMod& mod) {
  // Unlike the slider, this shows the cursor whenever it is hidden, without checking the drag
  // setting.
  if (GetUI() && GetUI()->IsCursorHidden())
    GetUI()->HideMouseCursor(false);
  mMouseDown = false;
  SetDirty(false);
}

void IKnobControlBase::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
  // The drag distance is scaled by the knob's drag bounds; the negative span T - B keeps the
  // vertical direction consistent.
  const IRECT r = GetKnobDragBounds();
  // Up raises the value: dY is negative upwards and so is T - B.
  const double v = mDirection == EDirection::Vertical
                       ? mDrag.Move(dY, r.T - r.B, mGearing, IsFineControl(mod))
                       : mDrag.Move(dX, r.R - r.L, mGearing, IsFineControl(mod));
  SetValue(v);
  SetDirty(true);
}

void IKnobControlBase::OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {
  SetValue(WheelValue(GetValue(), d, IsFineControl(mod)));
  SetDirty(true);
}

IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IKnobControlBase(IRECT(x, y, x + static_cast<float>(bitmap.FW()), y + static_cast<float>(bitmap.FH())),
                       paramIdx, direction, gearing),
      IBitmapBase(bitmap) {
  AttachIControl(this);
}

// The bounds only supply a centre. The control takes the bitmap's frame size around that centre.
IBKnobControl::IBKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IKnobControlBase(
          bounds.GetCentredInside(static_cast<float>(bitmap.FW()), static_cast<float>(bitmap.FH())), paramIdx,
          direction, gearing),
      IBitmapBase(bitmap) {
  AttachIControl(this);
}

void IBKnobControl::Draw(IGraphics& g) {
  // Every frame is drawn into the same rectangle, the control's.
  if (mBitmap.IsValid())
    g.DrawBitmap(mBitmap, mRECT, FrameForValue(GetValue(), mBitmap.N()), &mBlend);
}

// ---- ICornerResizerControl ----

ICornerResizerControl::ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor)
    : IControl(graphicsBounds.GetPadded(graphicsBounds.W() - size, graphicsBounds.H() - size, 0.f, 0.f)),
      mSize(size), mColor(color), mMouseOverColor(mouseOverColor), mDragColor(dragColor) {}

// Keeps the triangle a constant size on screen. Dividing by the draw scale gives its size in
// points, so size 20 at scale 2 is a 10-point square in the editor's bottom-right corner.
void ICornerResizerControl::OnRescale() {
  IGraphics* g = GetUI();
  if (!g)
    return;
  const float s = mSize / g->GetDrawScale();
  const float w = static_cast<float>(g->Width()), h = static_cast<float>(g->Height());
  SetTargetAndDrawRECTs(IRECT(w - s, h - s, w, h));
  SetDirty(false);
}

void ICornerResizerControl::Draw(IGraphics& g) {
  // The drag colour wins over the hover colour, and the hover colour wins over the normal one.
  const IColor& c = mDragging ? mDragColor : (mMouseIsOver ? mMouseOverColor : mColor);
  g.PathClear();
  // Fills the lower-right half of the square as a right triangle.
  g.PathMoveTo(mRECT.R, mRECT.T);
  g.PathLineTo(mRECT.R, mRECT.B);
  g.PathLineTo(mRECT.L, mRECT.B);
  g.PathClose();
  g.PathFill(IPattern(c), &mBlend);
}

void ICornerResizerControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
  mDragging = true;
  // The press point, in points, is the reference for Scale-mode drags.
  mDownX = x;
  mDownY = y;
  SetDirty(false);
}

void ICornerResizerControl::OnMouseUp(float x, float y, const IMouseMod& mod) {
  mDragging = false;
  SetDirty(false);
}

void ICornerResizerControl::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
  IGraphics* g = GetUI();
  if (!g)
    return;
  if (g->GetResizerMode() == EUIResizerMode::Scale) {
    // The scale at which the point pressed in points lies under the pointer
    // now (pointer in unscaled pixels: points times the current scale).
    if (mDownX <= 0.f || mDownY <= 0.f)
      return;
    const float s = g->GetDrawScale();
    // A press at 0 on either axis is skipped, to avoid dividing by it. The larger of the two axis
    // ratios wins. Example: pressed at 100,80 at scale 1, with the pointer now at 150,100, gives
    // ratios 1.5 and 1.25, so the new scale is 1.5, which Resize then clips to its limits.
    const float scale = std::max(x * s / mDownX, y * s / mDownY);
    g->Resize(g->Width(), g->Height(), scale);
  } else {
    // Size mode makes the pointer position the new size in points, at least 1 by 1, keeping the
    // scale.
    g->Resize(std::max(1, static_cast<int>(x)), std::max(1, static_cast<int>(y)), g->GetDrawScale());
  }
}
} // namespace igraphics
} // namespace iplug
