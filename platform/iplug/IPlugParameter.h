#pragma once
// One plug-in parameter: its definition, its current value and its texts.
//
// Threads: Init* runs once, in the plug-in's constructor. The value (Value,
// Set, SetNormalized, GetNormalized) is an atomic double, so it may be read and
// written from the main thread and the audio thread at once; those calls
// allocate nothing and take no lock. The text calls (GetDisplay...) fill a
// WDL_String and may allocate: main thread only.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IPlugConstants.h"
#include "wdlstring.h"

namespace iplug {
class IParam {
public:
  enum EParamType { kTypeNone, kTypeBool, kTypeInt, kTypeEnum, kTypeDouble };

  enum EParamUnit {
    kUnitPercentage,
    kUnitSeconds,
    kUnitMilliseconds,
    kUnitSamples,
    kUnitDB,
    kUnitLinearGain,
    kUnitPan,
    kUnitPhase,
    kUnitDegrees,
    kUnitMeters,
    kUnitRate,
    kUnitRatio,
    kUnitFrequency,
    kUnitOctaves,
    kUnitCents,
    kUnitAbsCents,
    kUnitSemitones,
    kUnitMIDINote,
    kUnitMIDICtrlNum,
    kUnitBPM,
    kUnitBeats,
    kUnitCustom
  };

  enum EFlags {
    kFlagsNone = 0,
    kFlagCannotAutomate = 0x1,
    kFlagStepped = 0x2,
    kFlagNegateDisplay = 0x4,
    kFlagSignDisplay = 0x8,
    kFlagMeta = 0x10
  };

  using DisplayFunc = std::function<void(double, WDL_String&)>;

  // Maps a normalised position 0..1 to a real value and back.
  struct Shape {
    virtual ~Shape() = default;
    virtual Shape* Clone() const = 0;
    // Called once the parameter's range is known.
    virtual void Init(const IParam& param) {}
    virtual double NormalizedToValue(double normalized, const IParam& param) const = 0;
    virtual double ValueToNormalized(double value, const IParam& param) const = 0;
  };

  // v = min + n * (max - min)
  struct ShapeLinear : public Shape {
    Shape* Clone() const override { return new ShapeLinear(*this); }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
  };

  // v = min + (max - min) * n^shape
  struct ShapePowCurve : public Shape {
    explicit ShapePowCurve(double shape) : mShape(shape) {}
    Shape* Clone() const override { return new ShapePowCurve(*this); }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
    double mShape;
  };

  // v = min * (max / min)^n; a minimum of 0 or less counts as 1e-8.
  struct ShapeExp : public Shape {
    Shape* Clone() const override { return new ShapeExp(*this); }
    void Init(const IParam& param) override;
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
    double mMul = 1.0;
    double mAdd = 1.0;
  };

  IParam();
  ~IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  // Definition (constructor only).
  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", int flags = 0, const char* group = "",
                  const Shape& shape = ShapeLinear(), EParamUnit unit = kUnitCustom,
                  DisplayFunc displayFunc = nullptr);
  // Followed by nEnums item texts (const char*), item i standing for the value i.
  void InitEnum(const char* name, int defaultValue, int nEnums, const char* label = "", int flags = 0,
                const char* group = "", const char* listItems = nullptr, ...);
  void SetDisplayText(double value, const char* str);

  // Value (any thread, wait-free, no allocation).
  // Rounds a stepped (bool, int, enum) value to a whole number, halves away
  // from zero, then clamps to the range. A value that is not finite is
  // refused: the parameter keeps its value and false is returned.
  bool Set(double value) noexcept;
  bool SetNormalized(double normalized) noexcept;
  void SetToDefault() noexcept { Set(mDefault); }
  double Value() const noexcept { return mValue.load(std::memory_order_relaxed); }
  bool Bool() const noexcept { return Value() >= 0.5; }
  int Int() const noexcept { return static_cast<int>(Value()); }
  double GetNormalized() const noexcept { return ToNormalized(Value()); }

  // Mapping through the shape (no clamping of the argument beyond 0..1 / range).
  double ToNormalized(double value) const noexcept;
  double FromNormalized(double normalized) const noexcept;
  // Rounding of stepped values then clamping, as Set does.
  double Constrain(double value) const noexcept;

  // Definition queries.
  const char* GetName() const { return mName.c_str(); }
  const char* GetLabel() const { return mLabel.c_str(); }
  const char* GetGroup() const { return mGroup.c_str(); }
  EParamType Type() const { return mType; }
  EParamUnit Unit() const { return mUnit; }
  int GetFlags() const { return mFlags; }
  bool GetCanAutomate() const { return !(mFlags & kFlagCannotAutomate); }
  bool GetStepped() const { return (mFlags & kFlagStepped) != 0; }
  double GetDefault(bool normalized = false) const { return normalized ? ToNormalized(mDefault) : mDefault; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }
  const Shape& GetShape() const { return *mShape; }

  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  // The item text bound to value, or nullptr.
  const char* GetDisplayText(double value) const;
  // Item text number idx and, when value is given, the value it stands for.
  const char* GetDisplayTextAtIdx(int idx, double* value = nullptr) const;

  // Texts (main thread, may allocate).
  // The number with the display precision, or the item text of the value.
  void GetDisplay(WDL_String& display, bool withDisplayText = true) const {
    GetDisplay(Value(), false, display, withDisplayText);
  }
  void GetDisplay(double value, bool normalized, WDL_String& display, bool withDisplayText = true) const;
  // As GetDisplay, followed by a blank and the label when the value shows a number.
  void GetDisplayWithLabel(WDL_String& display, bool withDisplayText = true) const;
  // The real value a text stands for: an item text, else the number it starts with.
  double StringToValue(const char* str) const;

private:
  struct DisplayText {
    double mValue;
    std::string mText;
  };

  void InitCommon(const char* name, EParamType type, double defaultVal, double minVal, double maxVal,
                  double step, const char* label, int flags, const char* group, const Shape& shape,
                  EParamUnit unit, DisplayFunc displayFunc);

  EParamType mType = kTypeNone;
  EParamUnit mUnit = kUnitCustom;
  std::atomic<double> mValue{0.0};
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  int mDisplayPrecision = 0;
  int mFlags = 0;
  std::string mName;
  std::string mLabel;
  std::string mGroup;
  std::unique_ptr<Shape> mShape;
  DisplayFunc mDisplayFunction;
  std::vector<DisplayText> mDisplayTexts;
};
} // namespace iplug
