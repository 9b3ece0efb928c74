// The editor inside a real X server, opened through the VST3 view the way a
// Linux host opens it: a child of the host's window, driven by the host's run
// loop, clicked with real pointer events (XTest), its pixels grabbed from the
// window and compared with the offscreen picture of the same state.

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "EditorArt.h"
#include "IPlugVST3OffscreenView.h"
#include "X11TestHost.h"
#include "vst3/Vst3TestHost.h"
// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace Steinberg;
using vst3host::ComPtr;
using x11test::RunLoop;
namespace art = umbergrove::art;

namespace {
constexpr int kEditorW = 400, kEditorH = 450;

const auto* const gServer = ::testing::AddGlobalTestEnvironment(new x11test::ServerEnvironment);

struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> rgb; // 0xRRGGBB per pixel
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y * w + x)]; }
  bool Blank() const {
    for (uint32_t p : rgb)
      if (p != 0)
        return false;
    return true;
  }
};

// Pixels that differ between two pictures of the same size.
int Differences(const Picture& a, const Picture& b) {
  if (a.w != b.w || a.h != b.h)
    return -1;
  int n = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i)
    n += a.rgb[i] != b.rgb[i];
  return n;
}

// The middle of the Fill Below marker in a picture at scale 1, in pixels from
// the left edge; -1 when there is none. It is the only upright line in the
// spectrum field that is strongly red without green: the band it closes is
// dimmer, the grid grey, the curves low and short within a column.
double MarkerColumn(const Picture& p) {
  const art::Rect& s = art::kSpectrumBounds;
  const int top = static_cast<int>(s.T) + 4, bottom = static_cast<int>(s.B) - 4;
  double sum = 0;
  int n = 0;
  for (int x = static_cast<int>(s.L) + 2; x < static_cast<int>(s.R) - 2; ++x) {
    int red = 0;
    for (int y = top; y < bottom; ++y) {
      const uint32_t px = p.At(x, y);
      red += ((px >> 16) & 0xFF) >= 100 && ((px >> 8) & 0xFF) < 80;
    }
    if (red > (bottom - top) * 3 / 4) {
      sum += x + 0.5;
      ++n;
    }
  }
  return n ? sum / n : -1;
}

