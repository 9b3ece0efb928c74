/*
 * Creates and drives one plug-in class from a loaded Module. create builds the component, finds or
 * creates its edit controller, connects the two and syncs the controller to the component's state;
 * the destructor undoes those steps in reverse. startProcessing negotiates a mono or stereo main
 * bus pair, the sample size and the rate, then activates the plug-in. process hands one block to
 * the processor through pre-sized pointer arrays and pooled parameter change lists. stopProcessing
 * undoes only the steps whose flags are set, so it may be called in any state, including from the
 * destructor.
 */
#include "PluginInstance.h"

#include "Strings.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace vst3host {

namespace {

// Only one or two channels map to an arrangement; any other count makes startProcessing fail.
std::optional<SpeakerArrangement> arrangementFor(int32 channels) {
  if (channels == 1)
    return SpeakerArr::kMono;
  if (channels == 2)
    return SpeakerArr::kStereo;
  return std::nullopt;
}

Parameter toParameter(const ParameterInfo& info) {
  Parameter p;
  p.id = info.id;
  p.title = toUtf8(info.title);
  p.shortTitle = toUtf8(info.shortTitle);
  p.units = toUtf8(info.units);
  p.stepCount = info.stepCount;
  p.defaultNormalized = info.defaultNormalizedValue;
  p.flags = info.flags;
  return p;
}

} // namespace

std::unique_ptr<PluginInstance> PluginInstance::create(std::shared_ptr<Module> module, const TUID cid,
                                                       std::string& error, const std::string& hostName) {
  // On each early return the destructor runs on the partly built instance, terminating only the
  // parts whose initialized flags are set.
  std::unique_ptr<PluginInstance> self(new PluginInstance);
  self->mModule = std::move(module);
  self->mHostApp = HostApplication::make(hostName);
  self->mHandler = ComponentHandler::make();
  self->mInputChanges = ParameterChanges::make();
  self->mOutputChanges = ParameterChanges::make();
  IPluginFactory* factory = self->mModule->factory();
  // The host application is passed through its IHostApplication base, which is its first and only
  // interface chain.
  FUnknown* context = static_cast<IHostApplication*>(self->mHostApp.get());

  void* object = nullptr;
  if (factory->createInstance(cid, IComponent::iid, &object) != kResultOk || !object) {
    error = "the factory cannot create the plug-in class " + idToString(cid);
    return nullptr;
  }
  self->mComponent = ComPtr<IComponent>::adopt(static_cast<IComponent*>(object));
  if (self->mComponent->initialize(context) != kResultOk) {
    error = "the plug-in failed to initialize";
    return nullptr;
  }
  self->mComponentInitialized = true;

  self->mProcessor = queryInterface<IAudioProcessor>(self->mComponent.get());
  if (!self->mProcessor) {
    error = "the plug-in has no audio processor";
    return nullptr;
  }

  self->mController = queryInterface<IEditController>(self->mComponent.get());
  // When the component is its own controller, the controller is not initialized a second time and
  // mControllerInitialized stays false, so terminate runs once, through the component.
  self->mSingleComponent = static_cast<bool>(self->mController);
  if (!self->mController) {
    TUID controllerCid{};
    object = nullptr;
    if (self->mComponent->getControllerClassId(controllerCid) != kResultOk ||
        factory->createInstance(controllerCid, IEditController::iid, &object) != kResultOk || !object) {
      error = "the plug-in has no edit controller";
      return nullptr;
    }
    self->mController = ComPtr<IEditController>::adopt(static_cast<IEditController*>(object));
    if (self->mController->initialize(context) != kResultOk) {
      error = "the plug-in's edit controller failed to initialize";
      return nullptr;
    }
    self->mControllerInitialized = true;
    // Connection points are only wired for a separate controller, and only when both sides offer
    // one.
    self->mComponentConnection = queryInterface<IConnectionPoint>(self->mComponent.get());
    self->mControllerConnection = queryInterface<IConnectionPoint>(self->mController.get());
    if (self->mComponentConnection && self->mControllerConnection) {
      self->mComponentConnection->connect(self->mControllerConnection.get());
      self->mControllerConnection->connect(self->mComponentConnection.get());
    }
    // The controller is given the component's current state so it shows the same values. getState
    // leaves the stream at its end, hence the rewind; if the component gives no state, this step
    // is skipped.
    if (auto state = self->saveState()) {
      state->rewind();
      self->mController->setComponentState(state.get());
    }
  }
  // The handler is attached last, so edits it records come after creation finished.
  self->mController->setComponentHandler(self->mHandler.get());
  self->mUnitInfo = queryInterface<IUnitInfo>(self->mController.get());
  return self;
}

