#pragma once
// The editor's graphics object: it owns the controls, routes mouse and key
// events to them, tracks what is dirty and redraws only that, keeps the draw
// scale, and finds and caches images and fonts. It knows neither the drawing
// library nor the window system: a drawing back end implements the
// primitives (IGraphicsCairo) and a platform class owns the window or the
// offscreen image (IGraphicsOffscreen).
//
// Threads: everything here runs on the editor's thread (the host's main
// thread). Nothing is thread-safe and nothing needs to be.

#ifdef _WIN32
// windows.h renames Win32 functions by macros (LoadBitmap, DrawText) that
// would rename these methods in a file that includes it too, and only there:
// it is included once here, before any declaration, and the macros dropped.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef DrawText
#undef LoadBitmap
#endif

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IGraphicsConstants.h"
#include "IGraphicsEditorDelegate.h"
#include "IGraphicsStructs.h"

namespace iplug {
class IEditorDelegate;
class IParam;

namespace igraphics {
class IControl;
class ICornerResizerControl;

// A decoded image, owned by the drawing back end; sizes in pixels.
class APIBitmap {
public:
  APIBitmap(int width, int height, int scale) : mWidth(width), mHeight(height), mScale(scale) {}
  virtual ~APIBitmap() = default;
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  // The scale the file was made for: 2 for a "@2x" file.
  int GetScale() const { return mScale; }

private:
  int mWidth, mHeight, mScale;
};

// An image with its frames, as the controls see it. Sizes in points: the
// pixel size divided by the file's scale, truncated; a frame is the size in
// points divided by the frame count. An image that could not be loaded is
// empty: no frames, every size 0, and drawing it draws nothing.
class IBitmap {
public:
  IBitmap() = default;
  IBitmap(std::shared_ptr<APIBitmap> api, int nFrames, bool framesAreHorizontal, const std::string& name)
      : mAPIBitmap(std::move(api)), mN(mAPIBitmap ? nFrames : 0), mFramesAreHorizontal(framesAreHorizontal),
        mResourceName(name) {}

  int W() const { return mAPIBitmap ? mAPIBitmap->GetWidth() / mAPIBitmap->GetScale() : 0; }
  int H() const { return mAPIBitmap ? mAPIBitmap->GetHeight() / mAPIBitmap->GetScale() : 0; }
  int N() const { return mN; }
  int FW() const { return mN > 0 ? (mFramesAreHorizontal ? W() / mN : W()) : 0; }
  int FH() const { return mN > 0 ? (mFramesAreHorizontal ? H() : H() / mN) : 0; }
  int GetScale() const { return mAPIBitmap ? mAPIBitmap->GetScale() : 0; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  bool IsValid() const { return mAPIBitmap && mN > 0; }
  const std::string& GetResourceName() const { return mResourceName; }
  APIBitmap* GetAPIBitmap() const { return mAPIBitmap.get(); }

private:
  std::shared_ptr<APIBitmap> mAPIBitmap;
  int mN = 0;
  bool mFramesAreHorizontal = false;
  std::string mResourceName;
};

class IGraphics : public IGraphicsEditor {
public:
  // The delegate supplies the parameters and receives the edits (see
  // IControl). Width and height are in points.
  IGraphics(IEditorDelegate& dlg, int w, int h, int fps = 0, float scale = 1.f);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  IEditorDelegate* GetDelegate() const { return &mDelegate; }
  IGraphics* GetGraphics() override { return this; }

  // ---- Platform: the window or offscreen image ----
  // Opens the view (a child of pParent where the platform has windows) and
  // marks everything dirty. Layout and values come from the delegate.
  virtual void* OpenWindow(void* pParent) = 0;
  virtual void CloseWindow() = 0;
  virtual bool WindowIsOpen() const = 0;
  // Hides or shows the pointer; lock keeps it in place while hidden.
  virtual void HideMouseCursor(bool hide = true, bool lock = true) {
    mCursorHidden = hide;
    mCursorLocked = hide && lock;
  }
  bool IsCursorHidden() const { return mCursorHidden; }

  // ---- Drawing primitives (the back end), coordinates in points ----
  virtual void FillRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend = nullptr) = 0;
  // Strokes the rectangle's outline, centred on its edges.
  virtual void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend = nullptr,
                        float thickness = 1.f) = 0;
  virtual void DrawLine(const IColor& color, float x1, float y1, float x2, float y2,
                        const IBlend* pBlend = nullptr, float thickness = 1.f) = 0;
  // Draws the bitmap at its own size with (srcX, srcY) of the image (points)
  // at the bounds' top-left corner, clipped to the bounds.
  virtual void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, float srcX, float srcY,
                          const IBlend* pBlend = nullptr) = 0;
  // Text aligned in the box by the style's alignments.
  virtual void DrawText(const IText& text, const char* str, const IRECT& bounds,
                        const IBlend* pBlend = nullptr) = 0;
  // The width of the text's advance, in points; bounds gets its box.
  virtual float MeasureText(const IText& text, const char* str, IRECT& bounds) = 0;
  virtual void PathClear() = 0;
  virtual void PathMoveTo(float x, float y) = 0;
  virtual void PathLineTo(float x, float y) = 0;
  virtual void PathClose() = 0;
  // Both consume the path.
  virtual void PathStroke(const IPattern& pattern, float thickness,
                          const IStrokeOptions& options = IStrokeOptions(),
                          const IBlend* pBlend = nullptr) = 0;
  virtual void PathFill(const IPattern& pattern, const IBlend* pBlend = nullptr) = 0;

