#pragma once
// The framework's ready-made controls: image control, image switch, slider
// and knob bases with their image versions, and the corner resizer.

#include "IControl.h"
#include "IControlEvents.h"

namespace iplug {
namespace igraphics {
// Draws one frame of an image chosen by its value; no mouse behaviour of its own.
class IBitmapControl : public IControl, public IBitmapBase {
public:
  IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = -1, EBlend blend = EBlend::Default);
  IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = -1,
                 EBlend blend = EBlend::Default);
  void Draw(IGraphics& g) override;
  void OnRescale() override { OnRescaleBitmap(); }
};

// A click moves to the next of the image's states (frames), wrapping after
// the last, and sends the value. A double-click counts as a click.
class IBSwitchControl : public IBitmapControl {
public:
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = -1);
  IBSwitchControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = -1);
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
};

// A slider's events: the value jumps to the pointer on a press, then follows
// relative drags; the wheel steps it.
class ISliderControlBase : public IControl {
public:
  ISliderControlBase(const IRECT& bounds, int paramIdx = -1, EDirection dir = EDirection::Vertical,
                     double gearing = DEFAULT_GEARING, float handleSize = 0.f);
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  void OnResize() override;
  bool IsMouseDown() const { return mMouseDown; }
  const IRECT& GetTrackBounds() const { return mTrackBounds; }

protected:
  // Points of travel for the whole range.
  float Travel() const;
  EDirection mDirection;
  double mGearing;
  IRECT mTrackBounds;
  float mHandleSize;
  DragValue mDrag;
  bool mMouseDown = false;
  bool mHideCursorOnDrag = true;
};

// An image handle sliding over an image track.
class IBSliderControl : public ISliderControlBase, public IBitmapBase {
public:
  IBSliderControl(float x, float y, float trackLength, const IBitmap& handleBitmap,
                  const IBitmap& trackBitmap, int paramIdx = -1, EDirection dir = EDirection::Vertical,
                  double gearing = DEFAULT_GEARING);
  void Draw(IGraphics& g) override;
  void OnResize() override;
  void OnRescale() override;
  // The handle's rectangle for a value; value < 0 means the current value.
  IRECT GetHandleBounds(double value = -1.0) const;

protected:
  IBitmap mTrackBitmap;
};

// A knob's events: relative drags along one direction over the knob's drag
// bounds, the wheel steps the value.
class IKnobControlBase : public IControl {
public:
  IKnobControlBase(const IRECT& bounds, int paramIdx = -1, EDirection direction = EDirection::Vertical,
                   double gearing = DEFAULT_GEARING);
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  virtual IRECT GetKnobDragBounds() const { return mTargetRECT; }
  bool IsMouseDown() const { return mMouseDown; }

protected:
  EDirection mDirection;
  double mGearing;
  DragValue mDrag;
  bool mMouseDown = false;
  bool mHideCursorOnDrag = true;
};

// A film-strip knob: one frame of the strip per value.
class IBKnobControl : public IKnobControlBase, public IBitmapBase {
public:
  IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx = -1,
                EDirection direction = EDirection::Vertical, double gearing = DEFAULT_GEARING);
  // The strip's frame is centred in bounds.
  IBKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = -1,
                EDirection direction = EDirection::Vertical, double gearing = DEFAULT_GEARING);
  void Draw(IGraphics& g) override;
  void OnRescale() override { OnRescaleBitmap(); }
};

// The bottom-right handle that changes the draw scale while dragged.
class ICornerResizerControl : public IControl {
public:
  ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color,
                        const IColor& mouseOverColor, const IColor& dragColor);
  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override {}
  // Places the square in the corner of the graphics at its current scale.
  void OnRescale() override;
  float GetSize() const { return mSize; }

private:
  float mSize;
  IColor mColor, mMouseOverColor, mDragColor;
  bool mDragging = false;
  float mDownX = 0.f, mDownY = 0.f;
};
} // namespace igraphics
} // namespace iplug
