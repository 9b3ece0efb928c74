/*
 * Binds the framework's plug-in to the AAX host as both its data model and its editor. The host
 * makes the parameters object through Create, calls Initialize with its controller to fix the rate
 * and channel layout, then reads and writes parameters by decimal string ids and saves state as
 * one chunk. Audio reaches the plug through the render context, whose private-data field
 * ResetFieldData fills with the plug pointer. Host parameter changes are queued for the editor in
 * a single-producer, single-consumer ring that OnTimer drains; the editor object holds a plug
 * reference from its Initialize until Uninitialize.
 */
#include "IPlugAAX.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "IGraphics.h"
#include "IPlug_include_in_plug_hdr.h"
#include "aax/AAX_Exports.h"

namespace iplug {
namespace {
constexpr AAX_CTypeID kChunkID = AAX_FourCC("elck");
constexpr const char* kChunkName = "Complete Controls State";
// The longest block a native host sends.
constexpr int kMaxNativeBlock = 1024;

// Null when the host object is null or does not offer the interface; a successful query gives the
// caller a reference it must Release.
template <typename T> T* QueryHost(IACFUnknown* unknown, const acfIID& iid) {
  void* out = nullptr;
  if (!unknown || ACF_FAILED(unknown->QueryInterface(iid, &out)))
    return nullptr;
  return static_cast<T*>(out);
}
} // namespace

// Reference counting: the host's last release deletes the object.

AAX_CIPlugParameters::AAX_CIPlugParameters() { AAX_ModuleObjectCreated(); }
AAX_CIPlugParameters::~AAX_CIPlugParameters() { AAX_ModuleObjectDestroyed(); }

ACFRESULT ACFCALL AAX_CIPlugParameters::QueryInterface(const acfIID& iid, void** ppOut) {
  if (!ppOut)
    return ACF_E_POINTER;
  if (iid == IID_IACFUnknown || iid == IID_IAAXEffectParametersV1) {
    *ppOut = static_cast<AAX_IACFEffectParameters*>(this);
    AddRef();
    return ACF_OK;
  }
  *ppOut = nullptr;
  return ACF_E_NOINTERFACE;
}

acfUInt32 ACFCALL AAX_CIPlugParameters::AddRef() { return ++mRefCount; }

// At zero the object is deleted before returning, so the caller must not use it afterwards.
acfUInt32 ACFCALL AAX_CIPlugParameters::Release() {
  const acfUInt32 count = --mRefCount;
  if (count == 0)
    delete this;
  return count;
}

// A null plug from MakePlug reports null to the host.
IACFUnknown* AAX_CALLBACK AAX_CIPlugParameters::Create() {
  Plugin* plug = MakePlug(InstanceInfo());
  return plug ? static_cast<AAX_IACFEffectParameters*>(static_cast<AAX_CIPlugParameters*>(plug)) : nullptr;
}

// The plug-in base

IPlugAAX::IPlugAAX(const InstanceInfo&, const Config& config)
    : IPlugAPIBase(config, kAPIAAX), IPlugProcessor(config, kAPIAAX) {}

// Drops the controller reference only if Uninitialize has not already released it.
IPlugAAX::~IPlugAAX() {
  if (mController)
    mController->Release();
}

// Fails before touching the processor when the controller is missing, the rate is not positive
// (the negated comparison also rejects NaN) or LegalIO refuses the stem channel counts.
AAX_Result ACFCALL IPlugAAX::Initialize(IACFUnknown* iController) {
  mController = QueryHost<AAX_IACFController>(iController, IID_IAAXControllerV1);
  if (!mController)
    return AAX_ERROR_NULL_OBJECT;
  AAX_CSampleRate sampleRate = 0.f;
  int32_t inFormat = AAX_eStemFormat_None;
  int32_t outFormat = AAX_eStemFormat_None;
  mController->GetSampleRate(&sampleRate);
  mController->GetInputStemFormat(&inFormat);
  mController->GetOutputStemFormat(&outFormat);
  const int nIn = AAX_STEM_FORMAT_CHANNEL_COUNT(inFormat);
  const int nOut = AAX_STEM_FORMAT_CHANNEL_COUNT(outFormat);
  if (!(sampleRate > 0.f) || !LegalIO(nIn, nOut))
    return AAX_ERROR_INVALID_ARGUMENT;

  SetSampleRate(sampleRate);
  // Native blocks are at most kMaxNativeBlock long, so the maximum is fixed rather than read from
  // the host.
  SetBlockSize(kMaxNativeBlock);
  // Every channel is first marked unconnected, then only the first nIn inputs and nOut outputs are
  // connected; a mono-in, stereo-out layout connects input 0 and outputs 0 and 1.
  SetChannelConnections(kInput, 0, MaxNChannels(kInput), false);
  SetChannelConnections(kOutput, 0, MaxNChannels(kOutput), false);
  SetChannelConnections(kInput, 0, nIn, true);
  SetChannelConnections(kOutput, 0, nOut, true);
  // The reset runs after the rate and connections are set, so OnReset sees the final
  // configuration.
  OnParamReset(kReset);
  OnReset();
  OnActivate(true);
  return AAX_SUCCESS;
}

// Nulling the controller keeps the destructor and SetLatency from using a released pointer.
AAX_Result ACFCALL IPlugAAX::Uninitialize() {
  OnActivate(false);
  if (mController) {
    mController->Release();
    mController = nullptr;
  }
  return AAX_SUCCESS;
}

// Ids are the 1-based index as a decimal string: with 5 parameters "3" gives 2, while "0", "6",
// "3a" and a null or empty id give -1, since strtol leaves end on the first non-digit.
int IPlugAAX::ParamIdxFromID(AAX_CParamID id, int nParams) {
  if (!id || !*id)
    return -1;
  char* end = nullptr;
  const long number = std::strtol(id, &end, 10);
  return (*end == '\0' && number >= 1 && number <= nParams) ? static_cast<int>(number - 1) : -1;
}

AAX_Result ACFCALL IPlugAAX::GetNumberOfParameters(int32_t* outNumParameters) const {
  if (!outNumParameters)
    return AAX_ERROR_NULL_ARGUMENT;
  *outNumParameters = NParams();
  return AAX_SUCCESS;
}

// The id is checked first, so a bad id reports an invalid id even when the output pointer is null.
AAX_Result ACFCALL IPlugAAX::GetParameterNormalizedValue(AAX_CParamID id, double* outValue) const {
  const int idx = ParamIdxFromID(id, NParams());
  if (idx < 0)
    return AAX_ERROR_INVALID_PARAMETER_ID;
  if (!outValue)
    return AAX_ERROR_NULL_ARGUMENT;
  *outValue = GetParam(idx)->GetNormalized();
  return AAX_SUCCESS;
}

AAX_Result ACFCALL IPlugAAX::SetParameterNormalizedValue(AAX_CParamID id, double value) {
  return UpdateParameterNormalizedValue(id, value, AAX_eUpdateSource_Unspecified);
}

// The update source is ignored; a value SetNormalized refuses reaches neither the engine nor the
// editor.
AAX_Result ACFCALL IPlugAAX::UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                                            AAX_EUpdateSource) {
  const int idx = ParamIdxFromID(id, NParams());
  if (idx < 0)
    return AAX_ERROR_INVALID_PARAMETER_ID;
  if (!GetParam(idx)->SetNormalized(value))
    return AAX_ERROR_ARGUMENT_OUT_OF_RANGE;
  OnParamChange(idx, kHost, -1);
  // The editor hears of it with the next tick.
  const unsigned head = mEditorQueueHead.load(std::memory_order_relaxed);
  if (head - mEditorQueueTail.load(std::memory_order_acquire) < kEditorQueueSize) {
    mEditorQueue[head % kEditorQueueSize] = idx;
    // The release store publishes the slot written above before the consumer can see the new head.
    mEditorQueueHead.store(head + 1, std::memory_order_release);
  }
  return AAX_SUCCESS;
}

