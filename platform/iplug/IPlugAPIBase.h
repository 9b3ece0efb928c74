#pragma once
// The plug-in as a format wrapper sees it: parameter edits that the host must
// hear of, and the idle tick.
//
// Threads: SetParameterValue and the Send/Inform calls run on the main thread.
// The Inform* hooks are no-ops here; a format wrapper overrides them to tell
// its host (they must not block). OnIdle runs every kIdleTimerMs on the thread
// that drives OnTimer: the wrapper's main loop, or the idle timer's own thread
// when StartIdleTimer was called.

#include <memory>

#include "IPlugTimer.h"
#include "IPluginBase.h"

namespace iplug {
class IPlugAPIBase : public IPluginBase {
public:
  IPlugAPIBase(const Config& config, EAPI plugAPI);
  ~IPlugAPIBase() override;

  // The idle tick (main thread, every kIdleTimerMs).
  virtual void OnIdle() {}
  void OnTimer(Timer& timer) { OnIdle(); }
  // Runs OnTimer every kIdleTimerMs on a thread of its own. The owner must
  // stop it before the plug-in object starts to be destroyed.
  void StartIdleTimer();
  void StopIdleTimer();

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

private:
  std::unique_ptr<Timer> mTimer;
};
} // namespace iplug
