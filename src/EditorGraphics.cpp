#include "EditorGraphics.h"

#include "IGraphicsLinux.h"

namespace iplug {
namespace igraphics {
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int width, int height, int fps, float scale) {
  auto* graphics = new IGraphicsLinux(dlg, width, height, fps, scale);
  // Resources: the bundle's own first, then the shared folder under this name.
  graphics->SetBundleID("com.Brackfern.vst3.Umbergrove");
  graphics->SetSharedResourcesSubPath("Umbergrove");
  return graphics;
}
} // namespace igraphics
} // namespace iplug

iplug::igraphics::IGraphics* EditorGraphicsFactory::operator()() const {
  return iplug::igraphics::MakeGraphics(*mPlug, 400, 450, 60, 1.f);
}