// The acquire load of the head makes the slot visible; the tail advances before sending, and the
// editor gets the parameter's current value, so repeated changes of one index all show the latest.
void IPlugAAX::OnTimer() {
  for (;;) {
    const unsigned tail = mEditorQueueTail.load(std::memory_order_relaxed);
    if (tail == mEditorQueueHead.load(std::memory_order_acquire))
      break;
    const int idx = mEditorQueue[tail % kEditorQueueSize];
    mEditorQueueTail.store(tail + 1, std::memory_order_release);
    SendParameterValueFromDelegate(idx, GetParam(idx)->GetNormalized(), true);
  }
  IPlugAPIBase::OnTimer();
}

// While an editor is open, the editor object's TimerWakeup calls OnTimer itself.
AAX_Result ACFCALL IPlugAAX::TimerWakeup() {
  if (!IsEditorOpen())
    OnTimer();
  return AAX_SUCCESS;
}

// Every context field starts zeroed; the private-data field also gets this object's pointer, which
// is how StaticRenderAudio finds the instance to render. A buffer too small for it is refused
// after the zeroing.
AAX_Result ACFCALL IPlugAAX::ResetFieldData(AAX_CFieldIndex field, void* outData, uint32_t size) const {
  if (!outData)
    return AAX_ERROR_NULL_ARGUMENT;
  std::memset(outData, 0, size);
  if (field == AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mPrivateData)) {
    if (size < sizeof(AAX_SIPlugPrivateData))
      return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    static_cast<AAX_SIPlugPrivateData*>(outData)->mPlug =
        const_cast<AAX_CIPlugParameters*>(static_cast<const AAX_CIPlugParameters*>(this));
  }
  return AAX_SUCCESS;
}

