#pragma once
// The Windows graphics object: GDI+ draws the primitives into a backing
// image of the graphics' pixel size, and a child window (HWND) of the host's
// window shows it and feeds the mouse and keys to the controls. Images and
// fonts are read from the resources (RCDATA, named by file name) of the
// module set with SetWinModuleHandle, then from the resource folders.
// windows.h and the GDI+ headers stay inside the implementation.
//
// Threads: the host's main thread only, like the window it lives in.

#include <cstdint>
#include <memory>

#include "IGraphics.h"

namespace iplug {
namespace igraphics {
class IGraphicsWin : public IGraphics {
public:
  IGraphicsWin(IEditorDelegate& dlg, int w, int h, int fps = 0, float scale = 1.f);
  ~IGraphicsWin() override;

  // pParent is the parent HWND; returns the editor's own HWND, or null when
  // the window could not be made. A null parent opens an offscreen surface
  // (no window, null returned) that the caller draws with RedrawIfDirty.
  void* OpenWindow(void* pParent) override;
  void CloseWindow() override;
  bool WindowIsOpen() const override;
  void HideMouseCursor(bool hide = true, bool lock = true) override;
  // The editor's window while open, else null.
  void* GetWindow() const;

  void FillRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend = nullptr) override;
  void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend = nullptr,
                float thickness = 1.f) override;
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* pBlend = nullptr,
                float thickness = 1.f) override;
  using IGraphics::DrawBitmap;
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, float srcX, float srcY,
                  const IBlend* pBlend = nullptr) override;
  void DrawText(const IText& text, const char* str, const IRECT& bounds,
                const IBlend* pBlend = nullptr) override;
  float MeasureText(const IText& text, const char* str, IRECT& bounds) override;
  void PathClear() override;
  void PathMoveTo(float x, float y) override;
  void PathLineTo(float x, float y) override;
  void PathClose() override;
  void PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options = IStrokeOptions(),
                  const IBlend* pBlend = nullptr) override;
  void PathFill(const IPattern& pattern, const IBlend* pBlend = nullptr) override;

  // Module resources first, then the folders of IGraphics.
  bool LocateResource(const char* fileName, std::string& fullPath) const override;

  // The backing image: premultiplied ARGB, one uint32_t per pixel, rows of
  // width pixels. Valid until the next resize.
  const uint32_t* GetPixels(int& width, int& height) const;
  // One pixel of the backing image, alpha undone; transparent outside.
  IColor GetPixel(int x, int y) const;

protected:
  std::shared_ptr<APIBitmap> LoadAPIBitmap(const char* path, int scale) override;
  bool LoadAPIFont(const char* fontID, const char* path) override;
  void BeginRegion(const IRECT& region) override;
  void BeginClip(const IRECT& clip) override;
  void EndClip() override;
  void EndRegion() override;
  void PlatformResize() override;

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};
} // namespace igraphics
} // namespace iplug
