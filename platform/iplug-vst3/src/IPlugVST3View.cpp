/*
 * Connects a VST3 host's view calls to the plug-in's graphics editor on Linux. attached opens the
 * editor, in a window or offscreen, then registers Handlers with the host's run loop for the frame
 * timer, the idle timer and the editor's event descriptor. Each callback goes through Dispatch,
 * which holds a reference and delays CloseWindow while a callback is running; removed unregisters
 * the handlers and closes the editor. mRect is the pixel size the host knows: the editor's own
 * size changes go out through RequestSize and the host's answer comes back through onSize.
 */
#include "IPlugVST3View.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "IGraphicsEditorDelegate.h"
#include "IGraphicsStructs.h"
#include "IPlugVST3.h"

using namespace Steinberg;

namespace iplug {
namespace {
// Larger than any X window can be.
constexpr int32 kMaxViewPixels = 32767;

// The pixel size of points at a scale, as the graphics object computes it.
int32 ToPixels(int points, float scale) {
  // Points times scale, rounded up; the 1e-3 keeps a product that float error lifts just above a
  // whole number from gaining a pixel. 400 points at 1.5 give 600, and 301 at 1.25 give 377.
  return static_cast<int32>(std::ceil(static_cast<float>(points) * scale - 1e-3f));
}

bool IsX11(FIDString type) { return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0; }
bool IsOffscreen(FIDString type) { return type && std::strcmp(type, kPlatformTypeOffscreen) == 0; }
} // namespace

// One registration with the host's run loop. The host may keep its
// reference after the view unregisters, so the handler outlives the call and
// does nothing once cleared.
class IPlugVST3View::Handler final : public Linux::IEventHandler, public Linux::ITimerHandler {
public:
  explicit Handler(std::function<void()> fn) : mFn(std::move(fn)) {}

  tresult queryInterface(const TUID queried, void** obj) override {
    if (!obj)
      return kInvalidArgument;
    // FUnknown answers with the event-handler face; the timer face is the other cast of the same
    // object.
    if (iidEqual(queried, FUnknown::iid) || iidEqual(queried, Linux::IEventHandler::iid))
      *obj = static_cast<Linux::IEventHandler*>(this);
    else if (iidEqual(queried, Linux::ITimerHandler::iid))
      *obj = static_cast<Linux::ITimerHandler*>(this);
    else {
      *obj = nullptr;
      return kNoInterface;
    }
    addRef();
    return kResultOk;
  }
  uint32 addRef() override { return ++mRefCount; }
  uint32 release() override {
    const uint32 count = --mRefCount;
    // The last release deletes the handler, whether it is the view's or the host's.
    if (count == 0)
      delete this;
    return count;
  }