class EditorHost : public ::testing::Test {
public:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XSetWindowAttributes attrs{};
    attrs.event_mask = StructureNotifyMask | SubstructureNotifyMask;
    attrs.background_pixel = 0x336699; // never what the editor draws
    hostWindow = XCreateWindow(display,
                               DefaultRootWindow(display),
                               0,
                               0,
                               kEditorW,
                               kEditorH,
                               0,
                               CopyFromParent,
                               InputOutput,
                               CopyFromParent,
                               CWEventMask | CWBackPixel,
                               &attrs);
    XMapWindow(display, hostWindow);
    XSync(display, False);
    plug = vst3test::makeInstance();
    ASSERT_TRUE(plug);
    frame = RunLoop::make();
    frame->display = display;
    frame->hostWindow = hostWindow;
    view = ComPtr<IPlugView>::adopt(plug->controller()->createView("editor"));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->setFrame(frame.get()), kResultTrue);
  }

  void TearDown() override {
    if (view) {
      view->removed();
      view->setFrame(nullptr);
      view = nullptr;
    }
    plug.reset();
    frame = nullptr;
    if (display) {
      XDestroyWindow(display, hostWindow);
      XCloseDisplay(display);
    }
  }

  // As hosts do: the host window takes the view's size, then the view attaches.
  tresult Attach() {
    ViewRect size;
    if (view->getSize(&size) == kResultTrue && size.getWidth() > 0 && size.getHeight() > 0)
      XResizeWindow(display,
                    hostWindow,
                    static_cast<unsigned>(size.getWidth()),
                    static_cast<unsigned>(size.getHeight()));
    XSync(display, False);
    return view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(hostWindow)),
                          kPlatformTypeX11EmbedWindowID);
  }

  // The editor's window: the host window's only child, or 0.
  Window EditorWindow() const {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    XQueryTree(display, hostWindow, &root, &parent, &children, &n);
    const Window w = n == 1 ? children[0] : 0;
    if (children)
      XFree(children);
    return w;
  }

  // Lets the editor draw: a few frames of the run loop.
  void Settle(int ms = 200) {
    frame->Run(ms);
    XSync(display, False);
  }

  Picture Grab(Window w) const {
    XWindowAttributes a{};
    XGetWindowAttributes(display, w, &a);
    Picture p{a.width, a.height, {}};
    XImage* image = XGetImage(display,
                              w,
                              0,
                              0,
                              static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height),
                              AllPlanes,
                              ZPixmap);
    if (!image)
      return {};
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        p.rgb.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return p;
  }

  // The picture an offscreen view of a second instance with this one's state
  // draws, at the given draw scale.
  Picture Offscreen(float drawScale = 1.f, float screenScale = 1.f) const {
    auto other = vst3test::makeInstance();
    auto state = plug->saveState();
    EXPECT_TRUE(other && state && other->restoreState(state->bytes()));
    if (!other)
      return {};
    auto otherFrame = RunLoop::make();
    auto v = ComPtr<IPlugView>::adopt(other->controller()->createView("editor"));
    v->setFrame(otherFrame.get());
    if (auto scaling = vst3host::queryInterface<IPlugViewContentScaleSupport>(v.get()))
      scaling->setContentScaleFactor(screenScale);
    EXPECT_EQ(v->attached(nullptr, iplug::kPlatformTypeOffscreen), kResultTrue);
    auto offscreen = vst3host::queryInterface<iplug::IOffscreenView>(v.get());
    EXPECT_TRUE(offscreen);
    offscreen->setDrawScale(drawScale);
    const std::string path = testing::TempDir() + "editor-" + std::to_string(getpid()) + ".png";
    EXPECT_EQ(offscreen->writePNG(path.c_str()), kResultTrue);
    v->removed();
    v->setFrame(nullptr);
    Picture p;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
      p.w = cairo_image_surface_get_width(s);
      p.h = cairo_image_surface_get_height(s);
      const int stride = cairo_image_surface_get_stride(s);
      const unsigned char* data = cairo_image_surface_get_data(s);
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
          p.rgb.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFFu);
    }
    cairo_surface_destroy(s);
    unlink(path.c_str());
    return p;
  }

  // The pointer to (x, y) pixels of window w, through the X server.
  void MoveTo(Window w, int x, int y) {
    Window child = 0;
    int rx = 0, ry = 0;
    XTranslateCoordinates(display, w, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
    XSync(display, False);
  }
  void Button(bool down) {
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XSync(display, False);
  }
  void Click(Window w, float x, float y) {
    MoveTo(w, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    Button(true);
    Button(false);
  }

  // Starts processing; ProcessBlock() then runs 512 samples of a tone
  // through the plug-in.
  void StartAudio() {
    vst3host::ProcessConfig config;
    std::string error;
    ASSERT_TRUE(plug->startProcessing(config, error)) << error;
    for (size_t i = 0; i < toneL.size(); ++i)
      toneL[i] = toneR[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
  }
  void ProcessBlock() {
    const float* in[] = {toneL.data(), toneR.data()};
    float* out[] = {outL.data(), outR.data()};
    plug->process(in, out, 512);
  }

  Display* display = nullptr;
  Window hostWindow = 0;
  std::unique_ptr<vst3host::PluginInstance> plug;
  ComPtr<RunLoop> frame;
  ComPtr<IPlugView> view;
  std::vector<float> toneL = std::vector<float>(512), toneR = toneL, outL = toneL, outR = toneL;
};

TEST_F(EditorHost, OpensInTheHostWindowDrawsTheOffscreenPictureAndReopens) {
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultTrue);
  EXPECT_EQ(size.getWidth(), kEditorW);
  EXPECT_EQ(size.getHeight(), kEditorH);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
  EXPECT_EQ(view->canResize(), kResultFalse);
  const Picture expected = Offscreen();

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first opening" : "after removed");
    ASSERT_EQ(Attach(), kResultTrue);
    const Window w = EditorWindow();
    ASSERT_NE(w, 0u);
    // Embedders read the XEmbed information before they map the window.
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom info = XInternAtom(display, "_XEMBED_INFO", False);
    ASSERT_EQ(XGetWindowProperty(display, w, info, 0, 2, False, info, &type, &format, &n, &after, &data),
              Success);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(reinterpret_cast<long*>(data)[1] & 1, 0) << "mapped flag set";
    XFree(data);
    // The connection, the frame timer at 60 per second and the idle timer.
    EXPECT_EQ(frame->NEventHandlers(), 1);
    std::vector<uint64> timers = frame->TimerIntervals();
    std::sort(timers.begin(), timers.end());
    EXPECT_EQ(timers, (std::vector<uint64>{16, 20}));

    Settle();
    const Picture shown = Grab(w);
    EXPECT_EQ(shown.w, kEditorW);
    EXPECT_EQ(shown.h, kEditorH);
    EXPECT_EQ(Differences(shown, expected), 0);

    ASSERT_EQ(view->removed(), kResultTrue);
    XSync(display, False);
    EXPECT_EQ(EditorWindow(), 0u);
    EXPECT_EQ(frame->NEventHandlers(), 0);
    EXPECT_TRUE(frame->TimerIntervals().empty());
  }
}