PluginInstance::~PluginInstance() {
  // Teardown order: stop processing, detach the handler, disconnect, terminate the controller
  // before the component, and release the module last.
  stopProcessing();
  if (mController)
    mController->setComponentHandler(nullptr);
  if (mComponentConnection && mControllerConnection) {
    mComponentConnection->disconnect(mControllerConnection.get());
    mControllerConnection->disconnect(mComponentConnection.get());
  }
  mComponentConnection.reset();
  mControllerConnection.reset();
  mUnitInfo.reset();
  if (mControllerInitialized)
    mController->terminate();
  mController.reset();
  mProcessor.reset();
  if (mComponentInitialized)
    mComponent->terminate();
  mComponent.reset();
  // The module goes last (with the last instance): ModuleExit and dlclose.
  mModule.reset();
}

std::vector<Parameter> PluginInstance::parameters() const {
  std::vector<Parameter> result;
  // The list is queried afresh on every call, so parameterById and programChangeParameter each
  // rebuild it and search linearly.
  const int32 count = mController->getParameterCount();
  for (int32 i = 0; i < count; ++i) {
    ParameterInfo info{};
    if (mController->getParameterInfo(i, info) == kResultOk)
      result.push_back(toParameter(info));
  }
  return result;
}

std::optional<Parameter> PluginInstance::parameterById(ParamID id) const {
  for (auto& p : parameters())
    if (p.id == id)
      return p;
  return std::nullopt;
}

std::optional<Parameter> PluginInstance::programChangeParameter() const {
  for (auto& p : parameters())
    if (p.isProgramChange())
      return p;
  return std::nullopt;
}

std::string PluginInstance::valueText(ParamID id, double normalized) const {
  String128 text{};
  // Failure yields an empty string, which cannot be told apart from a genuinely empty text.
  if (mController->getParamStringByValue(id, normalized, text) != kResultOk)
    return {};
  return toUtf8(text);
}

std::vector<std::string> PluginInstance::programNames() const {
  std::vector<std::string> names;
  // Only the first program list is used. An entry whose name cannot be read stays as an empty
  // string so indexes still match program numbers.
  if (mUnitInfo && mUnitInfo->getProgramListCount() > 0) {
    ProgramListInfo list{};
    if (mUnitInfo->getProgramListInfo(0, list) == kResultOk) {
      for (int32 i = 0; i < list.programCount; ++i) {
        String128 name{};
        names.push_back(mUnitInfo->getProgramName(list.id, i, name) == kResultOk ? toUtf8(name)
                                                                                 : std::string());
      }
      return names;
    }
  }
  // Without unit info, names come from the program-change parameter's stepCount + 1 values; e.g.
  // stepCount 3 gives the normalized values 0, 1/3, 2/3 and 1. With neither source the result is
  // empty.
  if (auto program = programChangeParameter(); program && program->stepCount > 0)
    for (int32 k = 0; k <= program->stepCount; ++k)
      names.push_back(valueText(program->id, static_cast<double>(k) / program->stepCount));
  return names;
}

