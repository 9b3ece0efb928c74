#pragma once
// The editor's own controls: the bitmap slider and knob with their value
// texts, and the spectrum display with its analysis.
//
// Threads: the editor's thread (the host's main thread) only. UpdateDisplay
// works on copies of the engine's rings, never on the engine's own.

#include <vector>

#include "AudioFFT.h"
#include "IControl.h"
#include "IControls.h"

// A horizontal or vertical fader: the handle does not jump to a click, only a
// drag moves it; Alt-click resets to the default and the drag goes on from
// there; a double-click opens the value's text entry. The value text with its
// label is drawn over the bottom of the track.
class ISliderControl : public iplug::igraphics::IBSliderControl {
public:
  ISliderControl(float x, float y, float trackLength, const iplug::igraphics::IBitmap& handleBitmap,
                 const iplug::igraphics::IBitmap& trackBitmap, int paramIdx, iplug::igraphics::EDirection dir,
                 double gearing, const iplug::igraphics::IText& text);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  // Sends the value once more, so a click without a drag still reaches the
  // host inside its edit gesture.
  void OnMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  const iplug::igraphics::IRECT& GetValueTextRect() const { return mValueTextRect; }

private:
  iplug::igraphics::IRECT mValueTextRect;
};

// A film-strip knob dragged vertically (gearing 4): Alt-click resets to the
// default while a drag in the same press goes on from the value before the
// reset; a double-click opens the text entry; hovering changes nothing.
class IKnobControl : public iplug::igraphics::IBKnobControl {
public:
  IKnobControl(const iplug::igraphics::IRECT& bounds, const iplug::igraphics::IBitmap& bitmap, int paramIdx,
               const iplug::igraphics::IText& text);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override {}
  void Draw(iplug::igraphics::IGraphics& g) override;

  const iplug::igraphics::IRECT& GetValueTextRect() const { return mValueTextRect; }
  const iplug::igraphics::IRECT& GetBitmapRect() const { return mBitmapRect; }
  // The strip's frame (1..n) that Draw shows for the current value.
  int GetFrame() const;

private:
  iplug::igraphics::IRECT mValueTextRect;
  iplug::igraphics::IRECT mBitmapRect;
};

namespace iplug {
namespace igraphics {
// The spectrum display: the Fill Below band and marker, an octave grid, and
// the sub (red) and output (yellow) curves on a log axis from 20 to 1280 Hz.
// No parameter; ignores the mouse.
class IVSpectrumControl : public IControl, public IVectorBase {
public:
  IVSpectrumControl(const IRECT& bounds, const char* label, const IVStyle& style);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override {}
  void OnMouseOver(float x, float y, const IMouseMod& mod) override {}
  void OnMouseOut() override {}
  void OnResize() override;
  void Draw(IGraphics& g) override;

  // Analyses copies of the engine's rings (newest entry at writePos, older
  // ones above it) and moves both curves towards the new spectra: fast up,
  // slowly down, at a speed set by the host's block length. Allocates only
  // when ringSize changes. ringSize: a power of two, 512 or more.
  void UpdateDisplay(std::vector<float> subRing, std::vector<float> outRing, int writePos, float sampleRate,
                     int ringSize, bool lfeOn, int blockFrames, bool subSolo);

  void SetFillBelowPos(float pos) { mFillBelowPos = pos; }
  float GetFillBelowPos() const { return mFillBelowPos; }
  float GetLog2MinFreq() const { return mLog2MinFreq; }
  float GetBinHz() const { return mBinHz; }
  int GetNumBins() const { return mNumBins; }
  bool GetShowSub() const { return mShowSub; }
  bool GetSubOnly() const { return mSubOnly; }
  const std::vector<float>& GetSubCurve() const { return mSubCurve; }
  const std::vector<float>& GetOutCurve() const { return mOutCurve; }
  const IRECT& GetPlotRect() const { return mPlotRect; }
  // The x position of a frequency on the plot.
  float XForHz(float hz) const;

private:
  void DrawCurve(IGraphics& g, const IColor& color, const float* values, int count);

  IRECT mPlotRect;
  int mGridCols = 6;
  int mGridRows = 8;
  int mNumBins = 0;
  int mNumPoints = 239;
  bool mShowSub = true;
  bool mSubOnly = false;
  // The bin spacing of a 4096-point analysis at 44.1 kHz, so the starting
  // curves span the axis before the first analysis arrives.
  float mBinHz = 44100.f / 4096.f;
  float mLog2MinFreq;
  // 60 Hz, the Fill Below default, until the plug-in places the marker.
  float mFillBelowPos;
  audiofft::AudioFFT mFFT;
  std::vector<float> mSubFrame, mSubRe, mSubIm, mOutFrame, mOutRe, mOutIm;
  std::vector<float> mSubCurve;
  std::vector<float> mOutCurve;
};
} // namespace igraphics
} // namespace iplug
