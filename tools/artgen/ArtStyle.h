#pragma once
// The look of the editor's artwork: where on each bitmap the generator puts
// a knob's face and where it prints each control's name. The layout's own
// geometry comes from EditorArt.h; this adds only what the pictures decide.

#include <string>

#include "EditorArt.h"

namespace umbergrove::art {

// The file name the framework looks for at kArtScale: "Name@2x.png".
inline std::string ScaledFileName(const BitmapSpec& spec) {
  const std::string name = spec.file;
  const size_t dot = name.rfind('.');
  const std::string marker = "@" + std::to_string(kArtScale) + "x";
  return dot == std::string::npos ? name + marker : name.substr(0, dot) + marker + name.substr(dot);
}

// A knob's face within one frame of its strip, in points. The bottom of the
// frame stays free: the knob's value text is drawn there.
struct KnobFace {
  double cx, cy;    // centre
  double ringR;     // radius of the value ring
  double bodyR;     // radius of the knob's cap
  double pointerIn; // the pointer runs from this radius to pointerOut
  double pointerOut;
};

constexpr KnobFace KnobFaceFor(EBitmap b) {
  if (b == kSmallKnobBitmap)
    return {21.0, 9.8, 9.0, 6.4, 1.8, 5.6};
  return {25.0, 17.0, 15.0, 11.0, 3.0, 9.0};
}

// The pointer's angle for a frame, in degrees clockwise from straight up:
// 270 degrees of travel, from lower left (-135) to lower right (+135).
constexpr double kKnobSweepDeg = 270.0;
constexpr double KnobAngleDeg(int frame, int frames) {
  return -0.5 * kKnobSweepDeg + kKnobSweepDeg * double(frame) / double(frames - 1);
}

enum class ECaptionAlign { Left, Centre, Right };

// Where a control's name is printed: an anchor on the text's baseline.
struct CaptionPlace {
  double x, baseline;
  ECaptionAlign align;
};

constexpr double kCaptionSizePts = 10.5;

constexpr CaptionPlace CaptionFor(EControlRow row) {
  const ControlPlace& c = kControls[row];
  const Rect r = DrawBounds(c);
  switch (row) {
  case kFillBelowSliderRow: // left of the handle's row
    return {r.L - 6.0, r.T + 12.0, ECaptionAlign::Right};
  case kLFETimingSliderRow: // above the track
    return {r.MidX(), r.T - 6.0, ECaptionAlign::Centre};
  case kSubLevelKnobRow:
  case kOutputTrimKnobRow:
  case kOutputHPFKnobRow: // above the knob
    return {r.MidX(), r.T - 5.0, ECaptionAlign::Centre};
  case kHPFSwitchRow: // left of the switch, beside its knob
    return {r.L - 6.0, r.MidY() + 3.8, ECaptionAlign::Right};
  case kSubModeSwitchRow:
  case kLFESwitchRow:
  case kSubSoloSwitchRow: // below, on one line
    return {r.MidX(), DrawBounds(kControls[kSubModeSwitchRow]).B + 11.0, ECaptionAlign::Centre};
  default: // Polarity and Bypass: below
    return {r.MidX(), r.B + 12.0, ECaptionAlign::Centre};
  }
}

} // namespace umbergrove::art
