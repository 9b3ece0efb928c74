/*
 * Parameter values and their text: each IParam stores a real value kept rounded and clamped, maps
 * it to and from 0..1 through a shape object, and formats or parses it for display. The Init calls
 * set range, type and shape, then derive the default and the display precision; Set and
 * SetNormalized refuse non-finite input.
 */
#include "IPlugParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace iplug {
namespace {
// Counts the decimal places in the step: 0.01 is scaled to 0.1, then 1.0, and gives 2; 2.5 gives
// 1; a zero, negative or non-finite step gives 0, and the result is at most 10.
int PrecisionOfStep(double step) {
  if (!(step > 0.0) || !std::isfinite(step))
    return 0;
  double scaled = step;
  for (int p = 0; p < 10; ++p) {
    if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled))
      return p;
    scaled *= 10.0;
  }
  return 10;
}

bool IsStepped(IParam::EParamType type) {
  return type == IParam::kTypeBool || type == IParam::kTypeInt || type == IParam::kTypeEnum;
}
} // namespace

double IParam::ShapeLinear::NormalizedToValue(double normalized, const IParam& param) const {
  return param.GetMin() + normalized * param.GetRange();
}

double IParam::ShapeLinear::ValueToNormalized(double value, const IParam& param) const {
  const double range = param.GetRange();
  return range != 0.0 ? (value - param.GetMin()) / range : 0.0;
}

// With mShape 2, normalized 0.5 yields min plus 0.25 of the range; ValueToNormalized applies the
// inverse power.
double IParam::ShapePowCurve::NormalizedToValue(double normalized, const IParam& param) const {
  return param.GetMin() + std::pow(std::max(normalized, 0.0), mShape) * param.GetRange();
}

double IParam::ShapePowCurve::ValueToNormalized(double value, const IParam& param) const {
  const double range = param.GetRange();
  if (range == 0.0)
    return 0.0;
  const double linear = std::max((value - param.GetMin()) / range, 0.0);
  return std::pow(linear, 1.0 / mShape);
}

// Precomputes the log-space offset and span; a minimum at or below zero is replaced by 1e-8
// because log needs a positive value. With 20..20000, 0.5 maps to 20 times the square root of
// 1000, about 632.
void IParam::ShapeExp::Init(const IParam& param) {
  const double minVal = param.GetMin() <= 0.0 ? 1e-8 : param.GetMin();
  mAdd = std::log(minVal);
  mMul = std::log(param.GetMax() / minVal);
}

double IParam::ShapeExp::NormalizedToValue(double normalized, const IParam& param) const {
  return std::exp(mAdd + normalized * mMul);
}

double IParam::ShapeExp::ValueToNormalized(double value, const IParam& param) const {
  if (!(value > 0.0) || mMul == 0.0)
    return 0.0;
  return (std::log(value) - mAdd) / mMul;
}

IParam::IParam() : mShape(new ShapeLinear) {}

IParam::~IParam() = default;

void IParam::InitCommon(const char* name, EParamType type, double defaultVal, double minVal, double maxVal,
                        double step, const char* label, int flags, const char* group, const Shape& shape,
                        EParamUnit unit, DisplayFunc displayFunc) {
  mType = type;
  mName = name ? name : "";
  mLabel = label ? label : "";
  mGroup = group ? group : "";
  mMin = minVal;
  // Max is raised to min when given lower, so the range is never negative.
  mMax = std::max(minVal, maxVal);
  mStep = step;
  mFlags = flags;
  mUnit = unit;
  mDisplayFunction = std::move(displayFunc);
  mDisplayPrecision = IsStepped(type) ? 0 : PrecisionOfStep(step);
  // Shape Init and Constrain below read the range and type already stored, so this order matters.
  mShape.reset(shape.Clone());
  mShape->Init(*this);
  mDisplayTexts.clear();
  // A non-finite default falls back to the minimum; otherwise it is rounded and clamped like any
  // other value.
  mDefault = std::isfinite(defaultVal) ? Constrain(defaultVal) : mMin;
  mValue.store(mDefault, std::memory_order_relaxed);
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, const Shape& shape, EParamUnit unit,
                        DisplayFunc displayFunc) {
  InitCommon(name,
             kTypeDouble,
             defaultVal,
             minVal,
             maxVal,
             step,
             label,
             flags,
             group,
             shape,
             unit,
             std::move(displayFunc));
}

