/*
 * Holds the editor's controls and routes drawing, mouse, keyboard and text-entry events to them.
 * The back end supplies image and font loading, the drawing primitives and PlatformResize. A mouse
 * press captures a control until release. Each press, double-click, wheel move and text edit is
 * bracketed by begin and end gesture calls to the delegate for every linked parameter. Redrawing
 * has two phases: IsDirty gathers the dirty control, resizer, text-entry and extra rectangles into
 * a merged list, then Draw clears the marks and repaints each visible control touching each
 * region. Images are looked up in the resource paths at the best @Nx scale found and cached.
 */
#include "IGraphics.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>

#include "IControl.h"
#include "IControls.h"
#include "IPlugEditorDelegate.h"
#include "IPlugParameter.h"

namespace iplug {
namespace igraphics {
namespace {
// Highest @Nx variant searched for; requested scales are clipped to 1..4.
constexpr int kMaxImageScale = 4;

// Only regular files count, so a directory with the name is rejected.
bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "Knob.png" at scale 2 is "Knob@2x.png"; scale 1 is the plain name.
std::string ScaledFileName(const std::string& name, int scale) {
  if (scale == 1)
    return name;
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of('/');
  // A dot inside a directory name is not taken as an extension: "a.b/Knob" at scale 2 becomes
  // "a.b/Knob@2x".
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string base = hasExt ? name.substr(0, dot) : name;
  const std::string ext = hasExt ? name.substr(dot) : std::string();
  return base + "@" + std::to_string(scale) + "x" + ext;
}

// Drops the last UTF-8 character.
void PopUTF8(std::string& s) {
  // Removes continuation bytes (10xxxxxx) until a lead or ASCII byte has also gone, so a
  // multi-byte character is removed whole.
  while (!s.empty()) {
    const unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80)
      break;
  }
}
} // namespace

// The open text prompt: the control and slot it edits, its rectangle, its style and the text typed
// so far.
struct IGraphics::TextEntry {
  IControl* control;
  int valIdx;
  IRECT bounds;
  IText style;
  std::string text;
  bool replaceAll = true; // the first key typed replaces the shown value
  // Starts dirty so a new entry is painted at the next redraw.
  bool dirty = true;
};

// A non-positive scale becomes 1. The scale limits are set relative to that starting draw scale by
// the default factors.
IGraphics::IGraphics(IEditorDelegate& dlg, int w, int h, int fps, float scale)
    : mDelegate(dlg), mWidth(w), mHeight(h), mFPS(fps), mDrawScale(scale > 0.f ? scale : 1.f),
      mMinScale(mDrawScale * DEFAULT_MIN_SCALE_FACTOR), mMaxScale(mDrawScale * DEFAULT_MAX_SCALE_FACTOR) {}

// Goes through RemoveAllControls so a drag still in progress ends its host gesture.
IGraphics::~IGraphics() { RemoveAllControls(); }

// ---- Drawing helpers ----

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, const IBlend* pBlend) {
  if (!bitmap.IsValid())
    return;
  const APIBitmap* api = bitmap.GetAPIBitmap();
  const int n = bitmap.N();
  // Frame numbers are 1-based and clipped to 1..N.
  frame = Clip(frame, 1, n);
  const float scale = static_cast<float>(api->GetScale());
  // Offsets from the pixel frame size, so frames whose pixel size is odd at
  // scale 2 still start on their own first row.
  float srcX = 0.f, srcY = 0.f;
  // Example: a vertical three-frame strip 195 pixels tall at scale 2 has 65-pixel frames, so frame
  // 3 starts at row 130, which is 65 points.
  if (bitmap.GetFramesAreHorizontal())
    srcX = static_cast<float>((frame - 1) * (api->GetWidth() / n)) / scale;
  else
    srcY = static_cast<float>((frame - 1) * (api->GetHeight() / n)) / scale;
  DrawBitmap(bitmap, bounds, srcX, srcY, pBlend);
}