TEST_F(EditorHost, AClickOnTheBypassSwitchIsOneGestureAndShowsIt) {
  const Picture before = Offscreen();
  if (before.Blank())
    GTEST_SKIP() << "this build's editor has no layout yet";
  ASSERT_EQ(Attach(), kResultTrue);
  Settle();
  plug->componentHandler().clear();
  // The middle of the Bypass switch, (344, 384, 373, 413) in points.
  Click(EditorWindow(), 358.5f, 398.5f);
  frame->Run(2000, [&] { return plug->componentHandler().edits().size() >= 3; });

  using Kind = vst3host::ComponentHandler::EditKind;
  const auto edits = plug->componentHandler().edits();
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(edits[0].kind, Kind::Begin);
  EXPECT_EQ(edits[1].kind, Kind::Perform);
  EXPECT_EQ(edits[1].value, 1.0);
  EXPECT_EQ(edits[2].kind, Kind::End);
  for (const auto& e : edits)
    EXPECT_EQ(e.id, 0u);
  EXPECT_EQ(plug->normalizedValue(0), 1.0);

  Settle();
  const Picture after = Offscreen();
  EXPECT_GT(Differences(after, before), 0);
  EXPECT_EQ(Differences(Grab(EditorWindow()), after), 0);
}

TEST_F(EditorHost, KeysFromTheHostFeedTheTextEntry) {
  if (Offscreen().Blank())
    GTEST_SKIP() << "this build's editor has no layout yet";
  ASSERT_EQ(Attach(), kResultTrue);
  Settle();
  // A double click on the Fill Below slider, (87, 228, 219, 258), opens its entry.
  Click(EditorWindow(), 153.f, 243.f);
  Click(EditorWindow(), 153.f, 243.f);
  Settle(100);
  plug->componentHandler().clear();
  struct Key {
    char16 key;
    int16 code;
  } keys[] = {{u'8', 0}, {u'5', 0}, {0, KEY_BACK}, {u'0', 0}, {0, KEY_RETURN}};
  for (const Key& k : keys)
    EXPECT_EQ(view->onKeyDown(k.key, k.code, 0), kResultTrue) << static_cast<int>(k.key) << "/" << k.code;
  Settle(50);
  using Kind = vst3host::ComponentHandler::EditKind;
  const auto edits = plug->componentHandler().edits();
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(edits[0].kind, Kind::Begin);
  EXPECT_EQ(edits[2].kind, Kind::End);
  EXPECT_EQ(edits[1].id, 2u);
  Vst::IEditController* ctl = plug->controller();
  EXPECT_NEAR(ctl->normalizedParamToPlain(2, ctl->getParamNormalized(2)), 80.0, 1e-6);
  // The entry is closed: keys are the host's again.
  EXPECT_EQ(view->onKeyDown(u'1', 0, 0), kResultFalse);
}