  void onFDIsSet(Linux::FileDescriptor) override { Run(); }
  void onTimer() override { Run(); }
  // After Clear, Run does nothing even if the host still fires the handler.
  void Clear() { mFn = nullptr; }

private:
  ~Handler() = default;
  void Run() {
    // A copy: the call may clear this handler.
    if (std::function<void()> fn = mFn)
      fn();
  }
  std::function<void()> mFn;
  std::atomic<uint32> mRefCount{1};
};

IPlugVST3View::IPlugVST3View(IPlugVST3& plug) : mPlug(plug) {
  // The reference taken here is given back in the destructor.
  mPlug.addRef();
  int w = 0, h = 0;
  float scale = 1.f;
  // A stored editor size with its scale is used if there is one, else the default size at scale 1;
  // 400 x 300 at scale 1.5 gives a 600 x 450 pixel rect.
  if (!mPlug.GetEditorSize(w, h, scale)) {
    w = mPlug.GetEditorWidth();
    h = mPlug.GetEditorHeight();
    scale = 1.f;
  }
  mRect.right = ToPixels(w, scale * mScreenScale);
  mRect.bottom = ToPixels(h, scale * mScreenScale);
}

IPlugVST3View::~IPlugVST3View() {
  // A host that drops the view without removed().
  if (mAttached)
    removed();
  // The frame and plug-in are released only after removed, which still uses them.
  if (mFrame)
    mFrame->release();
  mPlug.release();
}

uint32 IPlugVST3View::release() {
  const uint32 count = --mRefCount;
  if (count == 0)
    delete this;
  return count;
}

tresult IPlugVST3View::queryInterface(const TUID queried, void** obj) {
  if (!obj)
    return kInvalidArgument;
  if (iidEqual(queried, FUnknown::iid) || iidEqual(queried, IPlugView::iid))
    *obj = static_cast<IPlugView*>(this);
  else if (iidEqual(queried, IPlugViewContentScaleSupport::iid))
    *obj = static_cast<IPlugViewContentScaleSupport*>(this);
  else if (iidEqual(queried, IOffscreenView::iid))
    *obj = static_cast<IOffscreenView*>(this);
  else {
    *obj = nullptr;
    return kNoInterface;
  }
  addRef();
  return kResultOk;
}

igraphics::IGraphicsEditor* IPlugVST3View::Editor() const {
  return mAttached ? mPlug.GetUI<igraphics::IGraphicsEditor>() : nullptr;
}

tresult IPlugVST3View::isPlatformTypeSupported(FIDString type) {
  return IsX11(type) || IsOffscreen(type) ? kResultTrue : kResultFalse;
}

tresult IPlugVST3View::attached(void* parent, FIDString type) {
  // A view attaches once at a time, and only for the two supported types.
  if (mAttached || !(IsX11(type) || IsOffscreen(type)))
    return kResultFalse;
  const bool window = IsX11(type);
  if (window && !parent)
    return kInvalidArgument;
  // Another view of this plug-in holds the editor.
  if (mPlug.IsEditorOpen())
    return kResultFalse;

  Linux::IRunLoop* runLoop = nullptr;
  if (mFrame) {
    void* obj = nullptr;
    // The loop comes with a reference of its own; it is released on failure here or in Unregister.
    if (mFrame->queryInterface(Linux::IRunLoop::iid, &obj) == kResultOk)
      runLoop = static_cast<Linux::IRunLoop*>(obj);
  }
  // Without the host's loop a window would never be drawn.
  if (window && !runLoop)
    return kResultFalse;

  void* view = nullptr;
  try {
    // Offscreen opens without a parent; an exception from opening counts as failure.
    view = mPlug.OpenWindow(window ? parent : nullptr);
  } catch (...) {
    view = nullptr;
  }
  igraphics::IGraphicsEditor* g = mPlug.GetUI<igraphics::IGraphicsEditor>();
  if (!view || !g) {
    // Undoes whatever part of the window was opened.
    mPlug.CloseWindow();
    if (runLoop)
      runLoop->release();
    return kResultFalse;
  }
  mAttached = true;
  mRunLoop = runLoop;
  g->SetScreenScale(mScreenScale);

  if (mRunLoop) {
    mFrameTimer = new Handler([this] {
      Dispatch([this] {
        if (igraphics::IGraphicsEditor* e = Editor())
          e->OnFrameTimer();
      });
    });
    // A zero FPS falls back to 60; 60 gives 16 ms, and rates above 1000 are held at 1 ms.
    const int fps = g->FPS() > 0 ? g->FPS() : 60;
    mRunLoop->registerTimer(mFrameTimer, static_cast<Linux::TimerInterval>(std::max(1, 1000 / fps)));
    mIdleTimer = new Handler([this] { Dispatch([this] { mPlug.OnTimer(); }); });
    mRunLoop->registerTimer(mIdleTimer, static_cast<Linux::TimerInterval>(kIdleTimerMs));
    const int fd = g->GetEventFD();
    // The event handler is registered only when the editor has a descriptor.
    if (fd >= 0) {
      mEventHandler = new Handler([this] {
        Dispatch([this] {
          if (igraphics::IGraphicsEditor* e = Editor())
            e->ProcessEvents();
        });
      });
      mRunLoop->registerEventHandler(mEventHandler, fd);
    }
  }
  // The editor's own size changes go to the host from now on; removed clears this.
  g->SetSizeChangedFunc([this](int w, int h) { RequestSize(w, h); });
  // The window takes the size the host knows; the editor may want another
  // (a scale remembered from the last close).
  g->SetWindowSize(mRect.getWidth(), mRect.getHeight());
  // Does nothing when the editor already has the host's size.
  RequestSize(g->PixelWidth(), g->PixelHeight());
  return kResultTrue;
}

void IPlugVST3View::Unregister() {
  // Each handler is cleared before it is unregistered, so a firing the host still delivers does
  // nothing; the view then drops its own reference, and the host's may keep the object alive.
  for (Handler** h : {&mEventHandler, &mFrameTimer, &mIdleTimer}) {
    if (!*h)
      continue;
    (*h)->Clear();
    if (mRunLoop) {
      if (h == &mEventHandler)
        mRunLoop->unregisterEventHandler(*h);
      else
        mRunLoop->unregisterTimer(*h);
    }
    (*h)->release();
    *h = nullptr;
  }
  // The run-loop reference taken in attached is given back.
  if (mRunLoop) {
    mRunLoop->release();
    mRunLoop = nullptr;
  }
}

tresult IPlugVST3View::removed() {
  if (!mAttached)
    return kResultFalse;
  // The descriptor is unregistered before the window's connection closes.
  Unregister();
  if (igraphics::IGraphicsEditor* g = Editor())
    g->SetSizeChangedFunc(nullptr);
  // From here Editor() returns null, so the rest of a running callback skips the editor.
  mAttached = false;
  // Inside a callback the close waits until Dispatch unwinds.
  if (mDispatchDepth > 0)
    mCloseDeferred = true;
  else
    mPlug.CloseWindow();
  return kResultTrue;
}

void IPlugVST3View::Dispatch(const std::function<void()>& fn) {
  // The extra reference keeps the view alive if the host releases it inside fn; the release at the
  // end may delete it.
  addRef();
  ++mDispatchDepth;
  fn();
  // Only the outermost Dispatch performs a deferred close.
  if (--mDispatchDepth == 0 && mCloseDeferred) {
    mCloseDeferred = false;
    mPlug.CloseWindow();
  }
  release();
}

void IPlugVST3View::RequestSize(int pixelW, int pixelH) {
  if (pixelW == mRect.getWidth() && pixelH == mRect.getHeight())
    return;
  // A size change reported while the host answers a resize is dropped rather than starting a
  // nested request.
  if (mResizing)
    return;
  if (!mFrame) {
    // Without a frame, the size is applied directly at the current origin.
    ViewRect r{mRect.left, mRect.top, mRect.left + pixelW, mRect.top + pixelH};
    onSize(&r);
    return;
  }
  // The host answers with onSize inside this call.
  mResizing = true;
  ViewRect r{0, 0, pixelW, pixelH};
  mFrame->resizeView(this, &r);
  mResizing = false;
}

tresult IPlugVST3View::onWheel(float) { return kResultFalse; }

tresult IPlugVST3View::onKeyDown(char16 key, int16 keyCode, int16 modifiers) {
  igraphics::IGraphicsEditor* g = Editor();
  if (!g)
    return kResultFalse;
  int vk = igraphics::kVK_NONE;
  std::string text;
  switch (keyCode) {
  case KEY_RETURN:
  case KEY_ENTER:
    vk = igraphics::kVK_RETURN;
    break;
  case KEY_ESCAPE:
    vk = igraphics::kVK_ESCAPE;
    break;
  case KEY_BACK:
    vk = igraphics::kVK_BACK;
    break;
  case KEY_DELETE:
    vk = igraphics::kVK_DELETE;
    break;
  case KEY_TAB:
    vk = igraphics::kVK_TAB;
    break;
  case KEY_SPACE:
    text = " ";
    break;
  default:
    // keyCode 0 means key carries a character. Control characters and UTF-16 surrogate halves are
    // dropped, and the rest is encoded as UTF-8: 0xE9 becomes 0xC3 0xA9.
    if (keyCode == 0 && key >= 0x20 && (key < 0xD800 || key > 0xDFFF)) {
      const auto c = static_cast<uint32>(key);
      if (c < 0x80) {
        text += static_cast<char>(c);
      } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
      }
    } else if (keyCode == 0 && key == 0x7F) {
      // 0x7F as a character is delete.
      vk = igraphics::kVK_DELETE;
    }
    break;
  }
  // Unmapped keys are returned unhandled so the host can use them.
  if (vk == igraphics::kVK_NONE && text.empty())
    return kResultFalse;
  // On Linux the command bit stands for Ctrl.
  const igraphics::IKeyPress press(text.c_str(),
                                   vk,
                                   (modifiers & kShiftKey) != 0,
                                   (modifiers & kCommandKey) != 0,
                                   (modifiers & kAlternateKey) != 0);
  // The key press has no position, so 0, 0 is passed.
  return g->OnKeyDown(0.f, 0.f, press) ? kResultTrue : kResultFalse;
}