void IGraphics::DrawVerticalLine(const IColor& color, const IRECT& bounds, float x, const IBlend* pBlend,
                                 float thickness) {
  // x is a fraction of the bounds' width, so 0.25 on bounds running from 100 to 200 draws at 125.
  const float xi = bounds.L + bounds.W() * x;
  DrawLine(color, xi, bounds.T, xi, bounds.B, pBlend, thickness);
}

void IGraphics::DrawVerticalLine(const IColor& color, float xi, float yLo, float yHi, const IBlend* pBlend,
                                 float thickness) {
  DrawLine(color, xi, yLo, xi, yHi, pBlend, thickness);
}

void IGraphics::DrawHorizontalLine(const IColor& color, float yi, float xLo, float xHi, const IBlend* pBlend,
                                   float thickness) {
  DrawLine(color, xLo, yi, xHi, yi, pBlend, thickness);
}

void IGraphics::DrawGrid(const IColor& color, const IRECT& bounds, float gridSizeH, float gridSizeV,
                         const IBlend* pBlend, float thickness) {
  // A step that lands on the far edge within rounding draws no line there.
  if (gridSizeH > 0.f) {
    // Example: width 100 with step 25 gives lines at 25, 50 and 75; the step at 100 is within the
    // tolerance and is skipped.
    for (int i = 1;; ++i) {
      const float x = bounds.L + gridSizeH * static_cast<float>(i);
      if (x >= bounds.R - 1e-3f * gridSizeH)
        break;
      DrawLine(color, x, bounds.T, x, bounds.B, pBlend, thickness);
    }
  }
  if (gridSizeV > 0.f) {
    for (int i = 1;; ++i) {
      const float y = bounds.T + gridSizeV * static_cast<float>(i);
      if (y >= bounds.B - 1e-3f * gridSizeV)
        break;
      DrawLine(color, bounds.L, y, bounds.R, y, pBlend, thickness);
    }
  }
}

// ---- Resources ----

bool IGraphics::LocateResource(const char* fileName, std::string& fullPath) const {
  // Absolute names are checked directly. Relative ones are tried in each resource path in order,
  // then under XDG_DATA_HOME (only if it is absolute) or HOME/.local/share, joined with the shared
  // subpath. The first regular file found wins, and fullPath is written only on success.
  if (!fileName || !*fileName)
    return false;
  if (fileName[0] == '/') {
    if (!FileExists(fileName))
      return false;
    fullPath = fileName;
    return true;
  }
  for (const std::string& dir : mResourcePaths) {
    const std::string p = dir + "/" + fileName;
    if (FileExists(p)) {
      fullPath = p;
      return true;
    }
  }
  if (!mSharedResourcesSubPath.empty()) {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
      base = xdg;
    else if (const char* home = std::getenv("HOME"))
      base = std::string(home) + "/.local/share";
    if (!base.empty()) {
      const std::string p = base + "/" + mSharedResourcesSubPath + "/" + fileName;
      if (FileExists(p)) {
        fullPath = p;
        return true;
      }
    }
  }
  return false;
}

// Rounds the screen scale up, with a tolerance so 2.00001 stays 2 while 1.25 becomes 2. The result
// is never below 1.
int IGraphics::GetRoundedScreenScale() const {
  return std::max(1, static_cast<int>(std::ceil(mScreenScale - 1e-4f)));
}

// A targetScale of zero or less means the rounded screen scale. The cache key is the name plus the
// target scale only, so a file found at a fallback scale is cached under the target's key. The
// frame count and orientation come from each call, and each call wraps the shared image with them.
IBitmap IGraphics::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int targetScale) {
  if (!name)
    return IBitmap();
  const std::string fileName(name);
  if (targetScale <= 0)
    targetScale = GetRoundedScreenScale();
  targetScale = Clip(targetScale, 1, kMaxImageScale);
  const std::string key = fileName + "#" + std::to_string(targetScale);
  auto it = mBitmapCache.find(key);
  if (it != mBitmapCache.end())
    return IBitmap(it->second, nStates, framesAreHorizontal, fileName);

  // The target scale first, then sharper images (scaled down), then coarser.
  std::vector<int> order{targetScale};
  for (int s = targetScale + 1; s <= kMaxImageScale; ++s)
    order.push_back(s);
  for (int s = targetScale - 1; s >= 1; --s)
    order.push_back(s);
  for (int s : order) {
    std::string path;
    if (!LocateResource(ScaledFileName(fileName, s).c_str(), path))
      continue;
    // The scale actually found is passed on, so the loaded image records its own pixel density.
    std::shared_ptr<APIBitmap> api = LoadAPIBitmap(path.c_str(), s);
    if (!api)
      continue;
    mBitmapCache[key] = api;
    return IBitmap(api, nStates, framesAreHorizontal, fileName);
  }
  // When nothing loads, the invalid bitmap keeps its name, so GetScaledBitmap can try again later.
  return IBitmap(nullptr, 0, framesAreHorizontal, fileName);
}