// The state: one chunk holding the parameter values.

AAX_Result ACFCALL IPlugAAX::GetNumberOfChunks(int32_t* outNumChunks) const {
  if (!outNumChunks)
    return AAX_ERROR_NULL_ARGUMENT;
  *outNumChunks = 1;
  return AAX_SUCCESS;
}

AAX_Result ACFCALL IPlugAAX::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* outChunkID) const {
  if (!outChunkID)
    return AAX_ERROR_NULL_ARGUMENT;
  if (index != 0)
    return AAX_ERROR_INVALID_CHUNK_INDEX;
  *outChunkID = kChunkID;
  return AAX_SUCCESS;
}

// The size is the header plus the serialized state, so the state is serialized here and again in
// GetChunk.
AAX_Result ACFCALL IPlugAAX::GetChunkSize(AAX_CTypeID chunkID, uint32_t* outSize) const {
  if (!outSize)
    return AAX_ERROR_NULL_ARGUMENT;
  if (chunkID != kChunkID)
    return AAX_ERROR_INVALID_CHUNK_ID;
  IByteChunk chunk;
  SerializeState(chunk);
  *outSize = static_cast<uint32_t>(sizeof(AAX_SPlugInChunkHeader) + chunk.Size());
  return AAX_SUCCESS;
}

AAX_Result ACFCALL IPlugAAX::GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* outChunk) const {
  if (!outChunk)
    return AAX_ERROR_NULL_ARGUMENT;
  if (chunkID != kChunkID)
    return AAX_ERROR_INVALID_CHUNK_ID;
  IByteChunk chunk;
  SerializeState(chunk);
  outChunk->fSize = chunk.Size();
  outChunk->fVersion = 1;
  outChunk->fManufacturerID = GetMfrID();
  outChunk->fProductID = GetUniqueID();
  outChunk->fPlugInID = GetUniqueID();
  outChunk->fChunkID = kChunkID;
  std::memset(outChunk->fName, 0, sizeof outChunk->fName);
  // The name is zero-filled first and strncpy copies at most one byte less than its size, so it
  // stays null-terminated, truncated if too long.
  std::strncpy(reinterpret_cast<char*>(outChunk->fName), kChunkName, sizeof outChunk->fName - 1);
  std::memcpy(outChunk->fData, chunk.GetData(), static_cast<size_t>(chunk.Size()));
  return AAX_SUCCESS;
}

