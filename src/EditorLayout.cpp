/*
 * Builds the editor inside a fresh graphics object: the background image, font and corner resizer
 * first, then one control per row of the art table, each bound to the parameter at the same index
 * of kRowParams, then the spectrum display under its tag. A row's kind picks the control class.
 * Its bitmap index picks the art, which is loaded again only when it differs from the previous
 * row's.
 */
#include "EditorLayout.h"

#include "EditorArt.h"
#include "IControls.h"
#include "IGraphics.h"
#include "Umbergrove.h"
#include "controls.h"

using namespace iplug::igraphics;
namespace art = umbergrove::art;

namespace {
// The parameter of each control row of the art table, in attach order.
constexpr EParams kRowParams[art::kNumControlRows] = {
    kBypass,
    kSubSolo,
    kLFE,
    kHPF,
    kSubStereoMode,
    kSubPolarity,
    kFillBelow,
    kLFETiming,
    kOutputTrim,
    kSubLevel,
    kOutputHPF,
};

// File name and frame count both come from the table entry of b, so every control using that
// bitmap gets the same frame split.
IBitmap Load(IGraphics& g, art::EBitmap b) {
  return g.LoadBitmap(art::kBitmaps[b].file, art::kBitmaps[b].frames, false, 0);
}
} // namespace

IVStyle SpectrumStyle() {
  const IVColorSpec spectrumColors{COLOR_BLACK,
                                   DEFAULT_FGCOLOR,
                                   DEFAULT_PRCOLOR,
                                   COLOR_BLACK,
                                   DEFAULT_HLCOLOR,
                                   DEFAULT_SHCOLOR,
                                   COLOR_BLACK,
                                   DEFAULT_X2COLOR,
                                   DEFAULT_X3COLOR};
  const IText spectrumLabel(12.f,
                            DEFAULT_TEXT_FGCOLOR,
                            "Poppins-Medium",
                            EAlign::Center,
                            EVAlign::Middle,
                            0.f,
                            DEFAULT_TEXTENTRY_BGCOLOR,
                            DEFAULT_TEXTENTRY_FGCOLOR);
  return DEFAULT_STYLE.WithColors(spectrumColors).WithLabelText(spectrumLabel);
}

void EditorLayout(IGraphics* pGraphics, bool& uiReady) {
  IGraphics& g = *pGraphics;
  g.AttachBackground(art::kBitmaps[art::kBackgroundBitmap].file);
  g.LoadFont("Poppins-Medium", "Poppins-Medium.ttf");
  g.AttachCornerResizer(
      EUIResizerMode::Scale, false, COLOR_GRAY, COLOR_GRAY, COLOR_GRAY, art::kCornerResizerSize);

  const IText valueText(17.f,
                        COLOR_RED,
                        "Poppins-Medium",
                        EAlign::Center,
                        EVAlign::Bottom,
                        0.f,
                        DEFAULT_TEXTENTRY_BGCOLOR,
                        DEFAULT_TEXTENTRY_FGCOLOR);

  // One bitmap serves consecutive rows that share it.
  IBitmap bitmap;
  // No bitmap index is -1, so the first row always loads its art.
  int loaded = -1;
  IBitmap track;
  for (int row = 0; row < art::kNumControlRows; ++row) {
    const art::ControlPlace& place = art::kControls[row];
    const int paramIdx = kRowParams[row];
    // Rows can share a bitmap only when they sit next to each other in the table. The slider track
    // is loaded again only with a new slider bitmap; otherwise the last one loaded is kept.
    if (place.bitmap != loaded) {
      bitmap = Load(g, place.bitmap);
      loaded = place.bitmap;
      if (place.kind == art::EControlKind::Slider)
        track = Load(g, art::kSliderTrackBitmap);
    }
    switch (place.kind) {
    case art::EControlKind::Switch:
      g.AttachControl(new IBSwitchControl(place.x, place.y, bitmap, paramIdx));
      break;
    case art::EControlKind::Slider:
      g.AttachControl(new ISliderControl(place.x,
                                         place.y,
                                         art::kSliderTrackLength,
                                         bitmap,
                                         track,
                                         paramIdx,
                                         EDirection::Horizontal,
                                         1.0,
                                         valueText));
      break;
    case art::EControlKind::Knob: {
      // The knob's bounds are one frame of its bitmap placed at the row's corner. For example, a
      // 48 by 48 frame at (100, 200) spans 100 to 148 across and 200 to 248 down.
      const IRECT bounds(place.x,
                         place.y,
                         place.x + static_cast<float>(bitmap.FW()),
                         place.y + static_cast<float>(bitmap.FH()));
      g.AttachControl(new IKnobControl(bounds, bitmap, paramIdx, valueText));
      break;
    }
    }
  }

  const art::Rect& s = art::kSpectrumBounds;
  // OnIdle and OnParamChangeUI look the display up by this tag and cast it, so it must stay an
  // IVSpectrumControl.
  g.AttachControl(new IVSpectrumControl(IRECT(s.L, s.T, s.R, s.B), "IVSpectrumControl", SpectrumStyle()),
                  kSpectrumControlTag);

  g.SetScaleConstraints(art::kMinDrawScale, art::kMaxDrawScale);
  g.EnableMouseOver(true);
  // OnParamChangeUI touches controls only once this is true, so it stays after every control is
  // attached.
  uiReady = true;
}