  // Frame 1 is the first; frames beyond the count are clamped.
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame = 1, const IBlend* pBlend = nullptr);
  // A vertical line at x (a fraction of the width) from top to bottom of bounds.
  void DrawVerticalLine(const IColor& color, const IRECT& bounds, float x, const IBlend* pBlend = nullptr,
                        float thickness = 1.f);
  void DrawVerticalLine(const IColor& color, float xi, float yLo, float yHi, const IBlend* pBlend = nullptr,
                        float thickness = 1.f);
  void DrawHorizontalLine(const IColor& color, float yi, float xLo, float xHi, const IBlend* pBlend = nullptr,
                          float thickness = 1.f);
  // Lines every gridSizeH points across and every gridSizeV points down,
  // inside the bounds (not on their edges).
  void DrawGrid(const IColor& color, const IRECT& bounds, float gridSizeH, float gridSizeV,
                const IBlend* pBlend = nullptr, float thickness = 1.f);

  // ---- Resources ----
  // Looks for name at the target scale first ("name@2x.png" for 2), then the
  // larger and then the smaller scales; 0 takes the screen's scale rounded up.
  // Decoded images are cached by name and scale. A missing or unreadable file
  // gives an empty bitmap.
  IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false,
                     int targetScale = 0);
  // The same image for the current screen scale.
  IBitmap GetScaledBitmap(const IBitmap& src);
  // Makes a font file available under fontID; false when it is missing or
  // unreadable (text in that font then falls back to a font the back end has).
  bool LoadFont(const char* fontID, const char* fileNameOrPath);
  // Finds a resource file: an existing path as given, then each resource
  // folder in turn, then the shared folder ($XDG_DATA_HOME, or
  // ~/.local/share, followed by the shared-resources sub-path).
  virtual bool LocateResource(const char* fileName, std::string& fullPath) const;
  void AddResourcePath(const std::string& dir) { mResourcePaths.push_back(dir); }
  void SetBundleID(const char* id) { mBundleID = id ? id : ""; }
  const char* GetBundleID() const { return mBundleID.c_str(); }
  void SetSharedResourcesSubPath(const char* path) { mSharedResourcesSubPath = path ? path : ""; }
  const char* GetSharedResourcesSubPath() const { return mSharedResourcesSubPath.c_str(); }
  // The module whose resources a Windows platform reads; kept, not used here.
  void SetWinModuleHandle(void* instance) { mWinModuleHandle = instance; }
  void* GetWinModuleHandle() const { return mWinModuleHandle; }

  // ---- Controls ----
  // Takes ownership. A tag other than kNoTag makes the control findable.
  IControl* AttachControl(IControl* pControl, int tag = -1, const char* group = "");
  // A bitmap control without parameter at the front of the list.
  void AttachBackground(const char* fileName);
  // The corner resizer is kept apart from the control list and drawn last,
  // size / draw scale points square in the bottom-right corner.
  void AttachCornerResizer(EUIResizerMode sizeMode = EUIResizerMode::Scale, bool layoutOnResize = false,
                           const IColor& color = COLOR_TRANSLUCENT,
                           const IColor& mouseOverColor = COLOR_BLACK, const IColor& dragColor = COLOR_BLACK,
                           float size = 20.f);
  ICornerResizerControl* GetCornerResizer() const { return mCornerResizer.get(); }
  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int idx) const;
  IControl* GetControlWithTag(int tag) const;
  void RemoveAllControls();
  // Disables or enables every control linked to paramIdx.
  void DisableControl(int paramIdx, bool disable);
  void ForControlWithParam(int paramIdx, const std::function<void(IControl&)>& func);
  // A value from outside the editor: every control linked to paramIdx takes
  // it (normalised) and is redrawn; nothing is sent back.
  void SetControlValueFromDelegate(int paramIdx, double normalizedValue);
  void SetAllControlsDirty();

  // ---- Size and scale ----
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const override { return mFPS; }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const override { return mScreenScale; }
  int GetRoundedScreenScale() const;
  // Pixels per point of the backing image.
  float GetBackingPixelScale() const { return mDrawScale * mScreenScale; }
  // Size of the backing image in pixels.
  int PixelWidth() const override;
  int PixelHeight() const override;
  // Clamps the scale into the limits; redraws everything when anything changed.
  void Resize(int w, int h, float scale);
  void SetScreenScale(float scale) override;
  void SetScaleConstraints(float lo, float hi);
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }
  EUIResizerMode GetResizerMode() const { return mResizerMode; }
  bool GetLayoutOnResize() const { return mLayoutOnResize; }

  // ---- Mouse and keys (coordinates in points) ----
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  // The platform calls this instead of OnMouseDown for the second press of a
  // double-click; the release that follows goes to OnMouseUp as usual.
  void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  // The pointer moved with no button down.
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  // The pointer left the view.
  void OnMouseOut();
  // True when the key was used (by the text entry).
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;
  void EnableMouseOver(bool enable);
  bool MouseOverEnabled() const { return mEnableMouseOver; }
  // Index of the topmost enabled control under (x, y), or -1. For a hover
  // lookup (mouseOver true) nothing is found while mouse-over tracking is off.
  int GetMouseControlIdx(float x, float y, bool mouseOver = false) const;

  // ---- Text entry ----
  // Opens the in-editor entry over bounds, styled by the control's text
  // style as it is now, holding the parameter's current display text.
  void PromptUserInput(IControl& control, const IRECT& bounds, int valIdx = 0);
  bool IsTextEntryOpen() const { return mTextEntry != nullptr; }
  const char* GetTextEntryString() const;
  const IText* GetTextEntryStyle() const;
  // Return: the text reaches the parameter through its own text parsing.
  void SetControlValueAfterTextEdit(const char* str);
  void CancelTextEntry();

  // ---- Dirty tracking and drawing ----
  // Collects the regions that need drawing; false when there are none.
  bool IsDirty(IRECTList& rects);
  // Draws every control that touches the regions, each clipped to its
  // rectangle grown by 0.75 point; the regions are cleared first.
  void Draw(const IRECTList& rects);
  // One frame: draws what is dirty; false (and no work) when nothing is.
  // pDrawn, when given, receives the regions drawn (points, on whole pixels),
  // for a platform that copies only those to its window.
  bool RedrawIfDirty(IRECTList* pDrawn = nullptr);
  // Counts frames that drew something (for the platform and tests).
  int GetDrawCount() const { return mDrawCount; }

