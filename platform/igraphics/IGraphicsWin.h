#pragma once
// The Windows platform: a child window (HWND) of the host's window shows the
// GDI+ back end's image, redrawn at the editor's frame rate, and passes the
// mouse and keys to the controls. windows.h stays inside the implementation.
//
// Threads: the host's main thread only, like the window it lives in.

#include <memory>

#include "IGraphicsGdiplus.h"

namespace iplug {
namespace igraphics {
class IGraphicsWin : public IGraphicsGdiplus {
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

protected:
  void PlatformResize() override;

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};
} // namespace igraphics
} // namespace iplug
