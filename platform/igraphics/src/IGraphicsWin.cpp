/*
 * Win32 host for the GDI+ graphics backend: a child window whose messages become the framework's
 * mouse and key events, and whose client area shows the rendered pixel buffer. OpenWindow
 * registers a window class shared through a use count, creates the child with the Impl pointer as
 * its creation parameter, and starts a frame timer. WndProc recovers that Impl and routes messages
 * through Handle and Dispatch. Each timer tick or input event calls Frame, which redraws dirty
 * controls and invalidates the drawn areas so that WM_PAINT blits them. With no parent the surface
 * stays offscreen, and CloseWindow undoes the timer, capture, hidden cursor and class
 * registration.
 */
#include "IGraphicsWin.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>

namespace iplug {
namespace igraphics {
namespace {
// Identifier passed to SetTimer and KillTimer and checked in WM_TIMER.
constexpr UINT_PTR kFrameTimer = 1;

// The registered window class, shared by the module's open editors.
int gWindowClassUsers = 0;
// The class is registered when gWindowClassUsers rises from 0 and unregistered when it falls back
// to 0.
const wchar_t kWindowClass[] = L"IGraphicsWinEditorWindow";
} // namespace

// Per-editor Win32 state. Its address is stored in the window's GWLP_USERDATA, so it must outlive
// the HWND; the destructor's CloseWindow destroys the window while mImpl still exists.
struct IGraphicsWin::Impl {
  IGraphicsWin& owner;
  HWND hwnd = nullptr;
  // Set when opened without a parent; it makes WindowIsOpen true and blocks a second OpenWindow
  // until CloseWindow clears it.
  bool offscreen = false;
  // The module the class was registered against, kept so that CloseWindow unregisters from the
  // same module.
  HINSTANCE windowModule = nullptr;
  // Whether a TME_LEAVE request is active; WM_MOUSELEAVE ends the request, so the next move must
  // arm it again.
  bool mouseTracked = false;
  // Last client position in device pixels, used as the base of drag deltas.
  POINT lastMouse{0, 0};
  // Whether this editor has lowered the ShowCursor display counter, so that it is raised back
  // exactly once.
  bool cursorHidden = false;

  explicit Impl(IGraphicsWin& o) : owner(o) {}
  // Copies the whole buffer to the top-left of dc as 32-bit BI_RGB. The negative height makes the
  // DIB top-down, so buffer row 0 is the top row; a 300x200 buffer is described with height -200,
  // and 200 scan lines are copied.
  void Blit(HDC dc) {
    int width = 0, height = 0;
    const uint32_t* pixels = owner.GetPixels(width, height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc,
                      0,
                      0,
                      static_cast<DWORD>(width),
                      static_cast<DWORD>(height),
                      0,
                      0,
                      0,
                      static_cast<UINT>(height),
                      pixels,
                      &info,
                      DIB_RGB_COLORS);
  }
  // One frame: what is dirty is drawn and its pixels invalidated.
  void Frame() {
    // RedrawIfDirty fills drawn with the redrawn areas in logical units, and false means nothing
    // was drawn. Offscreen there is no hwnd, so nothing is invalidated.
    IRECTList drawn;
    if (!owner.RedrawIfDirty(&drawn) || !hwnd)
      return;
    const float s = owner.GetBackingPixelScale();
    for (int i = 0; i < drawn.Size(); ++i) {
      const IRECT& r = drawn.Get(i);
      // Scales each area to device pixels, rounding outward so that partly covered pixels are
      // repainted: with s=1.5, [10.2,0,20.5,5] becomes {15,0,31,8}.
      RECT rc{static_cast<LONG>(std::floor(r.L * s)),
              static_cast<LONG>(std::floor(r.T * s)),
              static_cast<LONG>(std::ceil(r.R * s)),
              static_cast<LONG>(std::ceil(r.B * s))};
      // No erase is requested, because the blit covers the whole region and WM_ERASEBKGND is
      // suppressed as well.
      InvalidateRect(hwnd, &rc, FALSE);
    }
  }
  // Modifiers come from the message's MK_ bits. Alt is not among those bits, so it is read from
  // the keyboard state, which is negative while the key is down.
  IMouseMod Mods(WPARAM wParam) const {
    return IMouseMod((wParam & MK_LBUTTON) != 0,
                     (wParam & MK_RBUTTON) != 0,
                     (wParam & MK_SHIFT) != 0,
                     (wParam & MK_CONTROL) != 0,
                     GetKeyState(VK_MENU) < 0);
  }
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, float s, float x, float y);
};

// WM_NCCREATE carries the Impl pointer given to CreateWindowExW, and storing it lets later
// messages find their editor. Until OpenWindow sets impl->hwnd after creation, every message goes
// to DefWindowProcW, the creation messages included. Messages sent during DestroyWindow also go
// there, because CloseWindow clears hwnd first.
LRESULT CALLBACK IGraphicsWin::Impl::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!impl || impl->hwnd != hwnd)
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  return impl->Handle(msg, wParam, lParam);
}

