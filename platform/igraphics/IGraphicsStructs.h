#pragma once
// Plain value types of the graphics layer: geometry, colours, blends, text
// styles, mouse and key events, vector styles. No drawing library, no window
// system: everything here is numbers and can be tested as numbers.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace iplug {
namespace igraphics {

enum class EDirection { Vertical, Horizontal };
// Scale: dragging the corner changes the draw scale; Size: it would change the
// editor's size in points (not used by this build, accepted for completeness).
enum class EUIResizerMode { Scale, Size };
enum class EAlign { Near, Center, Far };
enum class EVAlign { Top, Middle, Bottom };
enum class EBlend {
  Default,
  Clobber,
  SrcOver,
  SrcIn,
  SrcOut,
  SrcAtop,
  DstOver,
  DstIn,
  DstOut,
  DstAtop,
  Add,
  XOR
};

template <typename T> T Clip(T x, T lo, T hi) { return x < lo ? lo : (x > hi ? hi : x); }

// A rectangle in editor points: left, top, right, bottom; y grows downwards.
struct IRECT {
  float L = 0.f, T = 0.f, R = 0.f, B = 0.f;

  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

  constexpr float W() const { return R - L; }
  constexpr float H() const { return B - T; }
  constexpr float MW() const { return 0.5f * (L + R); }
  constexpr float MH() const { return 0.5f * (T + B); }
  constexpr float Area() const { return W() * H(); }
  constexpr bool Empty() const { return !(R > L && B > T); }

  bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  bool operator!=(const IRECT& o) const { return !(*this == o); }

  // Half-open on the right and bottom edges, so neighbouring rectangles never
  // both claim a point.
  bool Contains(float x, float y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }
  bool Contains(const IRECT& r) const { return !Empty() && r.L >= L && r.R <= R && r.T >= T && r.B <= B; }
  bool Intersects(const IRECT& r) const {
    return !Empty() && !r.Empty() && r.L < R && r.R > L && r.T < B && r.B > T;
  }

  IRECT Intersect(const IRECT& r) const {
    if (!Intersects(r))
      return IRECT();
    return IRECT(std::max(L, r.L), std::max(T, r.T), std::min(R, r.R), std::min(B, r.B));
  }
  IRECT Union(const IRECT& r) const {
    if (Empty())
      return r;
    if (r.Empty())
      return *this;
    return IRECT(std::min(L, r.L), std::min(T, r.T), std::max(R, r.R), std::max(B, r.B));
  }

  IRECT GetPadded(float pad) const { return IRECT(L - pad, T - pad, R + pad, B + pad); }
  IRECT GetPadded(float l, float t, float r, float b) const { return IRECT(L + l, T + t, R + r, B + b); }
  IRECT GetTranslated(float x, float y) const { return IRECT(L + x, T + y, R + x, B + y); }
  IRECT GetScaled(float s) const { return IRECT(L * s, T * s, R * s, B * s); }
  // A w by h rectangle with the same centre.
  IRECT GetCentredInside(float w, float h) const {
    const float l = MW() - 0.5f * w, t = MH() - 0.5f * h;
    return IRECT(l, t, l + w, t + h);
  }
  IRECT GetFromTop(float h) const { return IRECT(L, T, R, T + h); }
  IRECT GetFromBottom(float h) const { return IRECT(L, B - h, R, B); }
  IRECT GetReducedFromTop(float h) const { return IRECT(L, T + h, R, B); }
  IRECT GetReducedFromBottom(float h) const { return IRECT(L, T, R, B - h); }
  // Outwards to whole pixels at the given scale (the result stays in points).
  IRECT GetPixelAligned(float scale) const {
    return IRECT(std::floor(L * scale) / scale,
                 std::floor(T * scale) / scale,
                 std::ceil(R * scale) / scale,
                 std::ceil(B * scale) / scale);
  }
};

// A set of regions to redraw; overlapping ones are merged.
class IRECTList {
public:
  void Add(const IRECT& r) {
    if (!r.Empty())
      mRects.push_back(r);
  }
  void Clear() { mRects.clear(); }
  int Size() const { return static_cast<int>(mRects.size()); }
  const IRECT& Get(int i) const { return mRects[static_cast<size_t>(i)]; }
  IRECT Bounds() const {
    IRECT u;
    for (const IRECT& r : mRects)
      u = u.Union(r);
    return u;
  }
  // Merges every pair that overlaps until none does.
  void Optimize();

private:
  std::vector<IRECT> mRects;
};

// A colour with alpha, each component 0..255 (not premultiplied).
struct IColor {
  int A = 255, R = 0, G = 0, B = 0;
  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
  bool operator!=(const IColor& o) const { return !(*this == o); }
};

// How a drawing operation combines with what lies beneath it, and at what weight.
struct IBlend {
  EBlend mMethod = EBlend::Default;
  float mWeight = 1.f;
  constexpr IBlend() = default;
  constexpr IBlend(EBlend method, float weight = 1.f) : mMethod(method), mWeight(weight) {}
};

// The weight of a blend pointer that may be null.
inline float BlendWeight(const IBlend* pBlend) { return pBlend ? Clip(pBlend->mWeight, 0.f, 1.f) : 1.f; }

// A text style. The font is named by the id given to IGraphics::LoadFont.
struct IText {
  static constexpr int kMaxFontLen = 64;
  float mSize;
  IColor mFGColor;
  char mFont[kMaxFontLen] = {};
  EAlign mAlign;
  EVAlign mVAlign;
  float mAngle;
  IColor mTextEntryBGColor;
  IColor mTextEntryFGColor;