AAX_Result ACFCALL IPlugAAX::SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* inChunk) {
  if (!inChunk)
    return AAX_ERROR_NULL_ARGUMENT;
  if (chunkID != kChunkID)
    return AAX_ERROR_INVALID_CHUNK_ID;
  // Only 8 bytes per parameter are accepted, e.g. 3 parameters need exactly 24.
  if (inChunk->fSize != NParams() * 8)
    return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  IByteChunk chunk;
  chunk.PutBytes(inChunk->fData, inChunk->fSize);
  // A negative position from UnserializeState means the data did not parse; OnRestoreState runs
  // only after success.
  if (UnserializeState(chunk, 0) < 0)
    return AAX_ERROR_MALFORMED_CHUNK;
  OnRestoreState();
  return AAX_SUCCESS;
}

// Before Initialize has a controller, the latency is only stored, not reported.
void IPlugAAX::SetLatency(int latency) {
  IPlugProcessor::SetLatency(latency);
  if (mController)
    mController->SetSignalLatency(latency);
}

void IPlugAAX::RenderAudio(const AAX_SIPlugRenderInfo& info) noexcept {
  const int nFrames = info.mNumSamples ? *info.mNumSamples : 0;
  ProcessBuffers(info.mAudioInputs, NInChansConnected(), info.mAudioOutputs, NOutChansConnected(), nFrames);
}

// The editor object

AAX_CEffectGUI_IPLUG::AAX_CEffectGUI_IPLUG() { AAX_ModuleObjectCreated(); }
// Uninitialize closes any open window and releases the plug reference before the module count
// drops.
AAX_CEffectGUI_IPLUG::~AAX_CEffectGUI_IPLUG() {
  Uninitialize();
  AAX_ModuleObjectDestroyed();
}

IACFUnknown* AAX_CALLBACK AAX_CEffectGUI_IPLUG::Create() {
  return static_cast<AAX_IACFEffectGUI*>(new AAX_CEffectGUI_IPLUG);
}

ACFRESULT ACFCALL AAX_CEffectGUI_IPLUG::QueryInterface(const acfIID& iid, void** ppOut) {
  if (!ppOut)
    return ACF_E_POINTER;
  if (iid == IID_IACFUnknown || iid == IID_IAAXEffectGUIV1) {
    *ppOut = static_cast<AAX_IACFEffectGUI*>(this);
    AddRef();
    return ACF_OK;
  }
  *ppOut = nullptr;
  return ACF_E_NOINTERFACE;
}

acfUInt32 ACFCALL AAX_CEffectGUI_IPLUG::AddRef() { return ++mRefCount; }

acfUInt32 ACFCALL AAX_CEffectGUI_IPLUG::Release() {
  const acfUInt32 count = --mRefCount;
  if (count == 0)
    delete this;
  return count;
}

// The data-model object must be this framework's plug, recognised through dynamic_cast; the
// queried reference is kept in mPlug until Uninitialize and released here if the cast fails.
AAX_Result ACFCALL AAX_CEffectGUI_IPLUG::Initialize(IACFUnknown* iController) {
  // The host's controller answers for the effect's data model.
  auto* params = QueryHost<AAX_IACFEffectParameters>(iController, IID_IAAXEffectParametersV1);
  if (!params)
    return AAX_ERROR_NULL_OBJECT;
  mPlug = dynamic_cast<IPlugAAX*>(static_cast<AAX_CIPlugParameters*>(params));
  if (!mPlug) {
    params->Release();
    return AAX_ERROR_NULL_OBJECT;
  }
  return AAX_SUCCESS;
}

