#pragma once
// The editor's geometry and its bitmaps in one table: the layout places its
// controls from it, and the artwork generator (tools/artgen) draws every
// bitmap to it, so a picture and the place it is drawn can never disagree.
//
// Plain data without framework types, usable from any thread. Positions are
// editor points at draw scale 1 on the 400 x 450 point editor, origin at the
// top-left corner, y growing downwards.

namespace umbergrove::art {

constexpr int kEditorWidth = 400;
constexpr int kEditorHeight = 450;

// Only double-resolution files ship; the framework finds "Name@2x.png" from
// the plain name.
constexpr int kArtScale = 2;

// One image file: its frames are stacked from top to bottom.
struct BitmapSpec {
  const char* file; // the name the layout asks for
  int frames;
  int widthPx; // shipped pixels at kArtScale
  int heightPx;
};

enum EBitmap {
  kBackgroundBitmap = 0,
  kBypassBtnBitmap,
  kSmallBtnBitmap,
  kModeBtnBitmap,
  kPolBtnBitmap,
  kSliderHandleBitmap,
  kSliderTrackBitmap,
  kTrimKnobBitmap,
  kSmallKnobBitmap,
  kNumBitmaps
};

constexpr BitmapSpec kBitmaps[kNumBitmaps] = {
    {"Background.png", 1, 800, 900},
    {"BypassBtn.png", 2, 59, 118},
    {"SmallBtn.png", 2, 34, 68},
    {"ModeBtn.png", 2, 65, 130},
    {"PolBtn.png", 2, 34, 68},
    {"Slider.png", 1, 34, 34},
    {"SliderBkg.png", 1, 264, 60},
    {"TrimKnob.png", 101, 100, 10100},
    {"SmallKnob.png", 100, 84, 6200},
};

// Sizes in points as the framework derives them from the pixels: divided by
// the file's scale and truncated; the frame height by integer division.
constexpr int WidthPts(const BitmapSpec& b) { return b.widthPx / kArtScale; }
constexpr int HeightPts(const BitmapSpec& b) { return b.heightPx / kArtScale; }
constexpr int FrameWidthPts(const BitmapSpec& b) { return WidthPts(b); }
constexpr int FrameHeightPts(const BitmapSpec& b) { return HeightPts(b) / b.frames; }
constexpr int FrameHeightPx(const BitmapSpec& b) { return b.heightPx / b.frames; }

struct Rect {
  float L, T, R, B;
  constexpr float W() const { return R - L; }
  constexpr float H() const { return B - T; }
  constexpr float MidX() const { return 0.5f * (L + R); }
  constexpr float MidY() const { return 0.5f * (T + B); }
};

enum class EControlKind { Switch, Slider, Knob };

// A control of the layout, drawn from a bitmap. The caption is the name
// printed beside it on the background.
struct ControlPlace {
  const char* caption;
  EControlKind kind;
  EBitmap bitmap; // a switch's or knob's strip; a slider's handle
  float x, y;     // top-left corner (a knob's anchor)
};

// The controls in the order the layout attaches them, after the background.
enum EControlRow {
  kBypassSwitchRow = 0,
  kSubSoloSwitchRow,
  kLFESwitchRow,
  kHPFSwitchRow,
  kSubModeSwitchRow,
  kPolaritySwitchRow,
  kFillBelowSliderRow,
  kLFETimingSliderRow,
  kOutputTrimKnobRow,
  kSubLevelKnobRow,
  kOutputHPFKnobRow,
  kNumControlRows
};

constexpr ControlPlace kControls[kNumControlRows] = {
    {"Bypass", EControlKind::Switch, kBypassBtnBitmap, 344.f, 384.f},
    {"Solo", EControlKind::Switch, kSmallBtnBitmap, 345.f, 230.f},
    {"LFE", EControlKind::Switch, kSmallBtnBitmap, 297.f, 230.f},
    {"HPF", EControlKind::Switch, kSmallBtnBitmap, 184.f, 391.f},
    {"Sub Mode", EControlKind::Switch, kModeBtnBitmap, 239.f, 222.f},
    {"Polarity", EControlKind::Switch, kPolBtnBitmap, 321.f, 315.f},
    {"Fill Below", EControlKind::Slider, kSliderHandleBitmap, 87.f, 228.f},
    {"LFE Timing", EControlKind::Slider, kSliderHandleBitmap, 152.f, 314.f},
    {"Output Trim", EControlKind::Knob, kTrimKnobBitmap, 267.f, 374.f},
    {"Sub Level", EControlKind::Knob, kTrimKnobBitmap, 72.f, 292.f},
    {"Output HPF", EControlKind::Knob, kSmallKnobBitmap, 212.f, 389.f},
};

// Both sliders run along the whole track bitmap.
constexpr float kSliderTrackLength = 132.f;

// The corner resizer: a square of this many points in the bottom-right corner
// at draw scale 1; it keeps its size on screen, 17 / scale points.
constexpr float kCornerResizerSize = 17.f;

// The range of draw scales the editor can be dragged to.
constexpr float kMinDrawScale = 0.67f;
constexpr float kMaxDrawScale = 1.5f;

// The spectrum display; the background leaves this rectangle black.
constexpr Rect kSpectrumBounds{38.f, 34.f, 384.f, 206.f};

// The rectangle a control draws into: a switch or knob one frame of its strip
// at (x, y); a slider its track's frame at (x, y), its handle travelling along
// the track's top row.
constexpr Rect DrawBounds(const ControlPlace& c) {
  const BitmapSpec& b = kBitmaps[c.kind == EControlKind::Slider ? kSliderTrackBitmap : c.bitmap];
  return {c.x, c.y, c.x + float(FrameWidthPts(b)), c.y + float(FrameHeightPts(b))};
}

// The box in which a slider or knob draws its value text: from 18 points
// above the drawn rectangle's bottom edge to 4 points below it.
constexpr Rect ValueTextBounds(const ControlPlace& c) {
  const Rect r = DrawBounds(c);
  return {r.L, r.B - 18.f, r.R, r.B + 4.f};
}

} // namespace umbergrove::art
