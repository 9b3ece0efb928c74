#pragma once
// The build's graphics defaults: font, text size, named colours, default text
// and vector styles, blend presets. Every file that includes the graphics
// headers sees the same values.

#include "IGraphicsStructs.h"

namespace iplug {
static constexpr float SENDER_THRESHOLD = 3.16227766e-05f; // -90 dB as a linear level

namespace igraphics {
static constexpr const char* DEFAULT_FONT = "Poppins-Medium";
static constexpr float DEFAULT_TEXT_SIZE = 17.f;

static constexpr IColor COLOR_TRANSPARENT(0, 0, 0, 0);
static constexpr IColor COLOR_TRANSLUCENT(10, 0, 0, 0);
static constexpr IColor COLOR_BLACK(255, 0, 0, 0);
static constexpr IColor COLOR_BLACK_DROP_SHADOW(128, 0, 0, 0);
static constexpr IColor COLOR_GRAY(255, 127, 127, 127);
static constexpr IColor COLOR_LIGHT_GRAY(255, 240, 240, 240);
static constexpr IColor COLOR_MID_GRAY(255, 200, 200, 200);
static constexpr IColor COLOR_DARK_GRAY(255, 70, 70, 70);
static constexpr IColor COLOR_WHITE(255, 255, 255, 255);
static constexpr IColor COLOR_RED(255, 255, 0, 0);
static constexpr IColor COLOR_GREEN(255, 0, 255, 0);
static constexpr IColor COLOR_BLUE(255, 0, 0, 255);
static constexpr IColor COLOR_YELLOW(255, 255, 255, 0);
static constexpr IColor COLOR_ORANGE(255, 255, 127, 0);
static constexpr IColor COLOR_INDIGO(255, 75, 0, 130);
static constexpr IColor COLOR_VIOLET(255, 148, 0, 211);

static constexpr IColor DEFAULT_BGCOLOR = COLOR_TRANSPARENT;
static constexpr IColor DEFAULT_FGCOLOR = COLOR_MID_GRAY;
static constexpr IColor DEFAULT_PRCOLOR = COLOR_LIGHT_GRAY;
static constexpr IColor DEFAULT_FRCOLOR = COLOR_DARK_GRAY;
static constexpr IColor DEFAULT_HLCOLOR = COLOR_TRANSLUCENT;
static constexpr IColor DEFAULT_SHCOLOR(60, 0, 0, 0);
static constexpr IColor DEFAULT_X1COLOR = COLOR_BLACK;
static constexpr IColor DEFAULT_X2COLOR = COLOR_GREEN;
static constexpr IColor DEFAULT_X3COLOR = COLOR_BLUE;
static constexpr IColor DEFAULT_TEXT_FGCOLOR = COLOR_BLACK;
static constexpr IColor DEFAULT_TEXTENTRY_BGCOLOR = COLOR_WHITE;
static constexpr IColor DEFAULT_TEXTENTRY_FGCOLOR = COLOR_BLACK;

static constexpr IColor LED1(255, 36, 157, 16);
static constexpr IColor LED2(255, 153, 191, 28);
static constexpr IColor LED3(255, 215, 222, 37);
static constexpr IColor LED4(255, 247, 153, 33);

static constexpr IBlend BLEND_75(EBlend::Default, 0.75f);
static constexpr IBlend BLEND_50(EBlend::Default, 0.5f);
static constexpr IBlend BLEND_25(EBlend::Default, 0.25f);
static constexpr IBlend BLEND_10(EBlend::Default, 0.1f);
static constexpr IBlend BLEND_05(EBlend::Default, 0.05f);
static constexpr IBlend BLEND_01(EBlend::Default, 0.01f);
static constexpr IBlend BLEND_DST_IN(EBlend::DstIn, 1.f);
static constexpr IBlend BLEND_DST_OVER(EBlend::DstOver, 1.f);

// The blend weight of a disabled control.
static constexpr float GRAYED_ALPHA = 0.25f;

static constexpr IText DEFAULT_TEXT(DEFAULT_TEXT_SIZE, DEFAULT_TEXT_FGCOLOR, DEFAULT_FONT, EAlign::Center,
                                    EVAlign::Middle, 0.f, DEFAULT_TEXTENTRY_BGCOLOR,
                                    DEFAULT_TEXTENTRY_FGCOLOR);
static constexpr IText DEFAULT_LABEL_TEXT(DEFAULT_TEXT_SIZE + 5.f, DEFAULT_TEXT_FGCOLOR, DEFAULT_FONT,
                                          EAlign::Center, EVAlign::Top, 0.f, DEFAULT_TEXTENTRY_BGCOLOR,
                                          DEFAULT_TEXTENTRY_FGCOLOR);
static constexpr IText DEFAULT_VALUE_TEXT(DEFAULT_TEXT_SIZE, DEFAULT_TEXT_FGCOLOR, DEFAULT_FONT,
                                          EAlign::Center, EVAlign::Bottom, 0.f, DEFAULT_TEXTENTRY_BGCOLOR,
                                          DEFAULT_TEXTENTRY_FGCOLOR);

// The default colours, as an IVColorSpec made without colours holds them.
static const IVColorSpec DEFAULT_COLOR_SPEC = IVColorSpec();

static const IVStyle DEFAULT_STYLE(true, true, DEFAULT_COLOR_SPEC, DEFAULT_LABEL_TEXT, DEFAULT_VALUE_TEXT);

// The draw-scale limits a new graphics object starts with, relative to its
// initial scale.
static constexpr float DEFAULT_MIN_SCALE_FACTOR = 0.5f;
static constexpr float DEFAULT_MAX_SCALE_FACTOR = 2.f;
// Grid of the dirty regions: every control is drawn clipped to its rectangle
// grown by this much on each side, so anti-aliased edges are not cut.
static constexpr float CONTROL_CLIP_PAD = 0.75f;
static constexpr float DEFAULT_GEARING = 4.f;
// The value entry of the bitmap slider and knob opens this much larger than
// the value text in the Windows (AAX) deliverable, and at the same size
// elsewhere: a double, so 17 becomes exactly 21.25.
#ifdef _WIN32
static constexpr double TEXT_ENTRY_SIZE_FACTOR = 1.25;
#else
static constexpr double TEXT_ENTRY_SIZE_FACTOR = 1.0;
#endif
} // namespace igraphics
} // namespace iplug