TEST_F(EditorHost, DraggingTheFillBelowHandleIsOneGestureAndMovesTheMarker) {
  if (Offscreen().Blank())
    GTEST_SKIP() << "this build's editor has no layout yet";
  constexpr Vst::ParamID kFillBelowId = 2;
  Vst::IEditController* ctl = plug->controller();
  const auto cutoff = [&] {
    return ctl->normalizedParamToPlain(kFillBelowId, ctl->getParamNormalized(kFillBelowId));
  };
  // Where the display puts a cut-off: six octaves above 20 Hz across the field.
  const auto markerX = [](double hz) {
    const art::Rect& s = art::kSpectrumBounds;
    return s.L + s.W() * std::log2(hz / 20.0) / 6.0;
  };
  // Audio runs, so that the idle tick redraws the display.
  ASSERT_NO_FATAL_FAILURE(StartAudio());
  const auto runWithAudio = [&](int ms) {
    for (int t = 0; t < ms; t += 10) {
      ProcessBlock();
      frame->Run(10);
    }
    XSync(display, False);
  };
  ASSERT_EQ(Attach(), kResultTrue);
  runWithAudio(300);
  const Window w = EditorWindow();
  const double valueBefore = plug->normalizedValue(kFillBelowId), hzBefore = cutoff();
  const double columnBefore = MarkerColumn(Grab(w));
  EXPECT_NEAR(columnBefore, markerX(hzBefore), 1.5);

  // Pressed on the handle, which stands value x (track - handle) along the
  // track's top row, and dragged right along the track.
  const art::ControlPlace& slider = art::kControls[art::kFillBelowSliderRow];
  const art::BitmapSpec& handle = art::kBitmaps[art::kSliderHandleBitmap];
  const double travel = art::kSliderTrackLength - art::FrameWidthPts(handle);
  const int x0 =
      static_cast<int>(std::lround(slider.x + valueBefore * travel + 0.5 * art::FrameWidthPts(handle)));
  const int y0 = static_cast<int>(std::lround(slider.y + 0.5 * art::FrameHeightPts(handle)));
  constexpr int kDrag = 40;
  plug->componentHandler().clear();
  MoveTo(w, x0, y0);
  Settle(40);
  Button(true);
  Settle(40);
  for (int step = 1; step <= 4; ++step) {
    MoveTo(w, x0 + kDrag * step / 4, y0 + step % 2); // a hand is never quite level
    Settle(40);
  }
  Button(false);
  runWithAudio(300);

  using Kind = vst3host::ComponentHandler::EditKind;
  const auto edits = plug->componentHandler().edits();
  ASSERT_GE(edits.size(), 3u);
  EXPECT_EQ(edits.front().kind, Kind::Begin);
  EXPECT_EQ(edits.back().kind, Kind::End);
  double last = valueBefore;
  for (size_t i = 1; i + 1 < edits.size(); ++i) {
    EXPECT_EQ(edits[i].kind, Kind::Perform) << i;
    EXPECT_GE(edits[i].value, last) << i;
    last = edits[i].value;
  }
  for (const auto& e : edits)
    EXPECT_EQ(e.id, kFillBelowId);
  // Relative: the value moved by the drag's share of the handle's travel.
  EXPECT_NEAR(last, valueBefore + kDrag / travel, 0.005);
  EXPECT_EQ(plug->normalizedValue(kFillBelowId), last);
  const double hzAfter = cutoff();
  EXPECT_GT(hzAfter, hzBefore);

  const double columnAfter = MarkerColumn(Grab(w));
  EXPECT_NEAR(columnAfter, markerX(hzAfter), 1.5);
  EXPECT_NEAR(columnAfter - columnBefore, markerX(hzAfter) - markerX(hzBefore), 2.0);
}