// Key releases are never consumed.
tresult IPlugVST3View::onKeyUp(char16, int16, int16) { return kResultFalse; }

tresult IPlugVST3View::getSize(ViewRect* size) {
  if (!size)
    return kInvalidArgument;
  *size = mRect;
  return kResultTrue;
}

tresult IPlugVST3View::onSize(ViewRect* newSize) {
  if (!newSize)
    return kInvalidArgument;
  const int32 w = newSize->getWidth(), h = newSize->getHeight();
  // Empty, negative or oversized rects are refused and mRect is kept.
  if (w <= 0 || h <= 0 || w > kMaxViewPixels || h > kMaxViewPixels)
    return kResultFalse;
  mRect = *newSize;
  if (igraphics::IGraphicsEditor* g = Editor())
    g->SetWindowSize(w, h);
  return kResultTrue;
}

tresult IPlugVST3View::onFocus(TBool) { return kResultTrue; }

tresult IPlugVST3View::setFrame(IPlugFrame* frame) {
  // The new frame is referenced before the old one is released, so setting the same frame again
  // keeps it alive.
  if (frame)
    frame->addRef();
  if (mFrame)
    mFrame->release();
  mFrame = frame;
  return kResultTrue;
}

// The host may not resize the window; size changes come from the editor through RequestSize.
tresult IPlugVST3View::canResize() { return kResultFalse; }

