#pragma once
// A small format-less plug-in that records the framework's calls.

#include <string>
#include <utility>
#include <vector>

#include "IPlugDirect.h"

enum ETestParams {
  kTestSwitch = 0, // enumerated 0..1
  kTestGain,       // double -12..12 dB, step 0.1
  kTestFreq,       // double 20..2000 Hz, exponential
  kTestNumParams
};

inline iplug::Config TestConfig(int nPresets = 3) {
  return iplug::Config{kTestNumParams,
                       nPresets,
                       "1-1 2-2",
                       "Test Plug",
                       "Test Product",
                       "Test Maker",
                       0x00020103,
                       0x54737431,
                       0x4D616B72,
                       7,
                       false,
                       false,
                       false,
                       false,
                       0,
                       true,
                       300,
                       200,
                       150,
                       600,
                       100,
                       400,
                       false,
                       "com.test.plug"};
}

class TestPlug : public iplug::IPlugDirect {
public:
  explicit TestPlug(int nPresets = 3) : iplug::IPlugDirect(iplug::InstanceInfo{}, TestConfig(nPresets)) {
    GetParam(kTestSwitch)->InitEnum("Switch", 1, 2, "", 0, "", "Off", "On");
    GetParam(kTestGain)->InitDouble("Gain", 0, -12, 12, 0.1, "dB");
    GetParam(kTestFreq)->InitDouble("Freq", 200, 20, 2000, 1, "Hz", 0, "", iplug::IParam::ShapeExp());
  }

  void OnParamChange(int paramIdx, iplug::EParamSource source, int sampleOffset) noexcept override {
    mCalls.push_back("change " + std::to_string(paramIdx));
    iplug::IPlugDirect::OnParamChange(paramIdx, source, sampleOffset);
  }
  void OnParamChange(int paramIdx) noexcept override { mForwarded.push_back(paramIdx); }
  void OnParamChangeUI(int paramIdx, iplug::EParamSource source) override {
    mCalls.push_back("ui " + std::to_string(paramIdx));
  }
  void OnRestoreState() override { mCalls.push_back("restore"); }
  void BeginInformHostOfParamChange(int paramIdx) override {
    mCalls.push_back("begin " + std::to_string(paramIdx));
  }
  void InformHostOfParamChange(int paramIdx, double normalized) override {
    mCalls.push_back("inform " + std::to_string(paramIdx));
    mInformed.emplace_back(paramIdx, normalized);
  }
  void EndInformHostOfParamChange(int paramIdx) override {
    mCalls.push_back("end " + std::to_string(paramIdx));
  }
  void OnReset() override { mCalls.push_back("reset"); }
  void OnActivate(bool active) override { mCalls.push_back(active ? "activate" : "deactivate"); }
  void SetLatency(int latency) override {
    mCalls.push_back("latency " + std::to_string(latency));
    iplug::IPlugDirect::SetLatency(latency);
  }

  std::vector<std::string> mCalls;
  std::vector<int> mForwarded;
  std::vector<std::pair<int, double>> mInformed;
};
