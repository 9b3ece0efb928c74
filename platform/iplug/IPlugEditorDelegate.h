#pragma once
// The plug-in's side of the editor connection, and the owner of the parameter
// objects. The framework and the format wrappers report parameter changes
// through the hooks below.
//
// Threads: OnParamChange may run on the main thread (editor edits, preset
// recall, state restore, initialisation) or on the audio thread (host
// automation delivered with a block), possibly at the same time as
// ProcessBlock; an override must not block, allocate or call into the editor.
// OnParamChangeUI, OnParamReset, OnRestoreState and the UI calls run on the
// main thread only.
//
// The graphics editor's side (opening and closing the window, values sent to
// the controls, the idle tick) is igraphics::IGEditorDelegate, which derives
// from this class; the plug-in base derives from that.

#include <memory>
#include <vector>

#include "IPlugConstants.h"
#include "IPlugParameter.h"

namespace iplug {
class IEditorDelegate {
public:
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate();
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  int NParams() const { return static_cast<int>(mParams.size()); }
  // nullptr for an index outside 0..NParams()-1.
  IParam* GetParam(int paramIdx);
  const IParam* GetParam(int paramIdx) const;

  // A parameter's stored value has changed. The three-argument form is the one
  // the framework calls; it forwards to the one-argument form and drops the
  // source and sample offset. Both may run on the audio thread: noexcept.
  virtual void OnParamChange(int paramIdx, EParamSource source, int sampleOffset = -1) noexcept;
  virtual void OnParamChange(int paramIdx) noexcept {}

  // A parameter's value has to be reflected outside the audio path (main thread).
  virtual void OnParamChangeUI(int paramIdx, EParamSource source = kUnknown) {}

  // Calls OnParamChange(i, source, -1) then OnParamChangeUI(i, source) for every
  // index in turn (main thread).
  virtual void OnParamReset(EParamSource source);

  // Every parameter value has been replaced (preset recall, state restore):
  // every value is sent to the editor (SendParameterValueFromDelegate). A
  // wrapper that must tell its host as well extends this. Main thread.
  virtual void OnRestoreState();

  // Calls from an editor control (main thread).
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) {}
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) {}
  // A control moved a parameter: runs OnParamChangeUI here; IPlugAPIBase
  // stores the value and informs the host first.
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue);
  // The delegate sends a value to the editor: runs OnParamChangeUI here; a
  // graphics delegate shows it on the controls first.
  virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized);

  // The editor has been laid out: every parameter's value is sent to it,
  // index by index. Main thread.
  virtual void OnUIOpen();
  // The editor is about to close. Main thread.
  virtual void OnUIClose() {}

private:
  std::vector<std::unique_ptr<IParam>> mParams;
};
} // namespace iplug
