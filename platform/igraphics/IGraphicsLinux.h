#pragma once
// The Linux window platform: the editor as an X11 child window of the
// host's window, drawn by the Cairo back end into its backing image and
// copied to the window region by region. Everything runs on the host's main
// thread: the host's run loop watches the X connection (GetEventFD, then
// ProcessEvents) and calls OnFrameTimer every 1000 / FPS ms; nothing here
// starts a thread or a timer of its own.
//
// Opened without a parent, the editor has no window and draws only into its
// backing image (for pictures of the editor). Resources are found in the
// Contents/Resources folder of the bundle this code was loaded from, then in
// the shared folder.

#include <functional>
#include <memory>

#include "IGraphicsCairo.h"

namespace iplug {
namespace igraphics {
class IGraphicsLinux : public IGraphicsCairo {
public:
  IGraphicsLinux(IEditorDelegate& dlg, int w, int h, int fps = 0, float scale = 1.f);
  ~IGraphicsLinux() override;

  // pParent carries the host's X window id in its value (not a pointer to
  // it); null opens without a window. Returns this object, or null when the
  // display or the parent cannot be reached.
  void* OpenWindow(void* pParent) override;
  void CloseWindow() override;
  bool WindowIsOpen() const override { return mOpen; }
  void HideMouseCursor(bool hide = true, bool lock = true) override;

  int GetEventFD() const override;
  void ProcessEvents() override;
  void OnFrameTimer() override;
  void SetSizeChangedFunc(std::function<void(int pixelW, int pixelH)> func) override {
    mSizeChanged = std::move(func);
  }
  bool WritePNG(const char* path) override;

  // The editor's X window (0 without one).
  unsigned long GetXWindow() const;
  // Resizes the X window to the size the host gave (pixels); the drawing
  // keeps its own size.
  void SetWindowSize(int pixelW, int pixelH) override;

protected:
  void PlatformResize() override;

private:
  struct X11;
  // Draws what is dirty and copies it, with any exposed area, to the window.
  void Present();
  // Takes the keyboard while the text entry is open, and gives it back.
  void UpdateKeyboardFocus(unsigned long time);

  std::unique_ptr<X11> mX;
  bool mOpen = false;
  std::function<void(int, int)> mSizeChanged;
};
} // namespace igraphics
} // namespace iplug
