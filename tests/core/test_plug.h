/*
 * Declares the parameter indices, the configuration and TestPlug, a direct-host plug-in whose
 * overrides add a text entry to mCalls for each framework callback, so tests can check the exact
 * sequence. The constructor sets up the three parameters with defaults of switch 1, gain 0 dB and
 * frequency 200 Hz. The three-argument change callback logs and then calls the base, whose call to
 * the one-argument form lands in mForwarded. Host notifications also record the index and
 * normalised value in mInformed, and SetLatency logs before it stores the value.
 */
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

// nPresets sets the number of preset slots. Every other field is fixed, and the tests read back
// the names, version, codes, latency, editor size limits and the "1-1 2-2" channel layout.
inline iplug::Config TestConfig(int nPresets = 3) {
  iplug::Config config{};
  config.paramCount = kTestNumParams;
  config.presetCount = nPresets;
  config.channelIOStr = "1-1 2-2";
  config.pluginName = "Test Plug";
  config.productName = "Test Product";
  config.makerName = "Test Maker";
  config.versionHex = 0x00020103;
  config.pluginCode = 0x54737431;
  config.makerCode = 0x4D616B72;
  config.initialLatency = 7;
  config.receivesMidi = false;
  config.sendsMidi = false;
  config.supportsMPE = false;
  config.stateInChunks = false;
  config.pluginType = 0;
  config.hasEditor = true;
  config.editorWidth = 300;
  config.editorHeight = 200;
  config.minEditorWidth = 150;
  config.maxEditorWidth = 600;
  config.minEditorHeight = 100;
  config.maxEditorHeight = 400;
  config.hostResizesEditor = false;
  config.bundleID = "com.test.plug";
  return config;
}

class TestPlug : public iplug::IPlugDirect {
public:
  explicit TestPlug(int nPresets = 3) : iplug::IPlugDirect(iplug::InstanceInfo{}, TestConfig(nPresets)) {
    GetParam(kTestSwitch)->InitEnum("Switch", 1, 2, "", 0, "", "Off", "On");
    GetParam(kTestGain)->InitDouble("Gain", 0, -12, 12, 0.1, "dB");
    // ShapeExp maps normalised values exponentially onto 20..2000 Hz.
    GetParam(kTestFreq)->InitDouble("Freq", 200, 20, 2000, 1, "Hz", 0, "", iplug::IParam::ShapeExp());
  }

  void OnParamChange(int paramIdx, iplug::EParamSource source, int sampleOffset) noexcept override {
    mCalls.push_back("change " + std::to_string(paramIdx));
    // Calling the base is what reaches the one-argument form below.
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
