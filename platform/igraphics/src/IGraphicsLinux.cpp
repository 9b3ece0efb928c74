/*
 * Draws a Cairo-rendered editor into an X11 child window inside a host-supplied parent, and turns
 * X11 input into editor calls. OpenWindow opens a private display connection and creates and maps
 * a child window with the parent's visual. It then picks one of two copy paths: XPutImage from the
 * backing image, or a Cairo xlib surface. ProcessEvents drains that connection's queue,
 * translating button, wheel, motion, crossing and key events, then calls Present. Present redraws
 * dirty controls and copies the drawn and exposed areas to the window. All per-window state lives
 * in the X11 struct behind mX; a null mX means no embedded window, so the methods check it before
 * touching X. A process-wide X error handler plus ErrorTrap turns failed requests on these
 * connections into a flag instead of ending the process.
 */
#include "IGraphicsLinux.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

namespace iplug {
namespace igraphics {
namespace {
// Two presses closer than this (ms) and a few pixels apart make a double-click.
constexpr unsigned long kDoubleClickMs = 400;
// Compared against raw window pixels before the backing scale is divided out, so at scale 2 it
// allows 2 editor units.
constexpr int kDoubleClickSlop = 4;

// Xlib's default handler ends the process on any protocol error, such as a
// request for a window the host has already destroyed. Errors on our own
// connections are only noted; others go to the handler that was there before
// (the host's or Xlib's). The handler stays installed: taking it out later
// could drop one that the host set meanwhile.
bool gXError = false;
// Each connection OpenWindow opens is added here, and ~X11 removes it only after closing it.
std::set<Display*> gOurDisplays;
// Set only to a handler other than OnXError, so repeated AddOurDisplay calls never make OnXError
// forward to itself.
XErrorHandler gPreviousHandler = nullptr;

int OnXError(Display* d, XErrorEvent* e) {
  if (gOurDisplays.count(d)) {
    gXError = true;
    return 0;
  }
  return gPreviousHandler ? gPreviousHandler(d, e) : 0;
}

// Reinstalls OnXError on each open; if the host replaced it meanwhile, the host's handler becomes
// the one errors are forwarded to.
void AddOurDisplay(Display* d) {
  gOurDisplays.insert(d);
  const XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError)
    gPreviousHandler = previous;
}

// Notes whether requests made while it lives failed.
class ErrorTrap {
public:
  // The first XSync waits for earlier requests, so their errors are reported before the flag is
  // cleared and are not blamed on this trap.
  explicit ErrorTrap(Display* d) : mDisplay(d) {
    XSync(mDisplay, False);
    gXError = false;
  }
  // XSync makes the server process every request sent since construction and deliver its errors
  // now. Without it they would arrive later, after this check. The flag is global, so traps on
  // different displays share it.
  bool Failed() {
    XSync(mDisplay, False);
    return gXError;
  }

private:
  Display* mDisplay;
};

// The folder Contents/Resources of the bundle whose module holds this code.
std::string BundleResourcesFolder() {
  // dladdr on this function's own address names the shared object that contains it.
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&BundleResourcesFolder), &info) || !info.dli_fname)
    return {};
  std::string path = info.dli_fname;
  // .../Name.vst3/Contents/<arch>-linux/Name.so
  for (int i = 0; i < 2; ++i) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
      return {};
    path.erase(slash);
  }
  return path + "/Resources";
}

// Encodes one code point as 1 to 4 UTF-8 bytes; values of 0x110000 and above append nothing.
// Example: 0xE9 gives 0xC3 (0xC0 | 0xE9>>6) then 0xA9 (0x80 | 0x29).
void AppendUTF8(std::string& s, uint32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Mod1 is read as Alt. The button flags come from the caller because in a press event the state
// holds the buttons as they were before it.
IMouseMod ModFromState(unsigned int state, bool left, bool right) {
  return IMouseMod(
      left, right, (state & ShiftMask) != 0, (state & ControlMask) != 0, (state & Mod1Mask) != 0);
}
} // namespace

