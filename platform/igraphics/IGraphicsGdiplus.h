#pragma once
// The GDI+ drawing back end: anti-aliased primitives, PNG images and fonts,
// drawn into a backing image of the graphics' pixel size. Images and fonts
// are read from the resources (RCDATA, named by file name) of the module set
// with SetWinModuleHandle, then from the resource folders. The GDI+ headers
// stay inside the implementation.
//
// Threads: the editor's thread only.

#include <cstdint>
#include <memory>

#include "IGraphics.h"

namespace iplug {
namespace igraphics {
class IGraphicsGdiplus : public IGraphics {
public:
  IGraphicsGdiplus(IEditorDelegate& dlg, int w, int h, int fps = 0, float scale = 1.f);
  ~IGraphicsGdiplus() override;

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