// Converts lParam's client coordinates to logical units for every message: at s=2, a click at
// device (200,100) reaches controls at (100,50).
LRESULT IGraphicsWin::Impl::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  const float s = owner.GetBackingPixelScale();
  const float x = static_cast<float>(GET_X_LPARAM(lParam)) / s;
  const float y = static_cast<float>(GET_Y_LPARAM(lParam)) / s;
  // lastMouse is updated only after dispatch, so the drag handler still sees the previous
  // position. The wheel is excluded because its lParam holds screen coordinates.
  const LRESULT result = Dispatch(msg, wParam, lParam, s, x, y);
  // Drags are measured from the last position the pointer was seen at.
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL)
    lastMouse = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return result;
}

// Handled messages return their own result; anything that breaks out of the switch, unused keys
// included, goes on to DefWindowProcW.
LRESULT IGraphicsWin::Impl::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, float s, float x, float y) {
  switch (msg) {
  case WM_TIMER:
    if (wParam == kFrameTimer)
      Frame();
    return 0;
  // The whole buffer is blitted, but BeginPaint clips drawing to the invalidated region.
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    Blit(dc);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_PRINTCLIENT:
    Blit(reinterpret_cast<HDC>(wParam));
    return 0;
  // Reports the background as erased, so it is not filled before the blit.
  case WM_ERASEBKGND:
    return 1;
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
    // Focus routes key messages here; capture keeps moves and the release coming here when the
    // pointer leaves the window during a drag.
    SetFocus(hwnd);
    SetCapture(hwnd);
    owner.OnMouseDown(x, y, Mods(wParam));
    // Frame runs straight after each input event, so the response is drawn without waiting for the
    // timer.
    Frame();
    return 0;
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDBLCLK:
    // These messages arrive only because the class has CS_DBLCLKS. Each replaces the second
    // button-down, so capture is taken here too.
    SetCapture(hwnd);
    owner.OnMouseDblClick(x, y, Mods(wParam));
    Frame();
    return 0;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP: {
    IMouseMod mod = Mods(wParam);
    // The released button still counts as the one that was down.
    (msg == WM_LBUTTONUP ? mod.L : mod.R) = true;
    ReleaseCapture();
    owner.OnMouseUp(x, y, mod);
    Frame();
    return 0;
  }
  case WM_MOUSEMOVE: {
    // TME_LEAVE fires once, so it is re-armed on the first move after each leave and OnMouseOut
    // runs once per exit.
    if (!mouseTracked) {
      TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
      mouseTracked = TrackMouseEvent(&tme) != FALSE;
    }
    const IMouseMod mod = Mods(wParam);
    // A move counts as a drag only while this window holds capture and a button is down. The delta
    // is the device-pixel distance from lastMouse divided by s: at s=2, going from (100,40) to
    // (110,40) gives dX=5 and dY=0.
    if (GetCapture() == hwnd && (mod.L || mod.R))
      owner.OnMouseDrag(
          x, y, (GET_X_LPARAM(lParam) - lastMouse.x) / s, (GET_Y_LPARAM(lParam) - lastMouse.y) / s, mod);
    else
      owner.OnMouseOver(x, y, mod);
    Frame();
    return 0;
  }
  case WM_MOUSELEAVE:
    // Cleared so that the next WM_MOUSEMOVE arms tracking again.
    mouseTracked = false;
    owner.OnMouseOut();
    Frame();
    return 0;
  case WM_MOUSEWHEEL: {
    // Wheel positions are in screen coordinates, hence ScreenToClient instead of Handle's x and y.
    // One notch of WHEEL_DELTA (120) gives d=1, a delta of 60 gives 0.5, and the opposite
    // direction is negative.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(hwnd, &p);
    const float d = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
    owner.OnMouseWheel(p.x / s, p.y / s, Mods(GET_KEYSTATE_WPARAM(wParam)), d);
    Frame();
    return 0;
  }
  case WM_KEYDOWN: {
    // Only these keys become key presses, carrying the Windows virtual-key code unchanged and
    // position 0,0. Every other key goes to the default procedure, and printable text arrives as
    // WM_CHAR.
    int vk = kVK_NONE;
    switch (wParam) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_DELETE:
      vk = static_cast<int>(wParam);
      break;
    default:
      break;
    }
    if (vk == kVK_NONE)
      break;
    const bool used = owner.OnKeyDown(
        0.f,
        0.f,
        IKeyPress("", vk, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0));
    Frame();
    // A key the editor does not use falls through to DefWindowProcW.
    if (used)
      return 0;
    break;
  }
  case WM_CHAR: {
    // Control characters come as key presses above.
    if (wParam < 0x20)
      return 0;
    // One UTF-16 unit becomes up to three UTF-8 bytes; passing sizeof utf8 - 1 keeps the last byte
    // zero, so utf8 stays terminated.
    const wchar_t wc[2] = {static_cast<wchar_t>(wParam), 0};
    char utf8[8] = {};
    WideCharToMultiByte(CP_UTF8, 0, wc, 1, utf8, sizeof utf8 - 1, nullptr, nullptr);
    const bool used = owner.OnKeyDown(0.f, 0.f, IKeyPress(utf8, kVK_NONE));
    Frame();
    if (used)
      return 0;
    break;
  }
  case WM_GETDLGCODE:
    // Asks dialog-style parents to deliver Tab, Enter, Escape and the arrow keys here instead of
    // using them for navigation.
    return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
  default:
    break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

IGraphicsWin::IGraphicsWin(IEditorDelegate& dlg, int w, int h, int fps, float scale)
    : IGraphicsGdiplus(dlg, w, h, fps, scale), mImpl(std::make_unique<Impl>(*this)) {}

IGraphicsWin::~IGraphicsWin() { IGraphicsWin::CloseWindow(); }

// A call while already open returns the existing handle, which is null when offscreen, and creates
// nothing.
void* IGraphicsWin::OpenWindow(void* pParent) {
  if (mImpl->hwnd || mImpl->offscreen)
    return mImpl->hwnd;
  if (!pParent) {
    // No parent: an offscreen surface, drawn by the caller's RedrawIfDirty.
    mImpl->offscreen = true;
    SetAllControlsDirty();
    return nullptr;
  }
  // Uses GetWinModuleHandle when it is set, otherwise the executable's module; the class is
  // registered against this module.
  HINSTANCE module =
      static_cast<HINSTANCE>(GetWinModuleHandle() ? GetWinModuleHandle() : GetModuleHandleW(nullptr));
  // Only the first user registers the class, and a class that already exists under this name is
  // accepted.
  if (gWindowClassUsers == 0) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &Impl::WndProc;
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      return nullptr;
  }
  // The count rises before creation; a failed CreateWindowExW takes it back and unregisters the
  // class if this was the only user.
  ++gWindowClassUsers;
  HWND parent = static_cast<HWND>(pParent);
  // The parent's monitor scale (Windows 10 and later; 96 dots per inch is 1).
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // GetDpiForWindow is looked up at run time; if it is absent, or returns 0, the scale stays
  // unchanged. Example: 144 dpi gives a scale of 1.5.
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    if (auto dpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
            reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))) {
      if (const UINT dpi = dpiForWindow(parent))
        SetScreenScale(static_cast<float>(dpi) / 96.f);
    }
  }
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  mImpl->windowModule = module;
  // The size is in device pixels, and mImpl.get() becomes lpCreateParams, which WndProc reads back
  // in WM_NCCREATE.
  HWND hwnd = CreateWindowExW(
      0, kWindowClass, L"", style, 0, 0, PixelWidth(), PixelHeight(), parent, nullptr, module, mImpl.get());
  if (!hwnd) {
    if (--gWindowClassUsers == 0)
      UnregisterClassW(kWindowClass, module);
    return nullptr;
  }
  // Setting hwnd only now is what lets WndProc start passing messages to Handle.
  mImpl->hwnd = hwnd;
  SetAllControlsDirty();
  // The period in milliseconds comes from the frame rate and is at least 1: 60 fps gives 16 ms,
  // fps 0 is treated as 1 and gives 1000 ms, and 2000 fps gives 1 ms.
  SetTimer(hwnd, kFrameTimer, static_cast<UINT>(std::max(1, 1000 / std::max(1, FPS()))), nullptr);
  return hwnd;
}

