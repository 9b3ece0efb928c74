#pragma once
// The editor's graphics factory: the plug-in's constructor installs
// EditorGraphicsFactory in its editor delegate, which calls it each time the
// host opens the editor; MakeGraphics makes the platform's graphics object
// with the settings it needs before anything is loaded.

#include "IGraphics.h"

// Holds only the plug-in, as its editor delegate. Each deliverable defines
// MakeGraphics for its platform.
struct EditorGraphicsFactory {
  iplug::igraphics::IGEditorDelegate* mPlug;
  iplug::igraphics::IGraphics* operator()() const {
    return iplug::igraphics::MakeGraphics(*mPlug, 400, 450, 60, 1.f);
  }
};
