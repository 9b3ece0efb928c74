#pragma once
// The base of every control, and the two mix-in bases for image and vector
// controls.
//
// A control linked to a parameter talks to the graphics object's delegate
// (iplug::IEditorDelegate): it reads the parameter (GetParam) for its texts,
// default and shape, and sends its normalised value with
// SendParameterValueFromUI; the graphics object opens and closes the host's
// edit gesture (Begin/EndInformHostOfParamChangeFromUI) around each press,
// wheel turn, double-click and text entry.
//
// Threads: the editor's thread only.

#include <functional>
#include <string>
#include <vector>

#include "IGraphics.h"
#include "IGraphicsConstants.h"

namespace iplug {
namespace igraphics {
class IControl;
using IActionFunction = std::function<void(IControl*)>;

class IControl {
public:
  IControl(const IRECT& bounds, int paramIdx = -1, IActionFunction actionFunc = nullptr);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // ---- Mouse (points); the defaults are documented per call ----
  // Right button: opens the text entry.
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod) {}
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {}
  // Resets the value to the parameter's default.
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {}
  // Marks the control hovered and redraws it.
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  // Clears the hover mark and redraws when it was set.
  virtual void OnMouseOut();
  // The rectangle was set (also when the control is attached).
  virtual void OnResize() {}
  // The screen scale changed: images are swapped for the new scale.
  virtual void OnRescale() {}
  // After AttachControl.
  virtual void OnAttached() {}
  // Text entry of a control without parameter.
  virtual void OnTextEntryCompletion(const char* str, int valIdx) {}
  virtual void Draw(IGraphics& g) = 0;
  virtual bool IsHit(float x, float y) const { return mTargetRECT.Contains(x, y); }
  // The value under a point; 0 for a one-value control.
  virtual int GetValIdxForPos(float x, float y) const { return NVals() > 1 ? -1 : 0; }

  // ---- Values (normalised 0..1) and parameters ----
  int NVals() const { return static_cast<int>(mVals.size()); }
  double GetValue(int valIdx = 0) const;
  void SetValue(double value, int valIdx = 0);
  int GetParamIdx(int valIdx = 0) const;
  void SetParamIdx(int paramIdx, int valIdx = 0);
  bool LinkedToParam(int paramIdx) const;
  // The bound parameter, through the delegate; null without one.
  const IParam* GetParam(int valIdx = 0) const;
  // Sets the value(s) to the parameter default(s) and sends them (-1: all).
  void SetValueToDefault(int valIdx = -1);
  // A value from outside the editor: no sending back.
  virtual void SetValueFromDelegate(double value, int valIdx = 0);
  // A value the user typed: set and sent.
  virtual void SetValueFromUserInput(double value, int valIdx = 0);

  // Marks the control for redrawing; with triggerAction the value(s) are sent
  // to the parameter(s) (valIdx -1: all) and the action function runs.
  virtual void SetDirty(bool triggerAction = true, int valIdx = -1);
  bool IsDirty() const { return mDirty; }
  void SetClean() { mDirty = false; }

