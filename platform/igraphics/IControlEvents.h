#pragma once
// The event logic that image knobs, sliders and switches share, apart from
// any drawing: values in, values out, testable as numbers.

#include "IGraphicsStructs.h"

namespace iplug {
namespace igraphics {
// Shift or Control asks for ten times finer steps.
inline bool IsFineControl(const IMouseMod& mod) { return mod.S || mod.C; }

// A relative drag: each move adds delta / travel / gearing to the value that
// the press started from, with ten times the gearing for fine control, and
// keeps it within 0..1.
class DragValue {
public:
  void Start(double value) { mValue = value; }
  double Move(float delta, float travel, double gearing, bool fine) {
    if (travel != 0.f && gearing != 0.0)
      mValue += static_cast<double>(delta) / static_cast<double>(travel) / (fine ? gearing * 10.0 : gearing);
    mValue = Clip(mValue, 0.0, 1.0);
    return mValue;
  }
  double Value() const { return mValue; }

private:
  double mValue = 0.0;
};

// One wheel step moves 0.01 of the range, 0.001 with fine control.
inline double WheelValue(double value, float d, bool fine) {
  return Clip(value + (fine ? 0.001 : 0.01) * static_cast<double>(d), 0.0, 1.0);
}

// A click on an n-state switch: the next state, wrapping to 0 after 1.
inline double NextSwitchValue(double value, int nStates) {
  const double step = nStates > 1 ? 1.0 / (nStates - 1) : 1.0;
  const double next = value + step;
  return next > 1.0 + 1e-9 ? 0.0 : Clip(next, 0.0, 1.0);
}

// The frame (1..n) that shows a normalised value on an n-frame image.
inline int FrameForValue(double value, int nFrames) {
  if (nFrames <= 1)
    return 1;
  const int i = static_cast<int>(0.5 + value * (nFrames - 1));
  return Clip(1 + i, 1, nFrames);
}
} // namespace igraphics
} // namespace iplug
