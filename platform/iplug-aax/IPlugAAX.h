#pragma once
// The AAX plug-in base: the framework's plug-in as an AAX effect's data model
// (parameters, state chunk, render context), and the effect's editor object.
//
// Threads: the host creates, initialises and releases the objects and calls
// the parameter, chunk and editor methods on its main thread; the render
// callback runs on the audio thread and allocates nothing.

#include <atomic>

#include "IPlugAAX_Describe.h"
#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"
#include "aax/AAX_IACFEffect.h"

namespace iplug {
class AAX_CIPlugParameters;

// What the render callback finds in an instance's private field.
struct AAX_SIPlugPrivateData {
  AAX_CIPlugParameters* mPlug;
};

// The render context: one pointer per field, in field order.
struct AAX_SIPlugRenderInfo {
  float** mAudioInputs;
  float** mAudioOutputs;
  int32_t* mNumSamples;
  AAX_CTimestamp* mClock;
  void* mInputNode;
  void* mOutputNode;
  void* mGlobalNode;
  void* mTransportNode;
  void* mAdditionalInputMIDINodes[kMaxAdditionalMIDINodes];
  AAX_SIPlugPrivateData* mPrivateData;
  float** mMeters;
  int64_t* mCurrentStateNum;
  int32_t* mSideChainP;
};

class AAX_CIPlugParameters : public AAX_IACFEffectParameters {
public:
  // Adds one processing component built from the setup record.
  static AAX_Result StaticDescribe(AAX_IEffectDescriptor* effectDescriptor, const AaxSetupInfo& setupInfo);
  // The effect-parameters factory procedure: the plug-in object made by
  // MakePlug, or null.
  static IACFUnknown* AAX_CALLBACK Create();

  ACFRESULT ACFCALL QueryInterface(const acfIID& iid, void** ppOut) override;
  acfUInt32 ACFCALL AddRef() override;
  acfUInt32 ACFCALL Release() override;

protected:
  AAX_CIPlugParameters();
  virtual ~AAX_CIPlugParameters();
  // Audio thread: one block of the instance's channels.
  virtual void RenderAudio(const AAX_SIPlugRenderInfo& info) noexcept = 0;

private:
  static void AAX_CALLBACK StaticRenderAudio(AAX_SIPlugRenderInfo* const inInstancesBegin[],
                                             const void* inInstancesEnd);
  std::atomic<acfUInt32> mRefCount{1};
};

class IPlugAAX : public IPlugAPIBase, public IPlugProcessor, public AAX_CIPlugParameters {
public:
  IPlugAAX(const InstanceInfo& info, const Config& config);
  ~IPlugAAX() override;

  AAX_Result ACFCALL Initialize(IACFUnknown* iController) override;
  AAX_Result ACFCALL Uninitialize() override;
  AAX_Result ACFCALL NotificationReceived(AAX_CTypeID, const void*, uint32_t) override { return AAX_SUCCESS; }
  AAX_Result ACFCALL GetNumberOfParameters(int32_t* outNumParameters) const override;
  AAX_Result ACFCALL GetParameterNormalizedValue(AAX_CParamID inParameterID, double* outValue) const override;
  AAX_Result ACFCALL SetParameterNormalizedValue(AAX_CParamID inParameterID, double inValue) override;
  AAX_Result ACFCALL UpdateParameterNormalizedValue(AAX_CParamID inParameterID, double inValue,
                                                    AAX_EUpdateSource inSource) override;
  AAX_Result ACFCALL GenerateCoefficients() override { return AAX_SUCCESS; }
  AAX_Result ACFCALL ResetFieldData(AAX_CFieldIndex inFieldIndex, void* outData,
                                    uint32_t inDataSize) const override;
  AAX_Result ACFCALL GetNumberOfChunks(int32_t* outNumChunks) const override;
  AAX_Result ACFCALL GetChunkIDFromIndex(int32_t inIndex, AAX_CTypeID* outChunkID) const override;
  AAX_Result ACFCALL GetChunkSize(AAX_CTypeID inChunkID, uint32_t* outSize) const override;
  AAX_Result ACFCALL GetChunk(AAX_CTypeID inChunkID, AAX_SPlugInChunk* outChunk) const override;
  AAX_Result ACFCALL SetChunk(AAX_CTypeID inChunkID, const AAX_SPlugInChunk* inChunk) override;
  // The host's idle call on the data model: the framework's tick, with or
  // without an editor. While an editor is open its object's idle call
  // drives the tick instead, so the tick does not run twice as often.
  AAX_Result ACFCALL TimerWakeup() override;

  void SetLatency(int latency) override;
  // The tick: the values the host set since the last one reach the editor
  // (OnParamChangeUI for each, in order), then OnIdle.
  void OnTimer() override;

  // A parameter's AAX identifier: its index plus one, as decimal text.
  static int ParamIdxFromID(AAX_CParamID id, int nParams);

protected:
  void RenderAudio(const AAX_SIPlugRenderInfo& info) noexcept override;

private:
  AAX_IACFController* mController = nullptr;
  // Indices of the values the host set, waiting for the tick: one writer
  // (the host's set) and one reader (the tick), never blocking either. A
  // set that finds the queue full reaches the engine but not the editor.
  static constexpr unsigned kEditorQueueSize = 1024;
  int mEditorQueue[kEditorQueueSize] = {};
  std::atomic<unsigned> mEditorQueueHead{0};
  std::atomic<unsigned> mEditorQueueTail{0};
};

// The effect's editor object, made by the editor factory procedure.
class AAX_CEffectGUI_IPLUG final : public AAX_IACFEffectGUI {
public:
  static IACFUnknown* AAX_CALLBACK Create();

  ACFRESULT ACFCALL QueryInterface(const acfIID& iid, void** ppOut) override;
  acfUInt32 ACFCALL AddRef() override;
  acfUInt32 ACFCALL Release() override;

  AAX_Result ACFCALL Initialize(IACFUnknown* iController) override;
  AAX_Result ACFCALL Uninitialize() override;
  AAX_Result ACFCALL NotificationReceived(AAX_CTypeID, const void*, uint32_t) override { return AAX_SUCCESS; }
  // A container of type HWND opens the editor in its window through the
  // plug-in's editor delegate; null closes it.
  AAX_Result ACFCALL SetViewContainer(IACFUnknown* iViewContainer) override;
  // The open editor's size in pixels, else the configured size.
  AAX_Result ACFCALL GetViewSize(AAX_Point* oEffectViewSize) const override;
  AAX_Result ACFCALL Draw(AAX_Rect*) override { return AAX_SUCCESS; }
  // The host's idle call: the framework's idle tick; it also tells the host
  // when the open editor changed its size.
  AAX_Result ACFCALL TimerWakeup() override;
  // Host-set values reach the editor with the tick: nothing to do here.
  AAX_Result ACFCALL ParameterUpdated(AAX_CParamID inParamID) override;

private:
  AAX_CEffectGUI_IPLUG();
  ~AAX_CEffectGUI_IPLUG();
  std::atomic<acfUInt32> mRefCount{1};
  IPlugAAX* mPlug = nullptr;
  // The host's container while the editor is open in it, and the size it
  // was last told.
  AAX_IACFViewContainer* mViewContainer = nullptr;
  AAX_Point mViewSize{0.f, 0.f};
};
} // namespace iplug