IBitmap IGraphics::GetScaledBitmap(const IBitmap& src) {
  // An unnamed bitmap cannot be reloaded and is returned as it is. An invalid one is retried with
  // a single frame.
  if (src.GetResourceName().empty())
    return src;
  return LoadBitmap(
      src.GetResourceName().c_str(), src.IsValid() ? src.N() : 1, src.GetFramesAreHorizontal(), 0);
}

// An empty id, or a font file that cannot be located, returns false before the back end is asked.
bool IGraphics::LoadFont(const char* fontID, const char* fileNameOrPath) {
  if (!fontID || !*fontID)
    return false;
  std::string path;
  if (!LocateResource(fileNameOrPath, path))
    return false;
  return LoadAPIFont(fontID, path.c_str());
}

// ---- Controls ----

IControl* IGraphics::AttachControl(IControl* pControl, int tag, const char* group) {
  if (!pControl)
    return nullptr;
  // Attachment comes first, so the parameter lookups below can reach the delegate.
  pControl->SetAttached(this, tag, group);
  mControls.emplace_back(pControl);
  // A later control with the same tag replaces the earlier one in the tag map, but both stay
  // attached.
  if (tag != kNoTag)
    mTaggedControls[tag] = pControl;
  // Each linked slot starts at its parameter's normalized value.
  for (int v = 0; v < pControl->NVals(); ++v) {
    if (const IParam* p = pControl->GetParam(v))
      pControl->SetValue(p->GetNormalized(), v);
  }
  // OnResize runs before OnAttached.
  pControl->OnResize();
  pControl->OnAttached();
  return pControl;
}

void IGraphics::AttachBackground(const char* fileName) {
  // The background is sized from its image and placed at 0,0. It goes to the front of the list, so
  // it draws first and is hit-tested last, and its values are not loaded from parameters.
  IControl* bg = new IBitmapControl(0.f, 0.f, LoadBitmap(fileName, 1, false, 0), kNoParameter);
  bg->SetAttached(this, kNoTag, "");
  mControls.insert(mControls.begin(), std::unique_ptr<IControl>(bg));
  bg->OnResize();
  bg->OnAttached();
}

void IGraphics::AttachCornerResizer(EUIResizerMode sizeMode, bool layoutOnResize, const IColor& color,
                                    const IColor& mouseOverColor, const IColor& dragColor, float size) {
  mResizerMode = sizeMode;
  mLayoutOnResize = layoutOnResize;
  // The resizer is owned apart from mControls. It is drawn after every control and hit-tested
  // before them.
  mCornerResizer = std::make_unique<ICornerResizerControl>(
      IRECT(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)),
      size,
      color,
      mouseOverColor,
      dragColor);
  mCornerResizer->SetAttached(this, kNoTag, "");
  // Places the resizer for the current size and scale straight away.
  UpdateCornerResizer();
}

void IGraphics::UpdateCornerResizer() {
  if (mCornerResizer)
    mCornerResizer->OnRescale();
}

IControl* IGraphics::GetControl(int idx) const {
  return (idx >= 0 && idx < NControls()) ? mControls[static_cast<size_t>(idx)].get() : nullptr;
}

IControl* IGraphics::GetControlWithTag(int tag) const {
  auto it = mTaggedControls.find(tag);
  return it == mTaggedControls.end() ? nullptr : it->second;
}