AAX_Result ACFCALL AAX_CEffectGUI_IPLUG::Uninitialize() {
  if (mPlug) {
    SetViewContainer(nullptr);
    static_cast<AAX_CIPlugParameters*>(mPlug)->Release();
    mPlug = nullptr;
  }
  return AAX_SUCCESS;
}

// Any open window is closed and its container released first, so a null container just closes the
// editor. Only an HWND container gives a parent; other types fail with an invalid argument, and an
// exception or null view from OpenWindow releases the container and fails.
AAX_Result ACFCALL AAX_CEffectGUI_IPLUG::SetViewContainer(IACFUnknown* iViewContainer) {
  if (!mPlug)
    return AAX_ERROR_NOT_INITIALIZED;
  if (mViewContainer) {
    mPlug->CloseWindow();
    mViewContainer->Release();
    mViewContainer = nullptr;
  }
  if (!iViewContainer)
    return AAX_SUCCESS;
  auto* container = QueryHost<AAX_IACFViewContainer>(iViewContainer, IID_IAAXViewContainerV1);
  if (!container)
    return AAX_ERROR_NULL_OBJECT;
  void* parent = container->GetType() == AAX_eViewContainer_Type_HWND ? container->GetPtr() : nullptr;
  void* view = nullptr;
  if (parent) {
    try {
      view = mPlug->OpenWindow(parent);
    } catch (...) {
      container->Release();
      return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
  }
  if (!view) {
    container->Release();
    return parent ? AAX_ERROR_NULL_OBJECT : AAX_ERROR_INVALID_ARGUMENT;
  }
  mViewContainer = container;
  GetViewSize(&mViewSize);
  mViewContainer->SetViewSize(mViewSize);
  return AAX_SUCCESS;
}

AAX_Result ACFCALL AAX_CEffectGUI_IPLUG::GetViewSize(AAX_Point* oEffectViewSize) const {
  if (!oEffectViewSize)
    return AAX_ERROR_NULL_ARGUMENT;
  if (!mPlug)
    return AAX_ERROR_NOT_INITIALIZED;
  // The open editor's window in pixels (its draw and screen scales may have
  // changed), else the configured size.
  if (const auto* ui = mPlug->GetUI()) {
    oEffectViewSize->horz = static_cast<float>(ui->PixelWidth());
    oEffectViewSize->vert = static_cast<float>(ui->PixelHeight());
    return AAX_SUCCESS;
  }
  oEffectViewSize->horz = static_cast<float>(mPlug->GetEditorWidth());
  oEffectViewSize->vert = static_cast<float>(mPlug->GetEditorHeight());
  return AAX_SUCCESS;
}

// Comparing with the last size reported means each resize reaches the host once.
AAX_Result ACFCALL AAX_CEffectGUI_IPLUG::TimerWakeup() {
  if (!mPlug)
    return AAX_SUCCESS;
  mPlug->OnTimer();
  // An editor resized from inside (the corner resizer) tells its host.
  if (mViewContainer) {
    AAX_Point size{};
    GetViewSize(&size);
    if (size.horz != mViewSize.horz || size.vert != mViewSize.vert) {
      mViewSize = size;
      mViewContainer->SetViewSize(size);
    }
  }
  return AAX_SUCCESS;
}

// Only checks the id; the editor already learns host changes through the queue drained in OnTimer.
AAX_Result ACFCALL AAX_CEffectGUI_IPLUG::ParameterUpdated(AAX_CParamID id) {
  if (!mPlug)
    return AAX_ERROR_NOT_INITIALIZED;
  const int idx = IPlugAAX::ParamIdxFromID(id, mPlug->NParams());
  if (idx < 0)
    return AAX_ERROR_INVALID_PARAMETER_ID;
  return AAX_SUCCESS;
}
} // namespace iplug
