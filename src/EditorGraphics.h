#pragma once
// The editor's graphics factory: the plug-in's constructor installs
// EditorGraphicsFactory in its editor delegate, which calls it each time the
// host opens the editor; MakeGraphics makes the platform's graphics object
// with the settings it needs before anything is loaded.

#include "IGraphics.h"

namespace iplug {
namespace igraphics {
// A new graphics object of w x h points at fps and the draw scale, owned by
// the caller.
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int width, int height, int fps, float scale);
} // namespace igraphics
} // namespace iplug

// Holds only the plug-in, as its editor delegate. Each deliverable defines
// MakeGraphics for its platform.
struct EditorGraphicsFactory {
  iplug::igraphics::IGEditorDelegate* mPlug;
  iplug::igraphics::IGraphics* operator()() const {
    return iplug::igraphics::MakeGraphics(*mPlug, 400, 450, 60, 1.f);
  }
};
