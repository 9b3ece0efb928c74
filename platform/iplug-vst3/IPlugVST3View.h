#pragma once
// The editor's VST3 view. On Linux the editor is an X11 child window of the
// host's window ("X11EmbedWindowID"); under kPlatformTypeOffscreen it opens
// without a window. While attached, the host's run loop (asked of the plug
// frame) drives everything on its main thread: the X connection's descriptor,
// the frame timer at the editor's frame rate, and the framework's idle timer
// calling OnTimer every kIdleTimerMs.
//
// One view at a time holds the editor; a second view's attached is refused
// while another is attached. The view keeps a reference to the plug-in, so a
// host that releases the plug-in first leaves it alive until the view goes.

#include <atomic>
#include <functional>

#include "offscreen/IPlugVST3OffscreenView.h"
#include "vst3/gui.h"

namespace iplug {
class IPlugVST3;
namespace igraphics {
class IGraphicsEditor;
}

class IPlugVST3View final : public Steinberg::IPlugView,
                            public Steinberg::IPlugViewContentScaleSupport,
                            public IOffscreenView {
public:
  explicit IPlugVST3View(IPlugVST3& plug);
  IPlugVST3View(const IPlugVST3View&) = delete;
  IPlugVST3View& operator=(const IPlugVST3View&) = delete;

  Steinberg::tresult queryInterface(const Steinberg::TUID queried, void** obj) override;
  Steinberg::uint32 addRef() override { return ++mRefCount; }
  Steinberg::uint32 release() override;

  // IPlugView
  Steinberg::tresult isPlatformTypeSupported(Steinberg::FIDString type) override;
  Steinberg::tresult attached(void* parent, Steinberg::FIDString type) override;
  Steinberg::tresult removed() override;
  Steinberg::tresult onWheel(float distance) override;
  Steinberg::tresult onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                               Steinberg::int16 modifiers) override;
  Steinberg::tresult onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                             Steinberg::int16 modifiers) override;
  Steinberg::tresult getSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult onSize(Steinberg::ViewRect* newSize) override;
  Steinberg::tresult onFocus(Steinberg::TBool state) override;
  Steinberg::tresult setFrame(Steinberg::IPlugFrame* frame) override;
  Steinberg::tresult canResize() override;
  Steinberg::tresult checkSizeConstraint(Steinberg::ViewRect* rect) override;

  // IPlugViewContentScaleSupport: the screen scale.
  Steinberg::tresult setContentScaleFactor(ScaleFactor factor) override;

  // IOffscreenView
  Steinberg::tresult setDrawScale(float scale) override;
  Steinberg::tresult writePNG(const char* path) override;

private:
  class Handler;
  ~IPlugVST3View();
  igraphics::IGraphicsEditor* Editor() const;
  // The editor changed its own size: ask the host for the new window size.
  void RequestSize(int pixelW, int pixelH);
  void Unregister();
  // Runs a run-loop callback. A host may call removed() (and release the
  // view) from inside it, for instance in answer to an edit; the editor is
  // then closed once the callback has returned, not under its feet.
  void Dispatch(const std::function<void()>& fn);

  IPlugVST3& mPlug;
  std::atomic<Steinberg::uint32> mRefCount{1};
  Steinberg::IPlugFrame* mFrame = nullptr;
  Steinberg::Linux::IRunLoop* mRunLoop = nullptr;
  Handler* mEventHandler = nullptr;
  Handler* mFrameTimer = nullptr;
  Handler* mIdleTimer = nullptr;
  Steinberg::ViewRect mRect;
  float mScreenScale = 1.f;
  bool mAttached = false;
  bool mResizing = false;
  int mDispatchDepth = 0;
  bool mCloseDeferred = false;
};
} // namespace iplug