// Owns the private display connection and every server resource made on it; mX.reset() frees them
// all.
struct IGraphicsLinux::X11 {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  // Used only when direct is false; gc is created only when it is true.
  cairo_surface_t* windowSurface = nullptr;
  // True when the window's pixels have the backing image's layout (24-bit
  // true colour, 32 bits per pixel, this machine's byte order): copies then
  // go straight through XPutImage.
  bool direct = false;
  GC gc = nullptr;
  int depth = 0;
  Cursor blankCursor = 0;
  // Window size in pixels as last sent to the server; Present fills any part beyond the image with
  // black.
  int windowW = 0, windowH = 0;
  // The host destroyed its window, and ours with it.
  bool windowGone = false;
  // Pixel areas to copy again from the backing image (exposed).
  IRECTList exposed;
  // Editor coordinates (pixels divided by the backing scale) of the last press or motion, used for
  // drag deltas and as the position given to key events.
  float lastX = 0.f, lastY = 0.f;
  Time lastPressTime = 0;
  // Far outside the window, so the first click can never match a previous one.
  int lastPressX = -100, lastPressY = -100;
  Atom xembed = 0;
  // While a drag hides and locks the pointer: where it stays (window pixels).
  bool pointerLocked = false;
  int lockX = 0, lockY = 0;
  // The focus as it was before the text entry took it, given back after.
  bool haveFocus = false;
  Window previousFocus = 0;
  int previousRevert = RevertToParent;

  // The surface goes first because it draws through this display. A window the host already
  // destroyed is not destroyed again. XSync runs before the display leaves gOurDisplays, so errors
  // from these frees still reach OnXError.
  ~X11() {
    if (windowSurface)
      cairo_surface_destroy(windowSurface);
    if (display) {
      if (blankCursor)
        XFreeCursor(display, blankCursor);
      if (gc)
        XFreeGC(display, gc);
      if (window && !windowGone)
        XDestroyWindow(display, window);
      XSync(display, False);
      XCloseDisplay(display);
      gOurDisplays.erase(display);
    }
  }
};

// Outside a bundle the folder is empty and no resource path is added.
IGraphicsLinux::IGraphicsLinux(IEditorDelegate& dlg, int w, int h, int fps, float scale)
    : IGraphicsCairo(dlg, w, h, fps, scale) {
  const std::string resources = BundleResourcesFolder();
  if (!resources.empty())
    AddResourcePath(resources);
}

// The qualified call runs this class's CloseWindow, not an override.
IGraphicsLinux::~IGraphicsLinux() { IGraphicsLinux::CloseWindow(); }

// pParent carries an X window ID. With no parent the editor opens without a window and draws only
// into its backing image. On failure it returns nullptr, mOpen stays false, and x takes its window
// and connection with it.
void* IGraphicsLinux::OpenWindow(void* pParent) {
  if (mOpen)
    return this;
  if (pParent) {
    const auto parent = static_cast<Window>(reinterpret_cast<uintptr_t>(pParent));
    auto x = std::make_unique<X11>();
    // A connection of our own, separate from the host's: events for the window arrive only here,
    // through GetEventFD and ProcessEvents.
    x->display = XOpenDisplay(nullptr);
    if (!x->display)
      return nullptr;
    // Registered before the first request, so an invalid or destroyed parent sets the error flag
    // instead of ending the process.
    AddOurDisplay(x->display);
    XWindowAttributes parentAttrs{};
    {
      ErrorTrap trap(x->display);
      if (!XGetWindowAttributes(x->display, parent, &parentAttrs) || trap.Failed())
        return nullptr;
    }
    // The child is created with CopyFromParent depth and visual, so the visual and depth kept here
    // are the parent's.
    x->visual = parentAttrs.visual;
    x->windowW = PixelWidth();
    x->windowH = PixelHeight();
    XSetWindowAttributes attrs{};
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                       StructureNotifyMask | PropertyChangeMask;
    // With no background the server does not clear exposed areas, so old pixels stay until Present
    // copies them again.
    attrs.background_pixmap = None;
    {
      ErrorTrap trap(x->display);
      x->window = XCreateWindow(x->display,
                                parent,
                                0,
                                0,
                                static_cast<unsigned>(x->windowW),
                                static_cast<unsigned>(x->windowH),
                                0,
                                CopyFromParent,
                                InputOutput,
                                CopyFromParent,
                                CWEventMask | CWBackPixmap,
                                &attrs);
      // Embedders read this before they map the window: version 0, not yet mapped.
      x->xembed = XInternAtom(x->display, "_XEMBED", False);
      const Atom info = XInternAtom(x->display, "_XEMBED_INFO", False);
      const long data[2] = {0, 0};
      XChangeProperty(x->display,
                      x->window,
                      info,
                      info,
                      32,
                      PropModeReplace,
                      reinterpret_cast<const unsigned char*>(data),
                      2);
      XMapWindow(x->display, x->window);
      // Catches errors from creating, labelling and mapping the window in one check.
      if (trap.Failed())
        return nullptr; // the window, if any, goes with x
    }
    x->depth = parentAttrs.depth;
    const uint32_t one = 1;
    const bool littleEndian = *reinterpret_cast<const unsigned char*>(&one) == 1;
    // For a 24- or 32-bit TrueColor visual with masks 0xFF0000, 0xFF00 and 0xFF and the host's
    // byte order, Cairo's native-endian ARGB32 words match the window's pixels. Otherwise the
    // Cairo xlib surface converts them.
    x->direct = x->visual->c_class == TrueColor && (x->depth == 24 || x->depth == 32) &&
                x->visual->red_mask == 0xFF0000 && x->visual->green_mask == 0xFF00 &&
                x->visual->blue_mask == 0xFF && (ImageByteOrder(x->display) == LSBFirst) == littleEndian;
    if (x->direct)
      x->gc = XCreateGC(x->display, x->window, 0, nullptr);
    else
      x->windowSurface = cairo_xlib_surface_create(x->display, x->window, x->visual, x->windowW, x->windowH);
    XFlush(x->display);
    // mX is set only after every step succeeded.
    mX = std::move(x);
  }
  mOpen = true;
  // The first Present then redraws every control.
  SetAllControlsDirty();
  return this;
}