  constexpr IText(float size, const IColor& color, const char* font, EAlign align, EVAlign valign,
                  float angle, const IColor& entryBG, const IColor& entryFG)
      : mSize(size), mFGColor(color), mAlign(align), mVAlign(valign), mAngle(angle),
        mTextEntryBGColor(entryBG), mTextEntryFGColor(entryFG) {
    for (int i = 0; font && i < kMaxFontLen - 1 && font[i]; ++i)
      mFont[i] = font[i];
  }
  IText(); // the build's default text style (IGraphicsConstants.h)
  IText(float size, EVAlign valign);
  IText(float size, const IColor& color);

  IText WithSize(float size) const {
    IText t = *this;
    t.mSize = size;
    return t;
  }
};

// Mouse button and modifier state of a mouse event.
struct IMouseMod {
  bool L = false, R = false, S = false, C = false, A = false;
  constexpr IMouseMod() = default;
  constexpr IMouseMod(bool l, bool r = false, bool s = false, bool c = false, bool a = false)
      : L(l), R(r), S(s), C(c), A(a) {}
};

// Virtual key codes the framework itself reacts to.
enum EVirtualKey {
  kVK_NONE = 0,
  kVK_BACK = 0x08,
  kVK_TAB = 0x09,
  kVK_RETURN = 0x0D,
  kVK_ESCAPE = 0x1B,
  kVK_LEFT = 0x25,
  kVK_RIGHT = 0x27,
  kVK_DELETE = 0x2E
};

// One key press: the virtual key and the UTF-8 text it types (may be empty).
struct IKeyPress {
  int VK = kVK_NONE;
  char utf8[8] = {};
  bool S = false, C = false, A = false;
  IKeyPress(const char* str, int vk, bool s = false, bool c = false, bool a = false)
      : VK(vk), S(s), C(c), A(a) {
    if (str)
      std::memcpy(utf8, str, std::min(std::strlen(str), sizeof(utf8) - 1));
  }
};

// What a path is stroked or filled with: a solid colour.
struct IPattern {
  IColor mColor;
  IPattern(const IColor& color) : mColor(color) {}
};

enum class ELineCap { Butt, Round, Square };
enum class ELineJoin { Miter, Round, Bevel };

struct IStrokeOptions {
  float mMiterLimit = 10.f;
  ELineCap mCapOption = ELineCap::Butt;
  ELineJoin mJoinOption = ELineJoin::Miter;
  std::vector<float> mDash; // empty: no dash
  float mDashOffset = 0.f;
};

// The nine colours of a vector style.
enum EVColor { kBG = 0, kFG, kPR, kFR, kHL, kSH, kX1, kX2, kX3, kNumVColors };

struct IVColorSpec {
  IColor mColors[kNumVColors];
  IVColorSpec(); // the default colour set
  // Colours in EVColor order; slots not given keep the default.
  IVColorSpec(std::initializer_list<IColor> colors);
  const IColor& GetColor(EVColor c) const { return mColors[c]; }
};

// A vector control's look: flags, measures, colours and its two text styles.
struct IVStyle {
  bool hideCursor;
  bool showLabel;
  bool showValue;
  bool drawFrame;
  bool drawShadows;
  bool emboss;
  float roundness;
  float frameThickness;
  float shadowOffset;
  float widgetFrac;
  float angle;
  IVColorSpec colorSpec;
  IText labelText;
  IText valueText;

  IVStyle(bool showLabel, bool showValue, const IVColorSpec& colors, const IText& labelText,
          const IText& valueText, bool hideCursor = true, bool drawFrame = true, bool drawShadows = true,
          bool emboss = false, float roundness = 0.f, float frameThickness = 1.f, float shadowOffset = 3.f,
          float widgetFrac = 1.f, float angle = 0.f);

  IVStyle WithColors(const IVColorSpec& spec) const {
    IVStyle s = *this;
    s.colorSpec = spec;
    return s;
  }
  IVStyle WithLabelText(const IText& text) const {
    IVStyle s = *this;
    s.labelText = text;
    return s;
  }
  IVStyle WithValueText(const IText& text) const {
    IVStyle s = *this;
    s.valueText = text;
    return s;
  }
};
} // namespace igraphics
} // namespace iplug
