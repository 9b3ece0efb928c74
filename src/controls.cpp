/*
 * Draws bitmap sliders and knobs that print their parameter's display text along their bottom edge
 * and open a text entry on double click, plus a spectrum view of two analysis rings. UpdateDisplay
 * windows each ring, transforms it, turns bin magnitudes into smoothed log-scale heights and marks
 * the control dirty; Draw then plots those heights as splines on a log-frequency axis spanning six
 * octaves up from 20 Hz. Until the first UpdateDisplay both curves sit flat at 0.1.
 */
#include "controls.h"

#include <algorithm>
#include <cmath>

#include "IPlugParameter.h"
#include "wdlstring.h"

using namespace iplug::igraphics;

namespace {
// The Windows deliverable's text entry is a size larger than the value text.
float TextEntrySize(float size) {
#if defined(AAX_API)
  // A 14-point value text gets a 17.5-point entry in the AAX build.
  return static_cast<float>(static_cast<double>(size) * 1.25);
#else
  return size;
#endif
}

void PromptWithEntrySize(IControl& control, IText& text, int valIdx) {
  // The larger size lasts only around the prompt call, so value text drawn later keeps its own
  // size.
  const float kept = text.mSize;
  text.mSize = TextEntrySize(kept);
  control.PromptUserInput(valIdx);
  text.mSize = kept;
}

void DrawValueText(IGraphics& g, const IControl& control, const IText& text, const IRECT& box) {
  const iplug::IParam* param = control.GetParam(0);
  // A control without a parameter, or with an empty display string, draws no text.
  if (!param)
    return;
  WDL_String display;
  param->GetDisplayWithLabel(display, true);
  if (display.GetLength() > 0)
    g.DrawText(text, display.Get(), box);
}
} // namespace

// ---- ISliderControl ----

ISliderControl::ISliderControl(float x, float y, float trackLength, const IBitmap& handleBitmap,
                               const IBitmap& trackBitmap, int paramIdx, EDirection dir, double gearing,
                               const IText& text)
    : IBSliderControl(x, y, trackLength, handleBitmap, trackBitmap, paramIdx, dir, gearing) {
  mText = text;
  const float fw = static_cast<float>(trackBitmap.FW());
  const float fh = static_cast<float>(trackBitmap.FH());
  mRECT = IRECT(x, y, x + fw, y + fh);
  const float b = y + fh;
  // The value text box runs from 18 above the track frame's bottom to 4 below it: y = 100 and a
  // 200-high frame give 282 to 304.
  mValueTextRect = IRECT(x, b - 18.f, x + fw, b + 4.f);
  mDisablePrompt = false;
}

void ISliderControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
  mMouseDown = true;
  // Alt resets to the default before the drag starts, so the drag goes on from the default value.
  if (mod.A)
    SetValueToDefault(GetValIdxForPos(x, y));
  mDrag.Start(GetValue());
}

void ISliderControl::OnMouseUp(float x, float y, const IMouseMod& mod) {
  if (mHideCursorOnDrag && GetUI())
    GetUI()->HideMouseCursor(false, true);
  mMouseDown = false;
  SetDirty(true, -1);
}

void ISliderControl::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  PromptWithEntrySize(*this, mText, GetValIdxForPos(x, y));
}

void ISliderControl::Draw(IGraphics& g) {
  if (mTrackBitmap.IsValid()) {
    const float fw = static_cast<float>(mTrackBitmap.FW());
    const float fh = static_cast<float>(mTrackBitmap.FH());
    const float l = (mRECT.L + mRECT.R) * 0.5f - fw * 0.5f;
    const float t = (mRECT.T + mRECT.B) * 0.5f - fh * 0.5f;
    g.DrawBitmap(mTrackBitmap, IRECT(l, t, l + fw, t + fh), 0.f, 0.f, &mBlend);
  }
  g.DrawBitmap(mBitmap, GetHandleBounds(-1.0), 1, &mBlend);
  DrawValueText(g, *this, mText, mValueTextRect);
}

// ---- IKnobControl ----

IKnobControl::IKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx, const IText& text)
    : IBKnobControl(bounds, bitmap, paramIdx, EDirection::Vertical, 4.0) {
  mText = text;
  mRECT = bounds;
  mValueTextRect = IRECT(bounds.L, bounds.B - 18.f, bounds.R, bounds.B + 4.f);
  mBitmapRect = IRECT(bounds.L,
                      bounds.T,
                      bounds.L + static_cast<float>(bitmap.FW()),
                      bounds.T + static_cast<float>(bitmap.FH()));
  mDisablePrompt = false;
}

void IKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
  mMouseDown = true;
  // Taken before the reset: a drag in the same press goes on from here.
  mDrag.Start(GetValue());
  if (mod.A)
    SetValueToDefault(GetValIdxForPos(x, y));
}

void IKnobControl::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  PromptWithEntrySize(*this, mText, GetValIdxForPos(x, y));
}

int IKnobControl::GetFrame() const {
  const int n = mBitmap.N();
  // Rounds value times (n - 1) to the nearest index and adds 1 because frames count from 1: with
  // 60 frames, 0 gives frame 1, 0.5 gives 30 and frame 31, 1 gives frame 60; values outside 0 to 1
  // clamp to the first or last frame.
  const int i = static_cast<int>(static_cast<double>(n - 1) * GetValue() + 0.5);
  if (i < 0)
    return 1;
  return std::min(i + 1, n);
}

void IKnobControl::Draw(IGraphics& g) {
  g.DrawBitmap(mBitmap, mBitmapRect, GetFrame(), &mBlend);
  DrawValueText(g, *this, mText, mValueTextRect);
}

// ---- IVSpectrumControl ----

namespace iplug {
namespace igraphics {
IVSpectrumControl::IVSpectrumControl(const IRECT& bounds, const char* label, const IVStyle& style)
    : IControl(bounds, -1, nullptr), IVectorBase(style, false, false), mPlotRect(bounds),
      mLog2MinFreq(std::log2(20.f)), mFillBelowPos((std::log2(60.f) - std::log2(20.f)) / 6.f),
      mSubCurve(static_cast<size_t>(mNumPoints), 0.1f), mOutCurve(static_cast<size_t>(mNumPoints), 0.1f) {
  AttachIControl(this, label);
}

void IVSpectrumControl::OnResize() {
  SetTargetRECT(MakeRects(mRECT, false));
  mMouseIsOver = false;
  SetDirty(false);
}

float IVSpectrumControl::XForHz(float hz) const {
  // 80 Hz lands at a third of the plot width and 1280 Hz at its right edge; anything below 20 Hz
  // lands left of the plot.
  const float f = (std::log2(hz) - mLog2MinFreq) / 6.f;
  return mPlotRect.L + mPlotRect.W() * f;
}

void IVSpectrumControl::Draw(IGraphics& g) {
  DrawBackground(g, mRECT);

  const IRECT band(mRECT.L, mRECT.T, mPlotRect.L + mPlotRect.W() * mFillBelowPos, mRECT.B);
  g.FillRect(IColor(65, 255, 50, 0), band);
  g.DrawVerticalLine(IColor(120, 255, 50, 0), mPlotRect, mFillBelowPos, &mBlend, 3.f);

  g.DrawGrid(COLOR_GRAY,
             mRECT,
             mRECT.W() / static_cast<float>(mGridCols),
             mRECT.H() / static_cast<float>(mGridRows + 2),
             &mBlend,
             1.f);
  g.DrawRect(COLOR_WHITE, mRECT, &mBlend, mStyle.frameThickness);

  // The sub curve shows when the LFE path is on or the sub is soloed; solo draws it alone.
  if (mShowSub || mSubOnly) {
    DrawCurve(g, COLOR_RED, mSubCurve.data(), mNumPoints);
    if (mSubOnly)
      return;
  }
  DrawCurve(g, IColor(185, 255, 255, 0), mOutCurve.data(), mNumPoints);
}

void IVSpectrumControl::DrawCurve(IGraphics& g, const IColor& color, const float* values, int count) {
  const float l = mPlotRect.L, b = mPlotRect.B, w = mPlotRect.W(), h = mPlotRect.H();
  g.PathClear();
  // Each segment from point i to i + 1 is a Catmull-Rom cubic sampled at four steps and placed by
  // the log frequency of bin i + t; i stops at count - 3 so p3 stays inside the array.
  g.PathMoveTo(l, b - h * values[0]);
  for (int i = 1; i <= count - 3; ++i) {
    const float p0 = values[i - 1], p1 = values[i], p2 = values[i + 1], p3 = values[i + 2];
    const float a = (3.f * (p1 - p2) - p0 + p3) / 2.f;
    const float bb = p0 - 2.5f * p1 + 2.f * p2 - 0.5f * p3;
    const float d = (p2 - p0) / 2.f;
    for (const float t : {0.f, 0.25f, 0.5f, 0.75f}) {
      const float f = (std::log2((static_cast<float>(i) + t) * mBinHz) - mLog2MinFreq) / 6.f;
      const float c = ((a * t + bb) * t + d) * t + p1;
      g.PathLineTo(l + w * f, b - h * c);
    }
  }
  g.PathStroke(IPattern(color), 1.7f, IStrokeOptions());
}

void IVSpectrumControl::UpdateDisplay(std::vector<float> subRing, std::vector<float> outRing, int writePos,
                                      float sampleRate, int ringSize, bool lfeOn, int blockFrames,
                                      bool subSolo) {
  // Coefficients scale as (blockFrames / 64) to the power 0.1: 64 frames give 0.5 and 0.05, 512
  // frames about 0.62 and 0.062; zero frames freeze both curves.
  const float c = std::pow(static_cast<float>(blockFrames) * 0.015625f, 0.1f);
  const float kA = 0.5f * c;
  const float kR = 0.05f * c;

  mShowSub = lfeOn;
  mSubOnly = subSolo;

  const int n = ringSize;
  // At 48000 Hz and a ring of 8192 samples each bin spans about 5.9 Hz; both rings must hold
  // ringSize samples and writePos must lie inside them.
  mBinHz = sampleRate / static_cast<float>(n);
  mNumBins = n / 2 + 1;

  const size_t frameLen = static_cast<size_t>(n), binLen = static_cast<size_t>(mNumBins);
  mSubFrame.resize(frameLen);
  mOutFrame.resize(frameLen);
  mSubRe.resize(binLen);
  mSubIm.resize(binLen);
  mOutRe.resize(binLen);
  mOutIm.resize(binLen);
  mFFT.init(frameLen);

  // Frame element i is the sample i steps before the newest one.
  constexpr double kTwoPi = 6.283185307179586476925286766559;
  int p = writePos;
  for (int i = 0; i < n; ++i) {
    // Reads the ring forward from writePos, wrapping at n, under a Hann window that is 0 at the
    // first element and 1 at the middle.
    const float w = static_cast<float>(0.5 - 0.5 * std::cos(kTwoPi * i / n));
    mSubFrame[static_cast<size_t>(i)] = subRing[static_cast<size_t>(p)] * w;
    mOutFrame[static_cast<size_t>(i)] = outRing[static_cast<size_t>(p)] * w;
    if (++p == n)
      p = 0;
  }

  mFFT.fft(mSubFrame.data(), mSubRe.data(), mSubIm.data());
  mFFT.fft(mOutFrame.data(), mOutRe.data(), mOutIm.data());

  // Bin 0 is never smoothed: it stays at -1.95, the height the 0.0001 magnitude floor gives below.
  mSubCurve[0] = -1.95f;
  mOutCurve[0] = -1.95f;

  // A sinusoid reaches the same height whatever the ring length.
  const float scale = 8192.f / static_cast<float>(n);
  const auto smooth =
      [&](const std::vector<float>& re, const std::vector<float>& im, std::vector<float>& curve) {
        for (int k = 1; k < mNumPoints; ++k) {
          const size_t kk = static_cast<size_t>(k);
          const float m = std::sqrt(re[kk] * re[kk] + im[kk] * im[kk]) * scale;
          // Heights rise 0.4 per decade of magnitude: the floor gives -1.95, magnitude 1 gives
          // -0.35, 10 gives 0.05; the tilt then adds 0.2 at bin 16.
          const float v = 0.4f * std::log10(std::max(0.0001f, m)) - 0.35f;
          // 2.5 dB per octave of tilt, in double.
          const float target = static_cast<float>(
              static_cast<double>(v) + static_cast<double>(0.05f) * std::log2(static_cast<double>(k)));
          const float current = curve[kk];
          // Rising targets take the larger attack coefficient and falling ones the smaller
          // release, so peaks jump up and fall back slowly.
          const float coefficient = target > current ? kA : kR;
          curve[kk] = (1.f - coefficient) * current + coefficient * target;
        }
      };
  smooth(mSubRe, mSubIm, mSubCurve);
  smooth(mOutRe, mOutIm, mOutCurve);

  SetDirty(false);
}
} // namespace igraphics
} // namespace iplug
