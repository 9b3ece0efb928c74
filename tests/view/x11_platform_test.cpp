// The X11 window platform on its own, with a small layout of test controls:
// real pointer and key events from the X server (XTest) reach the controls
// at every draw scale, and what they draw reaches the window.

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "IGraphicsLinux.h"
#include "X11TestHost.h"
#include "igraphics_test_util.h"
// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace igtest;

namespace {
const auto* const gServer = ::testing::AddGlobalTestEnvironment(new x11test::ServerEnvironment);

struct X11Editor {
  TempDir dir;
  RecordingDelegate dlg;
  IGraphicsLinux g{dlg, 400, 450, 60, 1.f};
  Display* d = XOpenDisplay(nullptr);
  Window host = 0;
  IBSwitchControl* sw = nullptr;
  IBKnobControl* knob = nullptr;

  explicit X11Editor(float scale) {
    WriteFramesPNG(dir.File("Switch@2x.png"), 34, 34, {COLOR_RED, COLOR_GREEN});
    WriteFramesPNG(
        dir.File("Strip@2x.png"), 100, 100, {COLOR_RED, COLOR_ORANGE, COLOR_YELLOW, COLOR_GREEN, COLOR_BLUE});
    g.AddResourcePath(dir.Path());
    host = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 600, 675, 0, 0, 0);
    XMapWindow(d, host);
    XSync(d, False);
    g.Resize(400, 450, scale);
    g.OpenWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(host)));
    g.AttachControl(new FillControl(IRECT(0, 0, 400, 450), COLOR_BLACK));
    sw = new IBSwitchControl(100, 100, g.LoadBitmap("Switch.png", 2), RecordingDelegate::kSwitchParam);
    g.AttachControl(sw);
    knob = new IBKnobControl(IRECT(200, 100, 250, 150), g.LoadBitmap("Strip.png", 5), 0);
    knob->DisablePrompt(false);
    g.AttachControl(knob);
    Pump(100);
  }
  ~X11Editor() {
    g.CloseWindow();
    XDestroyWindow(d, host);
    XCloseDisplay(d);
  }

  // The host's loop: the connection's descriptor and the frame timer.
  void Pump(int ms) {
    XSync(d, False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{g.GetEventFD(), POLLIN, 0};
      if (poll(&p, 1, 16) > 0)
        g.ProcessEvents();
      g.OnFrameTimer();
    }
  }
  // Points of the editor to the pointer's place on the screen.
  void MoveTo(float x, float y) {
    const float s = g.GetDrawScale();
    Window child = 0;
    int rx = 0, ry = 0;
    XTranslateCoordinates(d,
                          g.GetXWindow(),
                          DefaultRootWindow(d),
                          static_cast<int>(x * s),
                          static_cast<int>(y * s),
                          &rx,
                          &ry,
                          &child);
    XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
    Pump(20);
  }
  void Button(unsigned b, bool down) {
    XTestFakeButtonEvent(d, b, down ? True : False, CurrentTime);
    Pump(20);
  }
  void Click(float x, float y, unsigned b = 1) {
    MoveTo(x, y);
    Button(b, true);
    Button(b, false);
  }
  void Key(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    Pump(20);
  }
  // The window's pixel under a point of the editor.
  uint32_t Pixel(float x, float y) {
    const float s = g.GetDrawScale();
    XImage* image = XGetImage(
        d, g.GetXWindow(), static_cast<int>(x * s), static_cast<int>(y * s), 1, 1, AllPlanes, ZPixmap);
    const uint32_t p = image ? static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu : 0xDEADu;
    if (image)
      XDestroyImage(image);
    return p;
  }
  double Value(int idx) { return dlg.GetParam(idx)->Value(); }
};

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;

class X11Platform : public ::testing::TestWithParam<float> {};

TEST_P(X11Platform, PointerAndKeysReachTheControlsAndTheWindowShowsThem) {
  X11Editor e(GetParam());
  ASSERT_NE(e.g.GetXWindow(), 0u);
  EXPECT_EQ(e.Pixel(108, 108), kRed);

  // A click toggles the switch; the window shows its second frame.
  e.Click(108, 108);
  EXPECT_EQ(e.dlg.Joined(), "begin 3, perform 3, end 3");
  EXPECT_EQ(e.Value(RecordingDelegate::kSwitchParam), 1.0);
  EXPECT_EQ(e.Pixel(108, 108), kGreen);

  // Dragging upwards raises the knob, the wheel raises it further, a double
  // click takes it back to its default.
  e.dlg.events.clear();
  e.MoveTo(225, 125);
  e.Button(1, true);
  for (int step = 1; step <= 5; ++step)
    e.MoveTo(225, 125.f - 5.f * static_cast<float>(step));
  e.Button(1, false);
  const double dragged = e.Value(0);
  EXPECT_GT(dragged, 0.0);
  // The knob hid the pointer and kept it where the drag began.
  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(e.d, e.g.GetXWindow(), &root, &child, &rx, &ry, &wx, &wy, &mask);
  EXPECT_EQ(wx, static_cast<int>(225 * GetParam()));
  EXPECT_EQ(wy, static_cast<int>(125 * GetParam()));
  EXPECT_EQ(e.dlg.events.front(), "begin 0");
  EXPECT_EQ(e.dlg.events.back(), "end 0");
  e.MoveTo(225, 125);
  e.Button(4, true);
  e.Button(4, false);
  EXPECT_GT(e.Value(0), dragged);
  e.Click(225, 125);
  e.Click(225, 125);
  EXPECT_EQ(e.Value(0), 0.0) << "a double click sets the default";

  // The keyboard stays the host's after clicks that open no text entry.
  XSetInputFocus(e.d, e.host, RevertToParent, CurrentTime);
  e.Click(108, 108);
  e.Click(108, 108);
  auto focus = [&] {
    Window w = 0;
    int revert = 0;
    XGetInputFocus(e.d, &w, &revert);
    return w;
  };
  EXPECT_EQ(focus(), e.host);

  // A right click opens the text entry, which takes the keyboard while open.
  e.Click(225, 125, 3);
  ASSERT_TRUE(e.g.IsTextEntryOpen());
  EXPECT_EQ(focus(), e.g.GetXWindow());
  e.Key(XK_6);
  e.Key(XK_period);
  e.Key(XK_5);
  EXPECT_STREQ(e.g.GetTextEntryString(), "6.5");
  e.Key(XK_Return);
  EXPECT_FALSE(e.g.IsTextEntryOpen());
  EXPECT_NEAR(e.Value(0), 6.5, 1e-9);
  e.Click(225, 125, 3);
  e.Key(XK_minus);
  e.Key(XK_2);
  e.Key(XK_BackSpace);
  EXPECT_STREQ(e.g.GetTextEntryString(), "-");
  e.Key(XK_Escape);
  EXPECT_FALSE(e.g.IsTextEntryOpen());
  EXPECT_NEAR(e.Value(0), 6.5, 1e-9);
  EXPECT_EQ(focus(), e.host) << "the keyboard goes back to the host";
}

INSTANTIATE_TEST_SUITE_P(DrawScales, X11Platform, ::testing::Values(1.f, 1.5f, 0.67f));
} // namespace
