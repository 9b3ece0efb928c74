#pragma once
// A platform without a window: the editor draws into its backing image,
// which a caller reads or writes to a PNG file. Used for pictures of the
// editor and by the tests; events are fed in by the caller.

#include "IGraphicsCairo.h"

namespace iplug {
namespace igraphics {
class IGraphicsOffscreen : public IGraphicsCairo {
public:
  IGraphicsOffscreen(IEditorDelegate& dlg, int w, int h, int fps = 0, float scale = 1.f)
      : IGraphicsCairo(dlg, w, h, fps, scale) {}

  void* OpenWindow(void* pParent) override;
  void CloseWindow() override { mOpen = false; }
  bool WindowIsOpen() const override { return mOpen; }

private:
  bool mOpen = false;
};
} // namespace igraphics
} // namespace iplug
