#pragma once
// What every host must see of the plug-in: its eleven parameters, points on
// their shapes, and the eleven factory presets. The direct, VST3 and host
// tests all read these rows, so each value is written down once.

#include <cmath>
#include <string>

namespace expected {

constexpr int kNumParams = 11;
constexpr int kNumPresets = 11;

// A parameter's index is its identity everywhere: the VST3 parameter
// identifier and its position in the stored state and in every preset.
enum Index : int {
  kBypass,
  kSubLevel,
  kFillBelow,
  kOutputTrim,
  kOutputHPF,
  kLFE,
  kHPF,
  kSubSolo,
  kSubPolarity,
  kSubStereoMode,
  kLFETiming,
};

enum class Kind { Enumerated, Double };

struct Param {
  const char* name;
  Kind kind;
  const char* label;
  double defaultValue;
  double defaultNormalized; // the default through the parameter's shape
  const char* defaultText;  // value text at the default, without the label
};

// In index order.
inline const Param kParams[kNumParams] = {
    {"Bypass", Kind::Enumerated, "", 0, 0.0, "Process"},
    {"Sub Level", Kind::Double, "db", 0, std::pow(15.0 / 25.0, 1.0 / 0.735), "0.0"},     // power curve 0.735
    {"Fill Below", Kind::Double, "Hz", 60, std::log(60.0 / 40.0) / std::log(4.0), "60"}, // 40 * 4^n
    {"Output Trim", Kind::Double, "dB", 0, 0.5, "0.0"},
    {"Output HPF", Kind::Double, "Hz", 20, std::log(2.0) / std::log(10.0), "20"}, // 10 * 10^n
    {"LFE", Kind::Enumerated, "", 1, 1.0, "Out"},
    {"HPF", Kind::Enumerated, "", 1, 1.0, "Out"},
    {"SubSolo", Kind::Enumerated, "", 0, 0.0, "FullMix"},
    {"Sub Polarity", Kind::Enumerated, "", 0, 0.0, "Normal"},
    {"Sub Mode", Kind::Enumerated, "", 0, 0.0, "Mono"},
    {"LFE Timing", Kind::Double, "mS", 0, 0.5, "0.0"},
};

// The text that shows the value together with its label, as the plug-in's
// own controls draw it: enumerated parameters have no label.
inline std::string WithLabel(int param, const std::string& text) {
  const std::string label = kParams[param].label;
  return label.empty() ? text : text + " " + label;
}

// A normalised position (what hosts automate and controls move) and the real
// value that the parameter's shape gives there.
struct ShapePoint {
  int param;
  double normalized;
  double value;
  double tolerance;
  const char* text; // value text without the label; null: not checked
};

inline const ShapePoint kShapePoints[] = {
    {kSubLevel, 0.0, -15.0, 1e-12, "-15.0"},
    {kSubLevel, 1.0, 10.0, 1e-12, "10.0"},
    {kSubLevel, 0.5, 0.0204, 1e-4, nullptr},
    {kSubLevel, 0.4991, 0.0, 0.005, nullptr},
    {kFillBelow, 0.0, 40.0, 1e-9, nullptr},
    {kFillBelow, 0.5, 80.0, 1e-9, "80"},
    {kFillBelow, 1.0, 160.0, 1e-9, nullptr},
    {kFillBelow, std::log(45.0 / 40.0) / std::log(4.0), 45.0, 1e-9, "45"},
    {kOutputTrim, 0.0, -6.0, 1e-12, nullptr},
    {kOutputTrim, 0.375, -1.5, 1e-9, "-1.5"},
    {kOutputTrim, 1.0, 6.0, 1e-12, nullptr},
    {kOutputHPF, 0.5, 31.6228, 1e-4, nullptr},
    {kOutputHPF, 1.0, 100.0, 1e-9, nullptr},
    {kLFETiming, 0.5, 0.0, 1e-12, "0.0"},
    {kLFETiming, 0.0, -50.0, 1e-12, "-50.0"},
    // Enumerated values round to the nearest whole number, halves up.
    {kBypass, 1.0, 1.0, 0.0, "Bypassed"},
    {kBypass, 0.5, 1.0, 0.0, "Bypassed"},
    {kBypass, 0.4, 0.0, 0.0, "Process"},
    {kLFE, 0.0, 0.0, 0.0, "In"},
    {kSubSolo, 1.0, 1.0, 0.0, "SubSolo"},
    {kSubPolarity, 1.0, 1.0, 0.0, "Inverted"},
    {kSubStereoMode, 0.49, 0.0, 0.0, nullptr},
    {kSubStereoMode, 1.0, 1.0, 0.0, "Stereo"},
};

struct Preset {
  const char* name;
  double values[kNumParams]; // in index order, in the parameters' own units
};

// In preset index order; "Default" holds the parameter defaults.
inline constexpr Preset kPresets[kNumPresets] = {
    {"Default", {0, 0, 60, 0, 20, 1, 1, 0, 0, 0, 0}},
    {"BrontalEDM", {0, 0, 50, -1, 10, 1, 1, 0, 0, 1, 0}},
    {"BigKick", {0, 0, 50, -0.5, 10, 1, 1, 0, 0, 0, 0}},
    {"LongKick", {0, 0, 50, -0.5, 10, 1, 1, 0, 0, 0, 50}},
    {"WoofKick", {0, 0, 45, -0.5, 10, 1, 1, 0, 1, 0, -50}},
    {"FatSnare", {0, 2, 130, -1, 40, 1, 1, 0, 0, 0, 20}},
    {"FemaleVoxDbl", {0, -8, 160, 0, 90, 1, 1, 0, 0, 1, -10}},
    {"MaleVoxDbl", {0, -6, 160, 0, 45, 1, 1, 0, 0, 1, 15}},
    {"LFEfromMix", {0, 0, 45, 0, 10, 1, 1, 1, 0, 0, 0}},
    {"ThkDistGtr", {0, 0, 100, 0, 20, 1, 1, 0, 0, 1, -10}},
    {"ThkBassGtr", {0, 3, 60, -1.5, 10, 1, 1, 0, 0, 0, 0}},
};

} // namespace expected