  // ---- State ----
  // A disabled control draws at blend weight 0.25 and gets no mouse events.
  virtual void SetDisabled(bool disable);
  bool IsDisabled() const { return mDisabled; }
  void Hide(bool hide);
  bool IsHidden() const { return mHidden; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  bool GetMouseIsOver() const { return mMouseIsOver; }
  bool GetMouseDblAsSingleClick() const { return mDblAsSingleClick; }
  void SetMouseDblAsSingleClick(bool single) { mDblAsSingleClick = single; }
  void DisablePrompt(bool disable) { mDisablePrompt = disable; }
  bool IsPromptDisabled() const { return mDisablePrompt; }
  // Opens the text entry for the value, unless prompting is disabled or no
  // parameter is bound.
  void PromptUserInput(int valIdx = 0);

  // ---- Geometry: the drawing rectangle and the hit (target) rectangle ----
  const IRECT& GetRECT() const { return mRECT; }
  void SetRECT(const IRECT& bounds) { mRECT = bounds; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  void SetTargetRECT(const IRECT& bounds) { mTargetRECT = bounds; }
  void SetTargetAndDrawRECTs(const IRECT& bounds) {
    mRECT = mTargetRECT = bounds;
    OnResize();
  }

  const IText& GetText() const { return mText; }
  void SetText(const IText& text) { mText = text; }
  const IBlend& GetBlend() const { return mBlend; }
  void SetBlend(const IBlend& blend) { mBlend = blend; }
  int GetTag() const { return mTag; }
  const std::string& GetGroup() const { return mGroup; }
  void SetActionFunction(IActionFunction func) { mActionFunc = std::move(func); }

  IGraphics* GetUI() const { return mGraphics; }
  IEditorDelegate* GetDelegate() const { return mGraphics ? mGraphics->GetDelegate() : nullptr; }
  // Called by IGraphics::AttachControl.
  void SetAttached(IGraphics* pGraphics, int tag, const char* group);

protected:
  IRECT mRECT;
  IRECT mTargetRECT;
  IText mText = DEFAULT_TEXT;
  IBlend mBlend;
  bool mMouseIsOver = false;
  bool mDisablePrompt = true;
  bool mDblAsSingleClick = false;

private:
  struct Val {
    int paramIdx;
    double value;
  };
  std::vector<Val> mVals;
  IGraphics* mGraphics = nullptr;
  IActionFunction mActionFunc;
  int mTag = -1;
  std::string mGroup;
  bool mDirty = true;
  bool mDisabled = false;
  bool mHidden = false;
  bool mIgnoreMouse = false;
};

// Holds an image for a control and swaps it when the screen scale changes.
class IBitmapBase {
public:
  explicit IBitmapBase(const IBitmap& bitmap) : mBitmap(bitmap) {}
  virtual ~IBitmapBase() = default;
  void AttachIControl(IControl* pControl) { mControl = pControl; }
  void OnRescaleBitmap() {
    if (mControl && mControl->GetUI())
      mBitmap = mControl->GetUI()->GetScaledBitmap(mBitmap);
  }
  const IBitmap& GetBitmap() const { return mBitmap; }

protected:
  IBitmap mBitmap;
  IControl* mControl = nullptr;
};

// Holds a vector style, a label and the rectangles of a vector control.
class IVectorBase {
public:
  IVectorBase(const IVStyle& style, bool labelInWidget = false, bool valueInWidget = false)
      : mStyle(style), mLabelInWidget(labelInWidget), mValueInWidget(valueInWidget) {}
  virtual ~IVectorBase() = default;

  void AttachIControl(IControl* pControl, const char* label) {
    mControl = pControl;
    mLabelStr = label ? label : "";
  }
  virtual void SetStyle(const IVStyle& style) { mStyle = style; }
  const IVStyle& GetStyle() const { return mStyle; }
  const IColor& GetColor(EVColor c) const { return mStyle.colorSpec.GetColor(c); }
  const char* GetLabelStr() const { return mLabelStr.c_str(); }

  // Fills rect with the style's background colour at the control's blend.
  virtual void DrawBackground(IGraphics& g, const IRECT& rect);
  virtual void DrawWidget(IGraphics& g) {}
  virtual void DrawLabel(IGraphics& g);
  virtual void DrawValue(IGraphics& g, bool mouseOver);
  // A plain pressable shape: filled, framed, highlighted while hovered.
  virtual void DrawPressableShape(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver,
                                  bool disabled);

  // Splits parent into label, widget and value rectangles as the style's
  // flags say; returns the rectangle the mouse should hit.
  IRECT MakeRects(const IRECT& parent, bool hasHandle = false);
  const IRECT& GetWidgetBounds() const { return mWidgetBounds; }
  const IRECT& GetLabelBounds() const { return mLabelBounds; }
  const IRECT& GetValueBounds() const { return mValueBounds; }

protected:
  IVStyle mStyle;
  bool mLabelInWidget;
  bool mValueInWidget;
  IControl* mControl = nullptr;
  std::string mLabelStr;
  std::string mValueStr;
  IRECT mWidgetBounds, mLabelBounds, mValueBounds;
};
} // namespace igraphics
} // namespace iplug
