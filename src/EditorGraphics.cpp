// PROVISIONAL graphics factory: an offscreen graphics object, which draws
// into an image and has no window, stands in until the platforms' own
// factory replaces this file.

#include "EditorLayout.h"
#include "IGraphicsOffscreen.h"

namespace iplug {
namespace igraphics {
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale) {
  auto* pGraphics = new IGraphicsOffscreen(dlg, w, h, fps, scale);
  pGraphics->SetBundleID("com.Brackfern.vst3.Umbergrove");
  pGraphics->SetSharedResourcesSubPath("Umbergrove");
  return pGraphics;
}
} // namespace igraphics
} // namespace iplug
