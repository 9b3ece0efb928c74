/*
 * Turns an AaxSetupInfo into one native processing component of the effect description and
 * supplies the render callback for it. StaticDescribe declares every field of the
 * AAX_SIPlugRenderInfo context, builds the component's property map and registers
 * StaticRenderAudio with it; StaticRenderAudio forwards each instance's context to the plug that
 * ResetFieldData stored in the private-data field.
 */
#include <cstddef>

#include "IPlugAAX.h"
#include "aax/AAX_IDescription.h"

namespace iplug {
namespace {
// Size of the placeholder declared for an unused MIDI-node or meter field.
constexpr int32_t kDummyFieldSize = 4;
constexpr uint32_t kStateNumberSize = 8;
} // namespace

#define FIELD(member) AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, member)

AAX_Result AAX_CIPlugParameters::StaticDescribe(AAX_IEffectDescriptor* effectDescriptor,
                                                const AaxSetupInfo& setup) {
  if (!effectDescriptor)
    return AAX_ERROR_NULL_OBJECT;
  AAX_IComponentDescriptor* comp = effectDescriptor->NewComponentDescriptor();
  if (!comp)
    return AAX_ERROR_NULL_OBJECT;
  // Results are OR-ed, so the return is AAX_SUCCESS only if every call succeeded; after a failure
  // it need not equal any single error code.
  AAX_Result err = AAX_SUCCESS;

  // Every field of the context is declared, a node or a placeholder, so the
  // context has no gaps.
  auto nodeOrDummy =
      [&](bool wanted, AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name, uint32_t mask) {
        err |= wanted ? comp->AddMIDINode(field, type, name, mask)
                      : comp->AddPrivateData(field, kDummyFieldSize);
      };
  nodeOrDummy(setup.mNeedsGlobalMIDI,
              FIELD(mGlobalNode),
              AAX_eMIDINodeType_Global,
              setup.mGlobalMIDINodeName,
              setup.mGlobalMIDIEventMask);
  nodeOrDummy(setup.mNeedsInputMIDI,
              FIELD(mInputNode),
              AAX_eMIDINodeType_LocalInput,
              setup.mInputMIDINodeName,
              setup.mInputMIDIChannelMask);
  nodeOrDummy(setup.mNeedsOutputMIDI,
              FIELD(mOutputNode),
              AAX_eMIDINodeType_LocalOutput,
              setup.mOutputMIDINodeName,
              setup.mOutputMIDIChannelMask);
  nodeOrDummy(setup.mNeedsTransport,
              FIELD(mTransportNode),
              AAX_eMIDINodeType_Transport,
              setup.mTransportMIDINodeName,
              0xFFFF);
  // The extra input nodes take consecutive field indices: with 2 requested, fields +0 and +1
  // become nodes and +2 to +14 placeholders; a count above kMaxAdditionalMIDINodes declares all
  // 15.
  for (int i = 0; i < kMaxAdditionalMIDINodes; ++i)
    nodeOrDummy(i < setup.mNumAdditionalInputMIDINodes,
                FIELD(mAdditionalInputMIDINodes) + i,
                AAX_eMIDINodeType_LocalInput,
                setup.mInputMIDINodeName,
                setup.mInputMIDIChannelMask);

  err |= comp->AddAudioIn(FIELD(mAudioInputs));
  err |= comp->AddAudioOut(FIELD(mAudioOutputs));
  err |= comp->AddAudioBufferLength(FIELD(mNumSamples));
  err |= comp->AddClock(FIELD(mClock));

  if (setup.mNumMeters > 0)
    err |= comp->AddMeters(FIELD(mMeters), setup.mMeterIDs, static_cast<uint32_t>(setup.mNumMeters));
  else
    err |= comp->AddPrivateData(FIELD(mMeters), kDummyFieldSize);
  if (setup.mWantsSideChain)
    err |= comp->AddSideChainIn(FIELD(mSideChainP));
  // A count above kMaxAuxOutputStems is capped; each stem uses its own format and name slot.
  for (int i = 0; i < setup.mNumAuxOutputStems && i < kMaxAuxOutputStems; ++i)
    err |= comp->AddAuxOutputStem(0, setup.mAuxOutputStemFormats[i], setup.mAuxOutputStemNames[i]);
  err |= comp->AddPrivateData(FIELD(mPrivateData), sizeof(AAX_SIPlugPrivateData));
  err |= comp->AddDataInPort(FIELD(mCurrentStateNum), kStateNumberSize);

  AAX_IPropertyMap* props = comp->NewPropertyMap();
  // A missing property map ends the describe before the component is added.
  if (!props)
    return AAX_ERROR_NULL_OBJECT;
  if (setup.mUseHostGeneratedGUI)
    err |= props->AddProperty(AAX_eProperty_UsesClientGUI, true);
  if (setup.mHybridInputStemFormat != AAX_eStemFormat_None &&
      setup.mHybridOutputStemFormat != AAX_eStemFormat_None) {
    err |= props->AddProperty(AAX_eProperty_HybridInputStemFormat, setup.mHybridInputStemFormat);
    err |= props->AddProperty(AAX_eProperty_HybridOutputStemFormat, setup.mHybridOutputStemFormat);
  }
  if (setup.mWantsSideChain)
    err |= props->AddProperty(AAX_eProperty_SupportsSideChainInput, true);
  err |= props->AddProperty(AAX_eProperty_LatencyContribution, setup.mLatency);
  err |= props->AddProperty(AAX_eProperty_InputStemFormat, setup.mInputStemFormat);
  err |= props->AddProperty(AAX_eProperty_OutputStemFormat, setup.mOutputStemFormat);
  err |= props->AddProperty(AAX_eProperty_CanBypass, setup.mCanBypass);
  err |= props->AddProperty(AAX_eProperty_Constraint_Location, AAX_eConstraintLocationMask_DataModel);
  if (setup.mNeedsTransport)
    err |= props->AddProperty(AAX_eProperty_UsesTransport, true);
  err |= props->AddProperty(AAX_eProperty_ManufacturerID,
                            static_cast<AAX_CPropertyValue>(setup.mManufacturerID));
  err |= props->AddProperty(AAX_eProperty_ProductID, static_cast<AAX_CPropertyValue>(setup.mProductID));
  err |= props->AddProperty(AAX_eProperty_PlugInID_Native, static_cast<AAX_CPropertyValue>(setup.mPluginID));
  if (setup.mAudioSuiteID != AAX_kNoTypeID)
    err |= props->AddProperty(AAX_eProperty_PlugInID_AudioSuite,
                              static_cast<AAX_CPropertyValue>(setup.mAudioSuiteID));
  if (!setup.mMultiMonoSupport)
    err |= props->AddProperty(AAX_eProperty_Constraint_MultiMonoSupport, false);

  err |= comp->AddProcessProc_Native(reinterpret_cast<AAX_CProcessProc>(&StaticRenderAudio), props);
  err |= effectDescriptor->AddComponent(comp);
  return err;
}

// Walks the host's instance pointers up to the exclusive end, skipping any entry whose private
// data holds no plug pointer.
void AAX_CALLBACK AAX_CIPlugParameters::StaticRenderAudio(AAX_SIPlugRenderInfo* const inInstancesBegin[],
                                                          const void* inInstancesEnd) {
  for (AAX_SIPlugRenderInfo* const* walk = inInstancesBegin; walk < inInstancesEnd; ++walk) {
    const AAX_SIPlugRenderInfo* info = *walk;
    if (info && info->mPrivateData && info->mPrivateData->mPlug)
      info->mPrivateData->mPlug->RenderAudio(*info);
  }
}
} // namespace iplug