void IGraphics::RemoveAllControls() {
  // Closing during a drag: the host's gesture must still end.
  if (mMouseCapture)
    EndGesture(*mMouseCapture, mMouseCaptureValIdx);
  // Hover and capture pointers are cleared before the controls they point to are destroyed.
  mMouseCapture = nullptr;
  mMouseOver = nullptr;
  mTextEntry.reset();
  mTaggedControls.clear();
  mCornerResizer.reset();
  mControls.clear();
}

// Visits each control with any slot linked to paramIdx; kNoParameter and below match none.
void IGraphics::ForControlWithParam(int paramIdx, const std::function<void(IControl&)>& func) {
  for (auto& c : mControls) {
    if (c->LinkedToParam(paramIdx))
      func(*c);
  }
}

void IGraphics::DisableControl(int paramIdx, bool disable) {
  ForControlWithParam(paramIdx, [disable](IControl& c) { c.SetDisabled(disable); });
}

// Every slot bound to paramIdx in every control is updated. Unchanged slots do not redraw.
void IGraphics::SetControlValueFromDelegate(int paramIdx, double normalizedValue) {
  for (auto& c : mControls) {
    for (int v = 0; v < c->NVals(); ++v) {
      if (c->GetParamIdx(v) == paramIdx)
        c->SetValueFromDelegate(normalizedValue, v);
    }
  }
}

// One flag; IsDirty then reports the whole editor as a single region.
void IGraphics::SetAllControlsDirty() { mAllDirty = true; }

// ---- Size and scale ----

int IGraphics::PixelWidth() const {
  // Rounds up to whole pixels. The tolerance keeps a product a hair above a whole number from
  // gaining a pixel.
  return static_cast<int>(std::ceil(static_cast<float>(mWidth) * GetBackingPixelScale() - 1e-3f));
}

int IGraphics::PixelHeight() const {
  return static_cast<int>(std::ceil(static_cast<float>(mHeight) * GetBackingPixelScale() - 1e-3f));
}

void IGraphics::Resize(int w, int h, float scale) {
  // Rejects non-positive sizes and a scale that is zero, negative or NaN. The scale is then
  // clipped to the limits, and an unchanged result does nothing.
  if (w <= 0 || h <= 0 || !(scale > 0.f))
    return;
  scale = Clip(scale, mMinScale, mMaxScale);
  if (w == mWidth && h == mHeight && scale == mDrawScale)
    return;
  mWidth = w;
  mHeight = h;
  mDrawScale = scale;
  // The back end resizes first, then the resizer moves to the new corner, then everything redraws.
  PlatformResize();
  UpdateCornerResizer();
  SetAllControlsDirty();
}

void IGraphics::SetScreenScale(float scale) {
  // On a screen scale change, every control reloads its images through OnRescale before the full
  // redraw.
  if (!(scale > 0.f) || scale == mScreenScale)
    return;
  mScreenScale = scale;
  PlatformResize();
  for (auto& c : mControls)
    c->OnRescale();
  UpdateCornerResizer();
  SetAllControlsDirty();
}

void IGraphics::SetScaleConstraints(float lo, float hi) {
  if (!(lo > 0.f) || !(hi > 0.f))
    return;
  // Limits may be given in either order. The current draw scale is not re-clipped here; the next
  // Resize applies the new limits.
  mMinScale = std::min(lo, hi);
  mMaxScale = std::max(lo, hi);
}

// ---- Mouse road ----

IControl* IGraphics::GetMouseControl(float x, float y, bool mouseOver) const {
  if (mouseOver && !mEnableMouseOver)
    return nullptr;
  // The resizer is checked first, so it wins over any control beneath it.
  if (mCornerResizer && !mCornerResizer->IsHidden() && mCornerResizer->IsHit(x, y))
    return mCornerResizer.get();
  const int idx = GetMouseControlIdx(x, y, mouseOver);
  return idx >= 0 ? mControls[static_cast<size_t>(idx)].get() : nullptr;
}