// Also run by the destructor; a second call finds mX empty and frees nothing more.
void IGraphicsLinux::CloseWindow() {
  mOpen = false;
  mX.reset();
}

unsigned long IGraphicsLinux::GetXWindow() const { return mX ? mX->window : 0; }

// The host waits on this descriptor and calls ProcessEvents when it is readable; -1 without a
// window.
int IGraphicsLinux::GetEventFD() const { return mX ? ConnectionNumber(mX->display) : -1; }

void IGraphicsLinux::HideMouseCursor(bool hide, bool lock) {
  IGraphics::HideMouseCursor(hide, lock);
  if (!mX)
    return;
  if (hide) {
    // The blank cursor is made on the first hide and reused on later ones.
    if (!mX->blankCursor) {
      static const char empty[8] = {};
      const Pixmap pixmap = XCreateBitmapFromData(mX->display, mX->window, empty, 8, 8);
      XColor black{};
      mX->blankCursor = XCreatePixmapCursor(mX->display, pixmap, pixmap, &black, &black, 0, 0);
      XFreePixmap(mX->display, pixmap);
    }
    XDefineCursor(mX->display, mX->window, mX->blankCursor);
    Window root = 0, child = 0;
    int rx = 0, ry = 0;
    unsigned mask = 0;
    // The lock point is the pointer's current place in window pixels. If XQueryPointer fails
    // (pointer on another screen), no lock is taken.
    mX->pointerLocked =
        lock &&
        XQueryPointer(mX->display, mX->window, &root, &child, &rx, &ry, &mX->lockX, &mX->lockY, &mask);
  } else {
    XUndefineCursor(mX->display, mX->window);
    mX->pointerLocked = false;
  }
  XFlush(mX->display);
}

// Non-positive and unchanged sizes are ignored. The whole new area is queued as exposed, so the
// next Present repaints it, including any black strip.
void IGraphicsLinux::SetWindowSize(int pixelW, int pixelH) {
  if (!mX || pixelW <= 0 || pixelH <= 0)
    return;
  if (pixelW == mX->windowW && pixelH == mX->windowH)
    return;
  mX->windowW = pixelW;
  mX->windowH = pixelH;
  XResizeWindow(mX->display, mX->window, static_cast<unsigned>(pixelW), static_cast<unsigned>(pixelH));
  if (mX->windowSurface)
    cairo_xlib_surface_set_size(mX->windowSurface, pixelW, pixelH);
  mX->exposed.Add(IRECT(0.f, 0.f, static_cast<float>(pixelW), static_cast<float>(pixelH)));
  XFlush(mX->display);
}