// A host that closes the editor in answer to an edit: removed() and the last
// release of the view arrive while the view is handling the click.
class ClosingHandler final : public vst3host::HostObject<ClosingHandler, Vst::IComponentHandler> {
public:
  static ComPtr<ClosingHandler> make() { return ComPtr<ClosingHandler>::adopt(new ClosingHandler); }
  tresult beginEdit(Vst::ParamID) override { return kResultOk; }
  tresult performEdit(Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
  tresult endEdit(Vst::ParamID) override {
    if (view) {
      removedResult = view->removed();
      view->setFrame(nullptr);
      view = nullptr;
    }
    return kResultOk;
  }
  tresult restartComponent(int32) override { return kResultOk; }
  ComPtr<IPlugView> view;
  tresult removedResult = kNotInitialized;

private:
  friend class vst3host::HostObject<ClosingHandler, Vst::IComponentHandler>;
  ClosingHandler() = default;
  ~ClosingHandler() = default;
};

TEST_F(EditorHost, AHostClosingTheEditorInsideAnEditIsServedAfterTheClick) {
  if (Offscreen().Blank())
    GTEST_SKIP() << "this build's editor has no layout yet";
  auto handler = ClosingHandler::make();
  ASSERT_EQ(plug->controller()->setComponentHandler(handler.get()), kResultTrue);
  ASSERT_EQ(Attach(), kResultTrue);
  Settle();
  handler->view = view;
  view = nullptr; // the handler holds the host's reference now
  Click(EditorWindow(), 358.5f, 398.5f);
  frame->Run(2000, [&] { return handler->removedResult != kNotInitialized; });
  EXPECT_EQ(handler->removedResult, kResultTrue);
  Settle(50);
  EXPECT_EQ(EditorWindow(), 0u);
  EXPECT_EQ(frame->NEventHandlers(), 0);
  EXPECT_TRUE(frame->TimerIntervals().empty());
  plug->controller()->setComponentHandler(&plug->componentHandler());
  // The editor opens again in a new view.
  view = ComPtr<IPlugView>::adopt(plug->controller()->createView("editor"));
  view->setFrame(frame.get());
  EXPECT_EQ(Attach(), kResultTrue);
}

TEST_F(EditorHost, ScalesAskTheHostForTheirPixelSize) {
  // The screen scale given before the window opens sizes it.
  auto scaleSupport = vst3host::queryInterface<IPlugViewContentScaleSupport>(view.get());
  ASSERT_TRUE(scaleSupport);
  ASSERT_EQ(scaleSupport->setContentScaleFactor(2.f), kResultTrue);
  ViewRect size;
  view->getSize(&size);
  EXPECT_EQ(size.getWidth(), 800);
  EXPECT_EQ(size.getHeight(), 900);
  ASSERT_EQ(Attach(), kResultTrue);
  Settle();
  XWindowAttributes a{};
  XGetWindowAttributes(display, EditorWindow(), &a);
  EXPECT_EQ(a.width, 800);
  EXPECT_EQ(a.height, 900);
  // Pixel for pixel the picture drawn for a screen of that scale.
  EXPECT_EQ(Differences(Grab(EditorWindow()), Offscreen(1.f, 2.f)), 0);

  // Draw scale (the corner resizer's) times screen scale, through resizeView.
  auto offscreen = vst3host::queryInterface<iplug::IOffscreenView>(view.get());
  ASSERT_TRUE(offscreen);
  struct Case {
    float screen, draw;
    int w, h;
  } cases[] = {{1.f, 1.5f, 600, 675}, {1.f, 1.f, 400, 450}, {2.f, 1.5f, 1200, 1350}, {1.25f, 1.f, 500, 563}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen << " draw " << c.draw);
    scaleSupport->setContentScaleFactor(c.screen);
    offscreen->setDrawScale(c.draw);
    ASSERT_FALSE(frame->resizeRequests.empty());
    EXPECT_EQ(frame->resizeRequests.back().getWidth(), c.w);
    EXPECT_EQ(frame->resizeRequests.back().getHeight(), c.h);
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), c.w);
    EXPECT_EQ(size.getHeight(), c.h);
    Settle(50);
    XGetWindowAttributes(display, EditorWindow(), &a);
    EXPECT_EQ(a.width, c.w);
    EXPECT_EQ(a.height, c.h);
  }
  // Closed at 1.5, the next view opens at that scale.
  offscreen->setDrawScale(1.5f);
  scaleSupport->setContentScaleFactor(1.f);
  view->removed();
  auto next = ComPtr<IPlugView>::adopt(plug->controller()->createView("editor"));
  next->getSize(&size);
  EXPECT_EQ(size.getWidth(), 600);
  EXPECT_EQ(size.getHeight(), 675);
}

