#pragma once
// The plug-in's side of a graphics editor: it makes the graphics object when
// the host opens the editor, lays it out, sends parameter values to its
// controls and deletes it when the editor closes. It knows the graphics
// object only through IGraphicsEditor, so neither a drawing library nor a
// window system reaches the plug-in's core.
//
// Threads: everything here runs on the host's UI (main) thread: the window
// calls, the value sends, the layout and the idle tick. The audio thread never
// touches the editor.

#include <functional>
#include <memory>

#include "IPlugEditorDelegate.h"

namespace iplug {
namespace igraphics {
class IGraphics;
struct IKeyPress;

// What the delegate needs of the graphics object; IGraphics implements it.
class IGraphicsEditor {
public:
  virtual ~IGraphicsEditor() = default;

  // The object itself as the graphics class, for the layout.
  virtual IGraphics* GetGraphics() = 0;
  // Opens the window inside pParent (the platform's parent window; null for
  // an offscreen surface). Returns the platform's view, or null.
  virtual void* OpenWindow(void* pParent) = 0;
  // Closes the window, once for every successful OpenWindow. The controls
  // live until the object is deleted.
  virtual void CloseWindow() = 0;
  // The editor's size in points and its draw scale.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual float GetDrawScale() const = 0;
  // Frames per second of the editor's drawing.
  virtual int FPS() const { return 0; }
  virtual void Resize(int w, int h, float scale) = 0;
  // Every control linked to paramIdx shows the value. The controls do not
  // report it back: it comes from the delegate.
  virtual void SetControlValueFromDelegate(int paramIdx, double normalizedValue) = 0;

  // ---- For the format wrapper that hosts the window ----
  // The screen's pixels per point (a host's content scale).
  virtual float GetScreenScale() const { return 1.f; }
  virtual void SetScreenScale(float scale) {}
  // The window's size in pixels: points x draw scale x screen scale.
  virtual int PixelWidth() const { return Width(); }
  virtual int PixelHeight() const { return Height(); }
  // A key the host passes on (coordinates in points); true when it was used.
  virtual bool OnKeyDown(float x, float y, const IKeyPress& key) { return false; }
  // A window platform whose events arrive on a connection the host's loop
  // watches: its descriptor (-1 for none), the drain of its pending events,
  // and the frame tick (every 1000 / FPS ms) that draws what is dirty.
  virtual int GetEventFD() const { return -1; }
  virtual void ProcessEvents() {}
  virtual void OnFrameTimer() {}
  // The host sized the window (pixels); the drawing keeps its own size.
  virtual void SetWindowSize(int pixelW, int pixelH) {}
  // Called with the new pixel size whenever the editor changes its own size
  // (the corner resizer, a new screen scale), so the wrapper can ask its host.
  virtual void SetSizeChangedFunc(std::function<void(int pixelW, int pixelH)> func) {}
  // Draws what is dirty and writes the picture as a PNG file; false when the
  // platform has no picture to write.
  virtual bool WritePNG(const char* path) { return false; }
};

class IGEditorDelegate : public IEditorDelegate {
public:
  using MakeGraphicsFunc = std::function<IGraphicsEditor*()>;
  using LayoutFunc = std::function<void(IGraphics* pGraphics)>;

  explicit IGEditorDelegate(int nParams);
  // Deletes an editor the host left open.
  ~IGEditorDelegate() override;

  // Installed by the plug-in's constructor. The factory returns a new
  // graphics object (an IGraphics) owned by the delegate; the layout fills it.
  MakeGraphicsFunc mMakeGraphicsFunc;
  LayoutFunc mLayoutFunc;

  // The host shows the editor: makes the graphics object (restoring the size
  // and scale of the last close), opens its window, runs the layout and then
  // OnUIOpen. Returns the platform's view; null when no factory is installed.
  // If anything on the way throws, no graphics object is kept. While an
  // editor is open, a second call only returns its view.
  void* OpenWindow(void* pParent);
  // The host hides the editor: OnUIClose, then the graphics object is dropped
  // (GetUI() is null from here), its window closed and the object deleted with
  // its controls. Nothing happens while no editor is open.
  void CloseWindow();
  bool IsEditorOpen() const { return mGraphics != nullptr; }
  // The open editor's size in points and draw scale, else the ones remembered
  // from the last close; false when there are neither.
  bool GetEditorSize(int& w, int& h, float& scale) const;

  // The open editor's graphics object, null while none is open. Graphics is
  // IGraphics by default; it need only be complete where this is called.
  template <typename Graphics = IGraphics> Graphics* GetUI() const {
    return static_cast<Graphics*>(mGraphics.get());
  }

  // Runs the installed layout on pGraphics: at every opening, and whenever
  // the graphics object lays itself out again.
  void LayoutUI(IGraphics* pGraphics);

  // The value reaches the open editor's controls (nothing while no editor
  // is open), then OnParamChangeUI runs.
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;

  // The idle tick: a format wrapper calls it every kIdleTimerMs on the host's
  // UI thread (VST3: a run-loop timer while its view exists; AAX: the host's
  // idle call). Never on the audio thread. The plug-in base answers it.
  virtual void OnTimer() {}

private:
  // The factory's new object, or null when none is installed.
  std::unique_ptr<IGraphicsEditor> CreateGraphics();

  std::unique_ptr<IGraphicsEditor> mGraphics;
  void* mView = nullptr;
  // Size and scale at the last close, applied at the next opening.
  int mLastWidth = 0;
  int mLastHeight = 0;
  float mLastScale = 0.f;
};
} // namespace igraphics
} // namespace iplug