// After Cairo resizes the backing image, the callback gets the new pixel size.
void IGraphicsLinux::PlatformResize() {
  IGraphicsCairo::PlatformResize();
  if (mSizeChanged)
    mSizeChanged(PixelWidth(), PixelHeight());
}

void IGraphicsLinux::ProcessEvents() {
  if (!mX)
    return;
  // The window may close while an event is handled (a host reacting to an
  // edit); stop as soon as it does.
  while (mX && XPending(mX->display) > 0) {
    XEvent ev;
    XNextEvent(mX->display, &ev);
    // Other windows' events on this connection are dropped.
    if (ev.xany.window != mX->window)
      continue;
    // Window pixels divided by ps give editor units: at 2.0, pixel (200,100) is (100,50).
    const float ps = GetBackingPixelScale();
    switch (ev.type) {
    case DestroyNotify:
      // Keeps Present and the destructor from using the destroyed window.
      mX->windowGone = true;
      break;
    case Expose:
      mX->exposed.Add(IRECT(static_cast<float>(ev.xexpose.x),
                            static_cast<float>(ev.xexpose.y),
                            static_cast<float>(ev.xexpose.x + ev.xexpose.width),
                            static_cast<float>(ev.xexpose.y + ev.xexpose.height)));
      break;
    case ButtonPress: {
      const float x = static_cast<float>(ev.xbutton.x) / ps, y = static_cast<float>(ev.xbutton.y) / ps;
      const unsigned b = ev.xbutton.button;
      // X reports wheel steps as presses of buttons 4 (up, +1) and 5 (down, -1).
      if (b == Button4 || b == Button5) {
        OnMouseWheel(x, y, ModFromState(ev.xbutton.state, false, false), b == Button4 ? 1.f : -1.f);
        break;
      }
      // Middle and other buttons are ignored.
      if (b != Button1 && b != Button3)
        break;
      const IMouseMod mod = ModFromState(ev.xbutton.state, b == Button1, b == Button3);
      // Only left clicks pair, comparing raw pixels. Example: presses at times 1000 and 1300 ms
      // within 4 px give 300 < 400, so the second is a double-click.
      const bool dbl = b == Button1 && ev.xbutton.time - mX->lastPressTime < kDoubleClickMs &&
                       std::abs(ev.xbutton.x - mX->lastPressX) <= kDoubleClickSlop &&
                       std::abs(ev.xbutton.y - mX->lastPressY) <= kDoubleClickSlop;
      mX->lastX = x;
      mX->lastY = y;
      if (dbl) {
        // Cleared so a third quick click starts a new pair instead of another double-click.
        mX->lastPressTime = 0;
        OnMouseDblClick(x, y, mod);
      } else {
        if (b == Button1) {
          mX->lastPressTime = ev.xbutton.time;
          mX->lastPressX = ev.xbutton.x;
          mX->lastPressY = ev.xbutton.y;
        }
        OnMouseDown(x, y, mod);
      }
      // The click may have opened or closed a text entry; focus follows that.
      UpdateKeyboardFocus(ev.xbutton.time);
      break;
    }
    case ButtonRelease: {
      const unsigned b = ev.xbutton.button;
      if (b != Button1 && b != Button3)
        break;
      const float x = static_cast<float>(ev.xbutton.x) / ps, y = static_cast<float>(ev.xbutton.y) / ps;
      OnMouseUp(x, y, ModFromState(ev.xbutton.state, b == Button1, b == Button3));
      break;
    }
    case MotionNotify: {
      // Only the latest position of a burst matters.
      while (XCheckTypedWindowEvent(mX->display, mX->window, MotionNotify, &ev)) {
      }
      const unsigned state = ev.xmotion.state;
      if (mX->pointerLocked && (state & (Button1Mask | Button3Mask))) {
        // Only the movement counts; the pointer goes back where it was, and
        // the motion that this makes is no movement.
        const int px = ev.xmotion.x - mX->lockX, py = ev.xmotion.y - mX->lockY;
        if (px == 0 && py == 0)
          break;
        const float dX = static_cast<float>(px) / ps, dY = static_cast<float>(py) / ps;
        XWarpPointer(mX->display, None, mX->window, 0, 0, 0, 0, mX->lockX, mX->lockY);
        // The real pointer stays put, so the editor position is built up from the deltas.
        const float x = mX->lastX + dX, y = mX->lastY + dY;
        mX->lastX = x;
        mX->lastY = y;
        OnMouseDrag(
            x, y, dX, dY, ModFromState(state, (state & Button1Mask) != 0, (state & Button3Mask) != 0));
        break;
      }
      const float x = static_cast<float>(ev.xmotion.x) / ps, y = static_cast<float>(ev.xmotion.y) / ps;
      if (state & (Button1Mask | Button3Mask))
        OnMouseDrag(x,
                    y,
                    x - mX->lastX,
                    y - mX->lastY,
                    ModFromState(state, (state & Button1Mask) != 0, (state & Button3Mask) != 0));
      else
        OnMouseOver(x, y, ModFromState(state, false, false));
      // The handler may have closed the window and cleared mX.
      if (mX) {
        mX->lastX = x;
        mX->lastY = y;
      }
      break;
    }
    case LeaveNotify:
      // Leaving with a button down is part of a drag, not a mouse-out.
      if (!(ev.xcrossing.state & (Button1Mask | Button3Mask)))
        OnMouseOut();
      break;
    case KeyPress: {
      char buf[16] = {};
      KeySym sym = NoSymbol;
      // One byte is kept back so buf stays zero-terminated.
      const int n = XLookupString(&ev.xkey, buf, sizeof(buf) - 1, &sym, nullptr);
      int vk = kVK_NONE;
      std::string text;
      switch (sym) {
      case XK_Return:
      case XK_KP_Enter:
        vk = kVK_RETURN;
        break;
      case XK_Escape:
        vk = kVK_ESCAPE;
        break;
      case XK_BackSpace:
        vk = kVK_BACK;
        break;
      case XK_Delete:
      case XK_KP_Delete:
        vk = kVK_DELETE;
        break;
      case XK_Tab:
        vk = kVK_TAB;
        break;
      case XK_Left:
        vk = kVK_LEFT;
        break;
      case XK_Right:
        vk = kVK_RIGHT;
        break;
      default:
        if (sym >= 0x20 && sym <= 0xFF)
          AppendUTF8(text, static_cast<uint32_t>(sym)); // Latin-1 keysyms are their code points
        else if ((sym & 0xFF000000) == 0x01000000)
          AppendUTF8(text, static_cast<uint32_t>(sym & 0x00FFFFFF));
        else if (n == 1 && static_cast<unsigned char>(buf[0]) >= 0x20)
          text = buf;
        break;
      }
      const unsigned state = ev.xkey.state;
      const IKeyPress key(
          text.c_str(), vk, (state & ShiftMask) != 0, (state & ControlMask) != 0, (state & Mod1Mask) != 0);
      // Key events carry the last known pointer position.
      OnKeyDown(mX->lastX, mX->lastY, key);
      if (mX)
        UpdateKeyboardFocus(ev.xkey.time);
      break;
    }
    default:
      break;
    }
  }
  // Runs even when no event arrived, so dirty controls and exposures are still drawn.
  Present();
}

