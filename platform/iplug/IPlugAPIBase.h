#pragma once
// The plug-in as a format wrapper sees it: parameter edits that the host must
// hear of, and the idle tick.
//
// Threads: SetParameterValue and the Send/Inform calls run on the main thread.
// The Inform* hooks are no-ops here; a format wrapper overrides them to tell
// its host (they must not block). OnTimer and OnIdle run every kIdleTimerMs
// on the host's UI thread, driven by the format wrapper; the framework has no
// timer thread of its own.

#include "IPluginBase.h"

namespace iplug {
class IPlugAPIBase : public IPluginBase {
public:
  IPlugAPIBase(const Config& config, EAPI plugAPI);
  ~IPlugAPIBase() override;

  // The plug-in's idle work (UI thread, every kIdleTimerMs).
  virtual void OnIdle() {}
  // The wrapper's tick: runs OnIdle.
  void OnTimer() override { OnIdle(); }

  // An edit from the plug-in's own side (editor): stores the normalised
  // value, informs the host, then calls OnParamChange(paramIdx, kUI, -1).
  void SetParameterValue(int paramIdx, double normalizedValue);

  // Telling the host of an edit: begin, one or more values, end.
  virtual void BeginInformHostOfParamChange(int paramIdx) {}
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) {}
  virtual void EndInformHostOfParamChange(int paramIdx) {}

  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { BeginInformHostOfParamChange(paramIdx); }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { EndInformHostOfParamChange(paramIdx); }
  // SetParameterValue, then OnParamChangeUI(paramIdx, kUI).
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
};
} // namespace iplug