int IGraphics::GetMouseControlIdx(float x, float y, bool mouseOver) const {
  if (mouseOver && !mEnableMouseOver)
    return -1;
  // Searches from the last attached control to the first, so the control drawn on top takes the
  // pointer. Hidden, disabled and mouse-ignoring controls are skipped.
  for (int i = NControls() - 1; i >= 0; --i) {
    const IControl& c = *mControls[static_cast<size_t>(i)];
    if (c.IsHidden() || c.IsDisabled() || c.GetIgnoreMouse())
      continue;
    if (c.IsHit(x, y))
      return i;
  }
  return -1;
}

void IGraphics::BeginGesture(IControl& control, int valIdx) {
  // A negative valIdx covers every linked slot.
  for (int v = 0; v < control.NVals(); ++v) {
    if ((valIdx < 0 || v == valIdx) && control.GetParamIdx(v) > kNoParameter)
      mDelegate.BeginInformHostOfParamChangeFromUI(control.GetParamIdx(v));
  }
}

void IGraphics::EndGesture(IControl& control, int valIdx) {
  for (int v = 0; v < control.NVals(); ++v) {
    if ((valIdx < 0 || v == valIdx) && control.GetParamIdx(v) > kNoParameter)
      mDelegate.EndInformHostOfParamChangeFromUI(control.GetParamIdx(v));
  }
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod) {
  if (mTextEntry) {
    // A click inside the open entry is ignored. A click anywhere else closes the entry without
    // applying it.
    if (mTextEntry->bounds.Contains(x, y))
      return;
    CancelTextEntry();
  }
  // A press while another is still held (a second button, or a release the
  // platform never saw) first finishes the earlier one, so every gesture the
  // host was told of is closed.
  if (mMouseCapture)
    OnMouseUp(x, y, mod);
  IControl* c = GetMouseControl(x, y, false);
  if (!c)
    return;
  // Capture and the slot under the press are stored before the gesture begins, so the release ends
  // the same slots.
  mMouseCapture = c;
  mMouseCaptureValIdx = c->GetValIdxForPos(x, y);
  BeginGesture(*c, mMouseCaptureValIdx);
  c->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod) {
  IControl* c = mMouseCapture;
  if (!c)
    return;
  const int valIdx = mMouseCaptureValIdx;
  // Capture is cleared before the control's handler runs, and the gesture ends after the control's
  // last change.
  mMouseCapture = nullptr;
  c->OnMouseUp(x, y, mod);
  EndGesture(*c, valIdx);
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
  // Drags reach the captured control even outside its bounds, but stop once it is disabled.
  if (mMouseCapture && !mMouseCapture->IsDisabled())
    mMouseCapture->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  if (mTextEntry) {
    if (mTextEntry->bounds.Contains(x, y))
      return;
    CancelTextEntry();
  }
  IControl* c = GetMouseControl(x, y, false);
  // Ignored while a press is held.
  if (!c || mMouseCapture)
    return;
  if (c->GetMouseDblAsSingleClick()) {
    // A control that treats double-clicks as single clicks gets an ordinary press, and is captured
    // until release.
    OnMouseDown(x, y, mod);
    return;
  }
  // The whole double-click runs inside one gesture.
  const int valIdx = c->GetValIdxForPos(x, y);
  BeginGesture(*c, valIdx);
  c->OnMouseDblClick(x, y, mod);
  EndGesture(*c, valIdx);
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {
  // The wheel goes to the control under the pointer, not to the captured one, and is dropped
  // during a press.
  IControl* c = GetMouseControl(x, y, false);
  if (!c || mMouseCapture)
    return;
  const int valIdx = c->GetValIdxForPos(x, y);
  BeginGesture(*c, valIdx);
  c->OnMouseWheel(x, y, mod, d);
  EndGesture(*c, valIdx);
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod) {
  IControl* c = GetMouseControl(x, y, true);
  // The previous hover target gets OnMouseOut only when the pointer moves to another control or to
  // none.
  if (mMouseOver && mMouseOver != c)
    mMouseOver->OnMouseOut();
  mMouseOver = c;
  if (c)
    c->OnMouseOver(x, y, mod);
}

void IGraphics::OnMouseOut() {
  if (mMouseOver)
    mMouseOver->OnMouseOut();
  mMouseOver = nullptr;
}

void IGraphics::EnableMouseOver(bool enable) {
  // Turning hover off first sends mouse-out to the current target, so no control stays
  // highlighted.
  if (!enable)
    OnMouseOut();
  mEnableMouseOver = enable;
}

bool IGraphics::OnKeyDown(float x, float y, const IKeyPress& key) {
  // Returns false when no entry is open, telling the caller the key was not used.
  if (!mTextEntry)
    return false;
  TextEntry& e = *mTextEntry;
  switch (key.VK) {
  case kVK_RETURN: {
    // The text is copied because applying it closes and frees the entry.
    const std::string text = e.text;
    SetControlValueAfterTextEdit(text.c_str());
    return true;
  }
  case kVK_ESCAPE:
    CancelTextEntry();
    return true;
  case kVK_BACK:
  case kVK_DELETE:
    // Backspace and Delete both remove the last character, but while the shown value is untouched
    // they clear it all.
    if (e.replaceAll)
      e.text.clear();
    else
      PopUTF8(e.text);
    break;
  default:
    if (static_cast<unsigned char>(key.utf8[0]) < 0x20 || key.utf8[0] == 0x7F || key.C)
      return true; // swallowed: the entry has the keyboard
    // The first typed character replaces the shown value; later characters are appended.
    if (e.replaceAll)
      e.text.clear();
    e.text += key.utf8;
    break;
  }
  // Any edit ends replace-all mode and marks the entry for redraw.
  e.replaceAll = false;
  e.dirty = true;
  return true;
}

// ---- Text entry ----

void IGraphics::PromptUserInput(IControl& control, const IRECT& bounds, int valIdx) {
  // Only one entry is open at a time. An earlier one is cancelled without being applied.
  CancelTextEntry();
  // Starts with the control's text style and empty text. When the slot has a parameter, it then
  // shows the parameter's display string.
  auto e = std::make_unique<TextEntry>(TextEntry{&control, valIdx, bounds, control.GetText(), {}});
  if (const IParam* p = control.GetParam(valIdx < 0 ? 0 : valIdx)) {
    WDL_String s;
    p->GetDisplay(s);
    e->text = s.Get();
  }
  mTextEntry = std::move(e);
}

const char* IGraphics::GetTextEntryString() const { return mTextEntry ? mTextEntry->text.c_str() : nullptr; }

const IText* IGraphics::GetTextEntryStyle() const { return mTextEntry ? &mTextEntry->style : nullptr; }

void IGraphics::CancelTextEntry() {
  if (!mTextEntry)
    return;
  // The closed entry's padded area is queued in mExtraDirty so whatever lay beneath it is
  // repainted.
  mExtraDirty.Add(mTextEntry->bounds.GetPadded(CONTROL_CLIP_PAD));
  mTextEntry.reset();
}

void IGraphics::SetControlValueAfterTextEdit(const char* str) {
  if (!mTextEntry)
    return;
  IControl* c = mTextEntry->control;
  // A negative slot index means slot 0.
  const int valIdx = mTextEntry->valIdx < 0 ? 0 : mTextEntry->valIdx;
  // Closing first means a prompt opened by the control's handlers below is not wiped out.
  CancelTextEntry();
  if (const IParam* p = c->GetParam(valIdx)) {
    const double value = p->StringToValue(str);
    if (!std::isfinite(value))
      return; // nothing a parameter can hold: the entry is dropped
    // The parsed value is constrained to the parameter, normalized and clipped to 0..1, then
    // applied inside its own gesture.
    const double normalized = Clip(p->ToNormalized(p->Constrain(value)), 0.0, 1.0);
    BeginGesture(*c, valIdx);
    c->SetValueFromUserInput(normalized, valIdx);
    EndGesture(*c, valIdx);
  } else {
    // A slot without a parameter receives the raw text.
    c->OnTextEntryCompletion(str, valIdx);
  }
}

// Called only while an entry is open. The frame and the text both use the entry's foreground
// colour, and the text is centred vertically.
void IGraphics::DrawTextEntry() {
  const TextEntry& e = *mTextEntry;
  FillRect(e.style.mTextEntryBGColor, e.bounds);
  DrawRect(e.style.mTextEntryFGColor, e.bounds);
  IText style = e.style;
  style.mFGColor = e.style.mTextEntryFGColor;
  style.mVAlign = EVAlign::Middle;
  DrawText(style, e.text.c_str(), e.bounds);
}

// ---- Dirty tracking and drawing ----

bool IGraphics::IsDirty(IRECTList& rects) {
  rects.Clear();
  // A closed window never reports dirty, so marks build up until it opens.
  if (!WindowIsOpen())
    return false;
  const IRECT all(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight));
  // A full redraw short-circuits everything else as one rectangle covering the editor.
  if (mAllDirty) {
    rects.Add(all);
    return true;
  }
  for (const auto& c : mControls) {
    if (c->IsDirty())
      rects.Add(c->GetRECT().GetPadded(CONTROL_CLIP_PAD).Intersect(all));
  }
  if (mCornerResizer && mCornerResizer->IsDirty())
    rects.Add(mCornerResizer->GetRECT().GetPadded(CONTROL_CLIP_PAD).Intersect(all));
  if (mTextEntry && mTextEntry->dirty)
    rects.Add(mTextEntry->bounds.GetPadded(CONTROL_CLIP_PAD).Intersect(all));
  for (int i = 0; i < mExtraDirty.Size(); ++i)
    rects.Add(mExtraDirty.Get(i).Intersect(all));
  // Optimize merges rectangles that overlap.
  if (rects.Size() > 1)
    rects.Optimize();
  return rects.Size() > 0;
}

