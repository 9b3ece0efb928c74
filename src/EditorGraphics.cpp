#include "EditorGraphics.h"

#include "IGraphicsLinux.h"

#include <memory>

namespace iplug {
namespace igraphics {
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int width, int height, int fps, float scale) {
  // Held until the settings are made: if one throws, the object is freed.
  auto graphics = std::make_unique<IGraphicsLinux>(dlg, width, height, fps, scale);
  // Resources: the bundle's own first, then the shared folder under this name.
  graphics->SetBundleID("com.Brackfern.vst3.Umbergrove");
  graphics->SetSharedResourcesSubPath("Umbergrove");
  return graphics.release();
}
} // namespace igraphics
} // namespace iplug