ComPtr<MemoryStream> PluginInstance::saveState() const {
  // The returned stream is positioned at its end; callers rewind before reading, as create does. A
  // refused getState returns null.
  auto stream = MemoryStream::make();
  if (mComponent->getState(stream.get()) != kResultOk)
    return {};
  return stream;
}

bool PluginInstance::restoreState(const std::vector<char>& bytes) {
  // Separate read-only streams give each side its own position starting at 0. If the component
  // refuses, the controller is left untouched; a controller answering kNotImplemented still counts
  // as success.
  auto forComponent = MemoryStream::make(bytes, true);
  if (mComponent->setState(forComponent.get()) != kResultOk)
    return false;
  auto forController = MemoryStream::make(bytes, true);
  const tresult result = mController->setComponentState(forController.get());
  return result == kResultOk || result == kNotImplemented;
}

void PluginInstance::activateMainBuses(bool state) {
  // Only bus 0 in each direction is switched; aux buses keep their state. mBusesActive records the
  // request even when a direction has no buses.
  for (BusDirection dir : {kInput, kOutput})
    if (mComponent->getBusCount(kAudio, dir) > 0)
      mComponent->activateBus(kAudio, dir, 0, state);
  mBusesActive = state;
}

bool PluginInstance::startProcessing(const ProcessConfig& config, std::string& error) {
  // Stopping first lets a running instance be restarted with a new configuration.
  stopProcessing();
  const auto inArr = arrangementFor(config.inputChannels);
  const auto outArr = arrangementFor(config.outputChannels);
  if (!inArr || !outArr) {
    error = "only mono and stereo buses are supported";
    return false;
  }
  if (config.maxBlockSize < 1) {
    error = "the block size must be at least 1";
    return false;
  }

  // Every bus gets an arrangement; the aux buses keep theirs.
  const int32 numIns = mComponent->getBusCount(kAudio, kInput);
  const int32 numOuts = mComponent->getBusCount(kAudio, kOutput);
  if (numIns < 1 || numOuts < 1) {
    error = "the plug-in has no main audio input and output";
    return false;
  }
  std::vector<SpeakerArrangement> ins(static_cast<size_t>(numIns)), outs(static_cast<size_t>(numOuts));
  // Every bus's current arrangement is read first, so only bus 0 is replaced when all of them are
  // sent back.
  for (int32 i = 0; i < numIns; ++i)
    mProcessor->getBusArrangement(kInput, i, ins[static_cast<size_t>(i)]);
  for (int32 i = 0; i < numOuts; ++i)
    mProcessor->getBusArrangement(kOutput, i, outs[static_cast<size_t>(i)]);
  ins[0] = *inArr;
  outs[0] = *outArr;
  if (mProcessor->setBusArrangements(ins.data(), numIns, outs.data(), numOuts) != kResultOk) {
    SpeakerArrangement gotIn = 0, gotOut = 0;
    mProcessor->getBusArrangement(kInput, 0, gotIn);
    mProcessor->getBusArrangement(kOutput, 0, gotOut);
    // A refusal is still accepted if the main buses already hold the requested arrangements, e.g.
    // when the plug-in rejects the aux layout but is stereo in and out anyway.
    if (gotIn != *inArr || gotOut != *outArr) {
      error = "the plug-in does not support " + std::to_string(config.inputChannels) + " in, " +
              std::to_string(config.outputChannels) + " out";
      return false;
    }
  }
  if (mProcessor->canProcessSampleSize(config.sampleSize) != kResultTrue) {
    error = config.sampleSize == kSample64 ? "the plug-in cannot process 64-bit samples"
                                           : "the plug-in cannot process 32-bit samples";
    return false;
  }

  // The main buses are on before setupProcessing and setActive, and are turned off again if either
  // fails.
  activateMainBuses(true);
  ProcessSetup setup{config.processMode, config.sampleSize, config.maxBlockSize, config.sampleRate};
  if (mProcessor->setupProcessing(setup) != kResultOk) {
    activateMainBuses(false);
    error = "the plug-in refuses a sample rate of " + std::to_string(config.sampleRate) + " Hz";
    return false;
  }
  if (mComponent->setActive(true) != kResultOk) {
    activateMainBuses(false);
    error = "the plug-in cannot be activated";
    return false;
  }
  // Set before setProcessing so the stopProcessing call on failure also deactivates the component
  // and buses.
  mActive = true;
  const tresult processing = mProcessor->setProcessing(true);
  if (processing != kResultOk && processing != kNotImplemented) {
    stopProcessing();
    error = "the plug-in refuses to start processing";
    return false;
  }
  mProcessing = true;
  mConfig = config;
  // The pointer arrays are sized once here so each process call only refills them.
  mInputPointers.assign(static_cast<size_t>(config.inputChannels), nullptr);
  mOutputPointers.assign(static_cast<size_t>(config.outputChannels), nullptr);
  return true;
}