protected:
  // ---- What the back end and platform implement ----
  virtual std::shared_ptr<APIBitmap> LoadAPIBitmap(const char* path, int scale) = 0;
  virtual bool LoadAPIFont(const char* fontID, const char* path) = 0;
  // Prepares drawing into one region (points, aligned to whole pixels):
  // clips to it and clears it.
  virtual void BeginRegion(const IRECT& region) = 0;
  // Restricts drawing to clip within the current region, until EndClip.
  virtual void BeginClip(const IRECT& clip) = 0;
  virtual void EndClip() = 0;
  virtual void EndRegion() = 0;
  // The backing image must match PixelWidth() x PixelHeight().
  virtual void PlatformResize() = 0;

private:
  struct TextEntry;
  IControl* GetMouseControl(float x, float y, bool mouseOver) const;
  void BeginGesture(IControl& control, int valIdx);
  void EndGesture(IControl& control, int valIdx);
  void DrawTextEntry();
  void UpdateCornerResizer();

  IEditorDelegate& mDelegate;
  int mWidth, mHeight, mFPS;
  float mDrawScale;
  float mScreenScale = 1.f;
  float mMinScale, mMaxScale;
  EUIResizerMode mResizerMode = EUIResizerMode::Scale;
  bool mLayoutOnResize = false;
  bool mEnableMouseOver = false;
  bool mCursorHidden = false;
  bool mCursorLocked = false;
  bool mAllDirty = true;
  int mDrawCount = 0;

  std::vector<std::unique_ptr<IControl>> mControls;
  std::map<int, IControl*> mTaggedControls;
  std::unique_ptr<ICornerResizerControl> mCornerResizer;
  IControl* mMouseCapture = nullptr;
  int mMouseCaptureValIdx = -1;
  IControl* mMouseOver = nullptr;
  std::unique_ptr<TextEntry> mTextEntry;
  // Areas to repaint that belong to no control (a closed text entry).
  IRECTList mExtraDirty;

  std::vector<std::string> mResourcePaths;
  std::string mBundleID;
  std::string mSharedResourcesSubPath;
  void* mWinModuleHandle = nullptr;
  std::map<std::string, std::shared_ptr<APIBitmap>> mBitmapCache;
};

// The platform's graphics object for a plug-in's editor, width and height in
// points; the caller owns it. Each deliverable defines it once.
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale);
} // namespace igraphics
} // namespace iplug
