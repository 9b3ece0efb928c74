#pragma once
// The editor's layout.
//
// Threads: the host's main thread, inside the opening of the editor.

#include "IGraphicsStructs.h"

namespace iplug {
namespace igraphics {
class IGraphics;
} // namespace igraphics
} // namespace iplug

// The tag by which the plug-in finds the spectrum display again.
constexpr int kSpectrumControlTag = 0;

// Fills a fresh graphics object with the whole editor: background, font,
// corner resizer, six switches, two sliders, three knobs and the spectrum
// display, then the draw-scale limits and mouse-over tracking; uiReady is set
// last.
void EditorLayout(iplug::igraphics::IGraphics* pGraphics, bool& uiReady);

// The spectrum display's style: black field, frame and grid colours, the
// small label text.
iplug::igraphics::IVStyle SpectrumStyle();
