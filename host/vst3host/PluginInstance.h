#pragma once
// One plug-in instance driven the way a VST3 host drives it: create, initialize with
// a host context, connect the controller, set up buses and processing, process
// blocks with parameter changes, save and restore state, tear down.
// Not thread-safe: call everything but process() from one thread, process() from one
// (possibly other) thread while processing is started.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ComPtr.h"
#include "HostObjects.h"
#include "Module.h"
#include "vst3/vst3.h"

namespace vst3host {

struct Parameter {
  Steinberg::Vst::ParamID id = 0;
  std::string title;
  std::string shortTitle;
  std::string units;
  Steinberg::int32 stepCount = 0;
  double defaultNormalized = 0.0;
  Steinberg::int32 flags = 0;

  bool isBypass() const { return flags & Steinberg::Vst::ParameterInfo::kIsBypass; }
  bool isProgramChange() const { return flags & Steinberg::Vst::ParameterInfo::kIsProgramChange; }
};

struct ProcessConfig {
  double sampleRate = 44100.0;
  Steinberg::int32 maxBlockSize = 512;
  Steinberg::int32 inputChannels = 2;  // of the main input bus: 1 (mono) or 2 (stereo)
  Steinberg::int32 outputChannels = 2; // of the main output bus
  Steinberg::int32 sampleSize = Steinberg::Vst::kSample32;
  Steinberg::int32 processMode = Steinberg::Vst::kRealtime;
};

class PluginInstance {
public:
  // Creates the class `cid` of `module` through IComponent and initializes it. A
  // component that is not its own controller gets its controller class created,
  // initialized and connected. Returns null and sets `error` on failure.
  static std::unique_ptr<PluginInstance> create(std::shared_ptr<Module> module, const Steinberg::TUID cid,
                                                std::string& error, const std::string& hostName = "vst3host");

  // Stops processing if needed, then terminates and releases everything.
  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  Steinberg::Vst::IComponent* component() const { return mComponent.get(); }
  Steinberg::Vst::IAudioProcessor* processor() const { return mProcessor.get(); }
  Steinberg::Vst::IEditController* controller() const { return mController.get(); }
  Steinberg::Vst::IUnitInfo* unitInfo() const { return mUnitInfo.get(); } // may be null
  bool isSingleComponent() const { return mSingleComponent; }
  HostApplication& hostApplication() const { return *mHostApp; }
  ComponentHandler& componentHandler() const { return *mHandler; }
  const Module& module() const { return *mModule; }

  // --- parameters (controller side) ---
  std::vector<Parameter> parameters() const;
  std::optional<Parameter> parameterById(Steinberg::Vst::ParamID id) const;
  std::string valueText(Steinberg::Vst::ParamID id, double normalized) const; // getParamStringByValue
  double normalizedValue(Steinberg::Vst::ParamID id) const { return mController->getParamNormalized(id); }
  // The first parameter flagged as program change, if any.
  std::optional<Parameter> programChangeParameter() const;
  // Names of the first program list (IUnitInfo), else the program-change parameter's
  // value texts; empty when the plug-in has neither.
  std::vector<std::string> programNames() const;

  // --- state ---
  // component->getState into a new stream; null on failure.
  ComPtr<MemoryStream> saveState() const;
  // component->setState, then controller->setComponentState (each from the start).
  bool restoreState(const std::vector<char>& bytes);

  // --- processing ---
  // setBusArrangements (mono/stereo), activateBus, setupProcessing, setActive(true),
  // setProcessing(true). On failure everything done is undone and `error` is set.
  bool startProcessing(const ProcessConfig& config, std::string& error);
  // setProcessing(false), setActive(false), deactivates the buses. Harmless when stopped.
  void stopProcessing();
  bool isProcessing() const { return mProcessing; }
  const ProcessConfig& processConfig() const { return mConfig; }
  Steinberg::uint32 latencySamples() const { return mProcessor->getLatencySamples(); }

  // Changes for the next process() call; cleared after it.
  ParameterChanges& inputChanges() { return *mInputChanges; }
  // What the plug-in reported during the last process() call.
  ParameterChanges& outputChanges() { return *mOutputChanges; }

  // Processes numSamples (<= maxBlockSize) frames of the configured channel counts.
  // The sample type must match the configured sample size.
  Steinberg::tresult process(const float* const* inputs, float* const* outputs, Steinberg::int32 numSamples);
  Steinberg::tresult process(const double* const* inputs, double* const* outputs,
                             Steinberg::int32 numSamples);

  // Optional transport information handed to every process() call (null: none).
  void setProcessContext(Steinberg::Vst::ProcessContext* context) { mContext = context; }

private:
  PluginInstance() = default;
  Steinberg::tresult processBuffers(void* const* inputs, void* const* outputs, Steinberg::int32 numSamples,
                                    Steinberg::int32 sampleSize);
  void activateMainBuses(bool state);

  std::shared_ptr<Module> mModule;
  ComPtr<HostApplication> mHostApp;
  ComPtr<ComponentHandler> mHandler;
  ComPtr<Steinberg::Vst::IComponent> mComponent;
  ComPtr<Steinberg::Vst::IAudioProcessor> mProcessor;
  ComPtr<Steinberg::Vst::IEditController> mController;
  ComPtr<Steinberg::Vst::IUnitInfo> mUnitInfo;
  ComPtr<Steinberg::Vst::IConnectionPoint> mComponentConnection, mControllerConnection;
  ComPtr<ParameterChanges> mInputChanges, mOutputChanges;
  bool mSingleComponent = false;
  bool mComponentInitialized = false;
  bool mControllerInitialized = false;
  bool mActive = false;
  bool mProcessing = false;
  bool mBusesActive = false;
  ProcessConfig mConfig;
  Steinberg::Vst::ProcessContext* mContext = nullptr;
  std::vector<void*> mInputPointers, mOutputPointers;
};

} // namespace vst3host