void IParam::InitEnum(const char* name, int defaultValue, int nEnums, const char* label, int flags,
                      const char* group, const char* listItems, ...) {
  // At least one item, so the range is 0..count-1 even when nEnums is below 1.
  const int count = std::max(nEnums, 1);
  InitCommon(name,
             kTypeEnum,
             defaultValue,
             0.0,
             count - 1,
             1.0,
             label,
             flags | kFlagStepped,
             group,
             ShapeLinear(),
             kUnitCustom,
             nullptr);
  if (!listItems)
    return;
  va_list args;
  va_start(args, listItems);
  // listItems is the first text; the remaining count-1 come from the variadic arguments, and a
  // null one becomes an empty string.
  const char* item = listItems;
  for (int i = 0; i < count; ++i) {
    SetDisplayText(i, item ? item : "");
    if (i + 1 < count)
      item = va_arg(args, const char*);
  }
  va_end(args);
}

// Values compare exactly, so setting text for an existing value replaces it instead of adding a
// second entry.
void IParam::SetDisplayText(double value, const char* str) {
  for (DisplayText& text : mDisplayTexts) {
    if (text.mValue == value) {
      text.mText = str ? str : "";
      return;
    }
  }
  mDisplayTexts.push_back({value, str ? str : ""});
}

// Stepped kinds round first: an int parameter over 0..10 turns 3.6 into 4 and 12 into 10.
double IParam::Constrain(double value) const noexcept {
  if (IsStepped(mType))
    value = std::round(value);
  return std::clamp(value, mMin, mMax);
}

bool IParam::Set(double value) noexcept {
  if (!std::isfinite(value))
    return false;
  mValue.store(Constrain(value), std::memory_order_relaxed);
  return true;
}

bool IParam::SetNormalized(double normalized) noexcept {
  if (!std::isfinite(normalized))
    return false;
  // Clamping before the shape keeps out-of-range input from extrapolating past the ends.
  return Set(FromNormalized(std::clamp(normalized, 0.0, 1.0)));
}

double IParam::ToNormalized(double value) const noexcept {
  return std::clamp(mShape->ValueToNormalized(value, *this), 0.0, 1.0);
}

double IParam::FromNormalized(double normalized) const noexcept {
  return mShape->NormalizedToValue(normalized, *this);
}

const char* IParam::GetDisplayText(double value) const {
  if (IsStepped(mType))
    value = std::round(value);
  for (const DisplayText& text : mDisplayTexts) {
    if (text.mValue == value)
      return text.mText.c_str();
  }
  return nullptr;
}

const char* IParam::GetDisplayTextAtIdx(int idx, double* value) const {
  if (idx < 0 || idx >= NDisplayTexts())
    return nullptr;
  const DisplayText& text = mDisplayTexts[static_cast<size_t>(idx)];
  if (value)
    *value = text.mValue;
  return text.mText.c_str();
}

// Priority: a display function, then item text for the value, then a number with optional negation
// and sign; stepped kinds print as integers.
void IParam::GetDisplay(double value, bool normalized, WDL_String& display, bool withDisplayText) const {
  if (normalized)
    value = FromNormalized(value);

  if (mDisplayFunction) {
    mDisplayFunction(value, display);
    return;
  }
  if (withDisplayText) {
    if (const char* text = GetDisplayText(value)) {
      display.Set(text);
      return;
    }
  }
  if (mFlags & kFlagNegateDisplay)
    value = -value;

  if (IsStepped(mType)) {
    display.SetFormatted(64, (mFlags & kFlagSignDisplay) ? "%+d" : "%d", static_cast<int>(std::round(value)));
    return;
  }
  // A value that rounds to zero at the display precision shows without a sign.
  const double scale = std::pow(10.0, mDisplayPrecision);
  // With precision 2, -0.004 scales to -0.4, rounds to zero and prints as 0.00 instead of -0.00.
  if (std::round(value * scale) == 0.0)
    value = 0.0;
  display.SetFormatted(64, (mFlags & kFlagSignDisplay) ? "%+.*f" : "%.*f", mDisplayPrecision, value);
}

void IParam::GetDisplayWithLabel(WDL_String& display, bool withDisplayText) const {
  GetDisplay(display, withDisplayText);
  // Repeats GetDisplay's choice, so the label is left off whenever item text is shown.
  const bool showsItemText = withDisplayText && !mDisplayFunction && GetDisplayText(Value()) != nullptr;
  if (!showsItemText && !mLabel.empty()) {
    display.Append(" ");
    display.Append(mLabel.c_str());
  }
}

// Item text is matched exactly first; otherwise strtod parses the number (0 when there is none),
// negation is undone, and the result is not clamped.
double IParam::StringToValue(const char* str) const {
  if (!str)
    return mDefault;
  for (const DisplayText& text : mDisplayTexts) {
    if (text.mText == str)
      return text.mValue;
  }
  double value = std::strtod(str, nullptr);
  if (mFlags & kFlagNegateDisplay)
    value = -value;
  return value;
}
} // namespace iplug