void PluginInstance::stopProcessing() {
  if (mProcessing)
    mProcessor->setProcessing(false);
  mProcessing = false;
  if (mActive)
    mComponent->setActive(false);
  mActive = false;
  if (mBusesActive)
    activateMainBuses(false);
}

tresult PluginInstance::process(const float* const* inputs, float* const* outputs, int32 numSamples) {
  // Both overloads share processBuffers, which tags the sample size; the const is cast away
  // because the bus structure holds non-const pointers.
  return processBuffers(reinterpret_cast<void* const*>(const_cast<float* const*>(inputs)),
                        reinterpret_cast<void* const*>(outputs),
                        numSamples,
                        kSample32);
}

tresult PluginInstance::process(const double* const* inputs, double* const* outputs, int32 numSamples) {
  return processBuffers(reinterpret_cast<void* const*>(const_cast<double* const*>(inputs)),
                        reinterpret_cast<void* const*>(outputs),
                        numSamples,
                        kSample64);
}

tresult PluginInstance::processBuffers(void* const* inputs, void* const* outputs, int32 numSamples,
                                       int32 sampleSize) {
  // Blocks are refused when not processing, when the sample type differs from the setup, or when
  // the size is outside 0 to maxBlockSize. `inputs` and `outputs` must each hold at least the
  // configured channel count, since they are read without checks.
  if (!mProcessing || sampleSize != mConfig.sampleSize || numSamples < 0 || numSamples > mConfig.maxBlockSize)
    return kInvalidArgument;
  for (size_t c = 0; c < mInputPointers.size(); ++c)
    mInputPointers[c] = inputs[c];
  for (size_t c = 0; c < mOutputPointers.size(); ++c)
    mOutputPointers[c] = outputs[c];

  AudioBusBuffers in{};
  in.numChannels = mConfig.inputChannels;
  // channelBuffers32 is also used for 64-bit blocks because it shares storage with
  // channelBuffers64; symbolicSampleSize tells the plug-in which one applies.
  in.channelBuffers32 = reinterpret_cast<Sample32**>(mInputPointers.data());
  AudioBusBuffers out{};
  out.numChannels = mConfig.outputChannels;
  out.channelBuffers32 = reinterpret_cast<Sample32**>(mOutputPointers.data());

  // Output changes are cleared before the call so they hold only this block's changes. Input
  // changes are cleared after it, so changes queued beforehand reach exactly one block.
  mOutputChanges->clear();
  ProcessData data{};
  data.processMode = mConfig.processMode;
  data.symbolicSampleSize = sampleSize;
  data.numSamples = numSamples;
  // Only the main bus of each direction is passed; aux buses receive no buffers.
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &in;
  data.outputs = &out;
  data.inputParameterChanges = mInputChanges.get();
  data.outputParameterChanges = mOutputChanges.get();
  data.processContext = mContext;
  const tresult result = mProcessor->process(data);
  mInputChanges->clear();
  return result;
}

} // namespace vst3host