void IGraphics::Draw(const IRECTList& rects) {
  // Marks are cleared first, so a control that asks for another frame while
  // drawing keeps its mark.
  for (auto& c : mControls)
    c->SetClean();
  if (mCornerResizer)
    mCornerResizer->SetClean();
  if (mTextEntry)
    mTextEntry->dirty = false;
  mExtraDirty.Clear();
  mAllDirty = false;
  const float scale = GetBackingPixelScale();
  const IRECT all(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight));
  for (int i = 0; i < rects.Size(); ++i) {
    // Each region is widened to whole backing pixels and kept inside the pixel-aligned editor, so
    // pixels partly covered at its edges are repainted fully.
    const IRECT region = rects.Get(i).GetPixelAligned(scale).Intersect(all.GetPixelAligned(scale));
    if (region.Empty())
      continue;
    BeginRegion(region);
    // Each visible control touching the region draws clipped to its own padded bounds, in attach
    // order, so later controls paint over earlier ones. The resizer and then the text entry come
    // last.
    auto drawOne = [&](IControl& c) {
      if (c.IsHidden())
        return;
      const IRECT clip = c.GetRECT().GetPadded(CONTROL_CLIP_PAD);
      if (!clip.Intersects(region))
        return;
      BeginClip(clip);
      c.Draw(*this);
      EndClip();
    };
    for (auto& c : mControls)
      drawOne(*c);
    if (mCornerResizer)
      drawOne(*mCornerResizer);
    if (mTextEntry && mTextEntry->bounds.GetPadded(CONTROL_CLIP_PAD).Intersects(region)) {
      BeginClip(mTextEntry->bounds.GetPadded(CONTROL_CLIP_PAD));
      DrawTextEntry();
      EndClip();
    }
    EndRegion();
  }
  // Counts completed Draw calls.
  ++mDrawCount;
}

bool IGraphics::RedrawIfDirty(IRECTList* pDrawn) {
  IRECTList rects;
  if (!IsDirty(rects))
    return false;
  Draw(rects);
  // The caller receives the same pixel-aligned regions that Draw painted.
  if (pDrawn) {
    pDrawn->Clear();
    const float scale = GetBackingPixelScale();
    const IRECT all =
        IRECT(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)).GetPixelAligned(scale);
    for (int i = 0; i < rects.Size(); ++i)
      pDrawn->Add(rects.Get(i).GetPixelAligned(scale).Intersect(all));
  }
  return true;
}
} // namespace igraphics
} // namespace iplug