tresult IPlugVST3View::checkSizeConstraint(ViewRect* rect) {
  if (!rect)
    return kInvalidArgument;
  // Only the editor's own size fits: it changes with the corner resizer.
  rect->right = rect->left + mRect.getWidth();
  rect->bottom = rect->top + mRect.getHeight();
  return kResultTrue;
}

tresult IPlugVST3View::setContentScaleFactor(ScaleFactor factor) {
  if (!std::isfinite(factor) || factor <= 0.f)
    return kInvalidArgument;
  mScreenScale = factor;
  if (igraphics::IGraphicsEditor* g = Editor()) {
    // The new size reaches the host through RequestSize.
    g->SetScreenScale(factor);
    return kResultTrue;
  }
  // Before attach, mRect is recomputed so getSize already reports the scaled size: 400 x 300
  // points at scale 1 and factor 2 give 800 x 600.
  int w = 0, h = 0;
  float scale = 1.f;
  if (!mPlug.GetEditorSize(w, h, scale)) {
    w = mPlug.GetEditorWidth();
    h = mPlug.GetEditorHeight();
    scale = 1.f;
  }
  mRect.right = mRect.left + ToPixels(w, scale * mScreenScale);
  mRect.bottom = mRect.top + ToPixels(h, scale * mScreenScale);
  return kResultTrue;
}

tresult IPlugVST3View::setDrawScale(float scale) {
  igraphics::IGraphicsEditor* g = Editor();
  if (!g || !std::isfinite(scale) || scale <= 0.f)
    return kResultFalse;
  // Width and height in points stay the same; only the scale changes.
  g->Resize(g->Width(), g->Height(), scale);
  return kResultTrue;
}

tresult IPlugVST3View::writePNG(const char* path) {
  igraphics::IGraphicsEditor* g = Editor();
  if (!g || !path)
    return kResultFalse;
  return g->WritePNG(path) ? kResultTrue : kResultFalse;
}
} // namespace iplug
