/*
 * Implements dirty-rectangle merging and the default-filled constructors of the text, colour-set
 * and vector-style records. IRECTList::Optimize keeps replacing any two rectangles that overlap or
 * touch with their union until no two meet. The IText and IVColorSpec constructors start from the
 * defaults and then overwrite only the fields they are given.
 */
#include "IGraphicsStructs.h"
#include "IGraphicsConstants.h"

namespace iplug {
namespace igraphics {
// Each merge restarts the scan from the first rectangle, because the grown union may now meet
// rectangles that were already passed; the loop ends after a full pass with no merge. Example:
// [0,0,10,10] and [10,0,20,10] touch at x=10 and become [0,0,20,10].
void IRECTList::Optimize() {
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t i = 0; i < mRects.size() && !merged; ++i) {
      for (size_t j = i + 1; j < mRects.size(); ++j) {
        const IRECT& a = mRects[i];
        const IRECT& b = mRects[j];
        // Touching rectangles merge too: one region is cheaper than two.
        if (a.L <= b.R && b.L <= a.R && a.T <= b.B && b.T <= a.B) {
          mRects[i] = a.Union(b);
          // b refers into the vector, so nothing reads it after the erase; the break leaves the j
          // loop and !merged then ends the i loop.
          mRects.erase(mRects.begin() + static_cast<long>(j));
          merged = true;
          break;
        }
      }
    }
  }
}

IText::IText() : IText(DEFAULT_TEXT) {}

// Delegating to the default text first means only the size and vertical alignment differ from
// DEFAULT_TEXT.
IText::IText(float size, EVAlign valign) : IText(DEFAULT_TEXT) {
  mSize = size;
  mVAlign = valign;
}

IText::IText(float size, const IColor& color) : IText(DEFAULT_TEXT) {
  mSize = size;
  mFGColor = color;
}

IVColorSpec::IVColorSpec()
    : mColors{DEFAULT_BGCOLOR,
              DEFAULT_FGCOLOR,
              DEFAULT_PRCOLOR,
              DEFAULT_FRCOLOR,
              DEFAULT_HLCOLOR,
              DEFAULT_SHCOLOR,
              DEFAULT_X1COLOR,
              DEFAULT_X2COLOR,
              DEFAULT_X3COLOR} {}

// Colours are overwritten by position on top of the defaults, so a shorter list leaves the
// remaining entries at their defaults.
IVColorSpec::IVColorSpec(std::initializer_list<IColor> colors) : IVColorSpec() {
  int i = 0;
  for (const IColor& c : colors) {
    // Entries beyond kNumVColors are ignored rather than written past the array.
    if (i == kNumVColors)
      break;
    mColors[i++] = c;
  }
}

IVStyle::IVStyle(bool showLabel_, bool showValue_, const IVColorSpec& colors, const IText& labelText_,
                 const IText& valueText_, bool hideCursor_, bool drawFrame_, bool drawShadows_, bool emboss_,
                 float roundness_, float frameThickness_, float shadowOffset_, float widgetFrac_,
                 float angle_)
    : hideCursor(hideCursor_), showLabel(showLabel_), showValue(showValue_), drawFrame(drawFrame_),
      drawShadows(drawShadows_), emboss(emboss_), roundness(roundness_), frameThickness(frameThickness_),
      shadowOffset(shadowOffset_), widgetFrac(widgetFrac_), angle(angle_), colorSpec(colors),
      labelText(labelText_), valueText(valueText_) {}
} // namespace igraphics
} // namespace iplug