TEST_F(EditorHost, TheCornerResizerAsksTheHostWithinTheScaleLimits) {
  if (Offscreen().Blank())
    GTEST_SKIP() << "this build's editor has no layout yet";
  ASSERT_EQ(Attach(), kResultTrue);
  Settle();
  // Drags from the corner (383, 433, 400, 450) by these pixels.
  struct Case {
    int dx, dy;
    int w, h; // 0: between the limits, larger than before
  } cases[] = {{60, 60, 0, 0}, {900, 900, 600, 675}, {-900, -900, 268, 302}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "drag " << c.dx << "," << c.dy);
    ViewRect before;
    view->getSize(&before);
    const Window w = EditorWindow();
    const int x0 = before.getWidth() - 6, y0 = before.getHeight() - 6;
    MoveTo(w, x0, y0);
    Button(true);
    Settle(40);
    for (int step = 1; step <= 4; ++step) {
      MoveTo(w, x0 + c.dx * step / 4, y0 + c.dy * step / 4);
      Settle(40);
    }
    Button(false);
    Settle(100);
    ViewRect after;
    view->getSize(&after);
    if (c.w) {
      EXPECT_EQ(after.getWidth(), c.w);
      EXPECT_EQ(after.getHeight(), c.h);
      EXPECT_EQ(Differences(Grab(EditorWindow()), Offscreen(c.w == 600 ? 1.5f : 0.67f)), 0);
    } else {
      EXPECT_GT(after.getWidth(), before.getWidth());
      EXPECT_LT(after.getWidth(), 600);
    }
    ASSERT_FALSE(frame->resizeRequests.empty());
    EXPECT_EQ(frame->resizeRequests.back().getWidth(), after.getWidth());
    XWindowAttributes a{};
    XGetWindowAttributes(display, EditorWindow(), &a);
    EXPECT_EQ(a.width, after.getWidth());
    EXPECT_EQ(a.height, after.getHeight());
  }
}