// Offscreen mode ends first; with no window the call then returns, so a repeated call changes
// nothing more.
void IGraphicsWin::CloseWindow() {
  mImpl->offscreen = false;
  HWND hwnd = mImpl->hwnd;
  if (!hwnd)
    return;
  KillTimer(hwnd, kFrameTimer);
  if (GetCapture() == hwnd)
    ReleaseCapture();
  // ShowCursor keeps a display counter, so it is raised once for the earlier hide.
  if (mImpl->cursorHidden) {
    ShowCursor(TRUE);
    mImpl->cursorHidden = false;
  }
  // Cleared before DestroyWindow so that the destruction messages bypass Handle.
  mImpl->hwnd = nullptr;
  DestroyWindow(hwnd);
  // The last user unregisters the class, with this editor's module.
  if (--gWindowClassUsers == 0)
    UnregisterClassW(kWindowClass, mImpl->windowModule);
}

bool IGraphicsWin::WindowIsOpen() const { return mImpl->hwnd != nullptr || mImpl->offscreen; }

void* IGraphicsWin::GetWindow() const { return mImpl->hwnd; }

// The base records the hide state. The Win32 counter changes only when the state really changes
// and a window exists, so repeated hides do not stack.
void IGraphicsWin::HideMouseCursor(bool hide, bool lock) {
  IGraphics::HideMouseCursor(hide, lock);
  if (hide != mImpl->cursorHidden && mImpl->hwnd) {
    ShowCursor(hide ? FALSE : TRUE);
    mImpl->cursorHidden = hide;
  }
}

// Resizes the child window to the new device-pixel size, keeping its position and z-order;
// offscreen, only the base resize runs.
void IGraphicsWin::PlatformResize() {
  IGraphicsGdiplus::PlatformResize();
  if (mImpl && mImpl->hwnd)
    SetWindowPos(
        mImpl->hwnd, nullptr, 0, 0, PixelWidth(), PixelHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
} // namespace igraphics
} // namespace iplug