// Saves the focus holder once when a text entry opens, and gives focus back when it closes. A
// saved None or PointerRoot is not restored. The event time orders these requests against the
// host's own focus changes.
void IGraphicsLinux::UpdateKeyboardFocus(unsigned long time) {
  // Keys reach the text entry only while the window has the focus; otherwise
  // they stay the host's (its shortcuts).
  if (!mX || mX->windowGone)
    return;
  if (IsTextEntryOpen() && !mX->haveFocus) {
    XGetInputFocus(mX->display, &mX->previousFocus, &mX->previousRevert);
    XSetInputFocus(mX->display, mX->window, RevertToParent, time);
    mX->haveFocus = true;
  } else if (!IsTextEntryOpen() && mX->haveFocus) {
    if (mX->previousFocus != None && mX->previousFocus != PointerRoot)
      XSetInputFocus(mX->display, mX->previousFocus, mX->previousRevert, time);
    mX->haveFocus = false;
  }
}

void IGraphicsLinux::OnFrameTimer() {
  // Xlib may have queued events while the descriptor stayed quiet.
  if (mX)
    ProcessEvents();
  else
    Present();
}

// RedrawIfDirty runs even without a window, keeping the backing image current; drawn gets the
// redrawn areas in editor units. Without a window, or with nothing drawn or exposed, nothing is
// copied.
void IGraphicsLinux::Present() {
  if (!mOpen)
    return;
  IRECTList drawn;
  const bool any = RedrawIfDirty(&drawn);
  if (!mX || mX->windowGone || (!any && mX->exposed.Size() == 0))
    return;
  int w = 0, h = 0, stride = 0;
  const uint32_t* pixels = GetPixels(w, h, stride);
  if (!pixels)
    return;
  // Pixel areas to copy, merged where they overlap.
  const float ps = GetBackingPixelScale();
  const IRECT imageRect(0.f, 0.f, static_cast<float>(w), static_cast<float>(h));
  IRECTList copies;
  for (int i = 0; i < drawn.Size(); ++i) {
    const IRECT& r = drawn.Get(i);
    copies.Add(IRECT(std::floor(r.L * ps), std::floor(r.T * ps), std::ceil(r.R * ps), std::ceil(r.B * ps))
                   .Intersect(imageRect));
  }
  // Exposures past the image's right or bottom edge have no image pixels, so they are filled black
  // below.
  bool beyond = false;
  for (int i = 0; i < mX->exposed.Size(); ++i) {
    const IRECT& r = mX->exposed.Get(i);
    copies.Add(r.Intersect(imageRect));
    beyond = beyond || r.R > imageRect.R || r.B > imageRect.B;
  }
  copies.Optimize();
  if (mX->direct) {
    // The XImage wraps the backing pixels in place, with rows stride bytes apart.
    XImage* image = XCreateImage(mX->display,
                                 mX->visual,
                                 static_cast<unsigned>(mX->depth),
                                 ZPixmap,
                                 0,
                                 reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)),
                                 static_cast<unsigned>(w),
                                 static_cast<unsigned>(h),
                                 32,
                                 stride);
    if (image) {
      for (int i = 0; i < copies.Size(); ++i) {
        const IRECT& r = copies.Get(i);
        const int x = static_cast<int>(r.L), y = static_cast<int>(r.T);
        XPutImage(mX->display,
                  mX->window,
                  mX->gc,
                  image,
                  x,
                  y,
                  x,
                  y,
                  static_cast<unsigned>(r.R) - x,
                  static_cast<unsigned>(r.B) - y);
      }
      image->data = nullptr; // the backing image's, not ours to free
      XDestroyImage(image);
    }
    // A window the host made larger than the drawing: the rest is black.
    if (beyond) {
      // In this TrueColor layout pixel value 0 is black.
      XSetForeground(mX->display, mX->gc, 0);
      if (mX->windowW > w)
        XFillRectangle(mX->display,
                       mX->window,
                       mX->gc,
                       w,
                       0,
                       static_cast<unsigned>(mX->windowW - w),
                       static_cast<unsigned>(mX->windowH));
      // The bottom strip is only w wide; the right strip already covers the corner.
      if (mX->windowH > h)
        XFillRectangle(mX->display,
                       mX->window,
                       mX->gc,
                       0,
                       h,
                       static_cast<unsigned>(w),
                       static_cast<unsigned>(mX->windowH - h));
    }
  } else {
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), CAIRO_FORMAT_ARGB32, w, h, stride);
    cairo_t* cr = cairo_create(mX->windowSurface);
    // SOURCE replaces the window pixels instead of blending by alpha.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, image, 0.0, 0.0);
    for (int i = 0; i < copies.Size(); ++i) {
      const IRECT& r = copies.Get(i);
      cairo_rectangle(cr, r.L, r.T, r.W(), r.H());
    }
    // All copy rectangles form one path and are filled in a single call.
    cairo_fill(cr);
    if (beyond) {
      cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
      if (mX->windowW > w)
        cairo_rectangle(cr, w, 0.0, mX->windowW - w, mX->windowH);
      if (mX->windowH > h)
        cairo_rectangle(cr, 0.0, h, w, mX->windowH - h);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    // Sends Cairo's pending drawing to the X connection before the XFlush below.
    cairo_surface_flush(mX->windowSurface);
  }
  // Cleared only after copying; the early returns above keep exposures queued.
  mX->exposed.Clear();
  XFlush(mX->display);
}

// Draws any dirty controls into the backing image before saving it, but only while the editor is
// open.
bool IGraphicsLinux::WritePNG(const char* path) {
  if (mOpen)
    Present();
  return IGraphicsCairo::WritePNG(path);
}
} // namespace igraphics
} // namespace iplug