TEST_F(EditorHost, SurvivesWhatHostsDo) {
  // Removed before it was ever attached, and the odd platform types.
  EXPECT_NE(view->removed(), kResultTrue);
  for (const char* type : {"HWND", "NSView", "WaylandSurfaceID", "", "X11EmbedWindowI"})
    EXPECT_EQ(view->isPlatformTypeSupported(type), kResultFalse) << type;
  EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
  EXPECT_NE(view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(hostWindow)), "HWND"), kResultTrue);
  EXPECT_NE(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultTrue);
  // A parent that does not exist.
  EXPECT_NE(view->attached(reinterpret_cast<void*>(uintptr_t{0x7FFFFFF}), kPlatformTypeX11EmbedWindowID),
            kResultTrue);
  EXPECT_EQ(EditorWindow(), 0u);

  ASSERT_EQ(Attach(), kResultTrue);
  EXPECT_NE(Attach(), kResultTrue) << "attached twice";
  // A second view of the same plug-in cannot take the editor meanwhile.
  auto second = ComPtr<IPlugView>::adopt(plug->controller()->createView("editor"));
  ASSERT_TRUE(second);
  second->setFrame(frame.get());
  EXPECT_NE(second->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(hostWindow)),
                             kPlatformTypeX11EmbedWindowID),
            kResultTrue);
  second->setFrame(nullptr);
  second = nullptr;

  // Odd sizes: refused or taken, never fatal.
  struct SizeCase {
    ViewRect r;
    bool taken;
  } sizes[] = {{{0, 0, 0, 0}, false},
               {{0, 0, -5, 10}, false},
               {{10, 10, 5, 5}, false},
               {{0, 0, 1, 1}, true},
               {{3, 7, 404, 458}, true},
               {{0, 0, 100000, 100}, false},
               {{0, 0, 401, 451}, true}};
  for (SizeCase& c : sizes) {
    SCOPED_TRACE(testing::Message() << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom);
    EXPECT_EQ(view->onSize(&c.r) == kResultTrue, c.taken);
    Settle(20);
  }
  EXPECT_EQ(view->onSize(nullptr), kInvalidArgument);
  ViewRect size;
  view->getSize(&size);
  EXPECT_EQ(size.getWidth(), 401);
  // The only size that fits is the editor's own.
  ViewRect wanted{5, 5, 905, 905};
  EXPECT_EQ(view->checkSizeConstraint(&wanted), kResultTrue);
  EXPECT_EQ(wanted.getWidth(), 401);
  EXPECT_EQ(wanted.getHeight(), 451);

  // Keys with no text entry open are the host's.
  EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
  EXPECT_EQ(view->onKeyDown(0, KEY_RETURN, 0), kResultFalse);
  EXPECT_EQ(view->onFocus(true), kResultTrue);

  ASSERT_EQ(view->removed(), kResultTrue);
  EXPECT_NE(view->removed(), kResultTrue);
}

TEST_F(EditorHost, AHostWindowDestroyedBeforeRemovedEndsNothing) {
  ASSERT_EQ(Attach(), kResultTrue);
  Settle(50);
  XDestroyWindow(display, hostWindow);
  XSync(display, False);
  // The frame timer keeps running, as does a key or a resize from the host.
  Settle(100);
  ViewRect r{0, 0, 300, 300};
  view->onSize(&r);
  EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
  Settle(50);
  EXPECT_EQ(view->removed(), kResultTrue);
  hostWindow = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kEditorW, kEditorH, 0, 0, 0);
}

TEST_F(EditorHost, OpensAndClosesManyTimesWhileAudioRuns) {
  ASSERT_NO_FATAL_FAILURE(StartAudio());
  for (int i = 0; i < 25; ++i) {
    ASSERT_EQ(Attach(), kResultTrue) << i;
    for (int b = 0; b < 3; ++b) {
      ProcessBlock();
      frame->Run(10);
    }
    ASSERT_EQ(view->removed(), kResultTrue) << i;
    ProcessBlock();
  }
  EXPECT_EQ(frame->NEventHandlers(), 0);
}

TEST_F(EditorHost, ThePluginReleasedWhileTheViewIsOpenLivesOnUntilTheViewGoes) {
  ASSERT_EQ(Attach(), kResultTrue);
  Settle(50);
  plug.reset(); // terminate and the host's last reference
  Settle(100);  // the timers still fire
  EXPECT_NE(EditorWindow(), 0u);
  EXPECT_EQ(view->removed(), kResultTrue);
  view->setFrame(nullptr);
  view = nullptr; // the plug-in goes with it
  EXPECT_EQ(EditorWindow(), 0u);
}
} // namespace
