#pragma once
// The editor's layout and the graphics factory it is laid out on.
//
// Threads: the host's main thread, inside the opening of the editor.

namespace iplug {
namespace igraphics {
class IGraphics;
class IGEditorDelegate;

// Makes the editor's graphics object for the platform, owned by the caller.
// PROVISIONAL: until the windowed platforms land, src/EditorGraphics.cpp
// makes an offscreen one (IGraphicsOffscreen).
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale);
} // namespace igraphics
} // namespace iplug

// The tag by which the plug-in finds the spectrum display again.
constexpr int kSpectrumControlTag = 0;

// Fills a fresh graphics object with the whole editor: background, font,
// corner resizer, six switches, two sliders, three knobs and the spectrum
// display, then the draw-scale limits and mouse-over tracking; uiReady is set
// last.
void EditorLayout(iplug::igraphics::IGraphics* pGraphics, bool& uiReady);
