/*
 * Holds everything one AAX algorithm needs to be described: its MIDI nodes and transport, meters,
 * aux output stems, stem formats, IDs and latency. AAX_CIPlugParameters::StaticDescribe reads one
 * of these per channel configuration and turns each setting into a context field or a property.
 */
#pragma once
// The setup record of one AAX algorithm (one channel configuration) and the
// framework's per-algorithm describe, which turns it into a processing
// component of the effect's description.

#include <cstdint>

#include "aax/AAX.h"

class AAX_IEffectDescriptor;

namespace iplug {
constexpr int kMaxAdditionalMIDINodes = 15;
constexpr int kMaxAuxOutputStems = 32;
} // namespace iplug

struct AaxSetupInfo {
  bool mNeedsGlobalMIDI = false;
  const char* mGlobalMIDINodeName = "GlobalMIDI";
  uint32_t mGlobalMIDIEventMask = 0xFFFF;
  bool mNeedsInputMIDI = false;
  const char* mInputMIDINodeName = "InputMIDI";
  uint32_t mInputMIDIChannelMask = 0xFFFF;
  // How many of the kMaxAdditionalMIDINodes extra input fields become real nodes; the rest are
  // placeholders, and all reuse the input node's name and mask.
  int32_t mNumAdditionalInputMIDINodes = 0;
  bool mNeedsOutputMIDI = false;
  const char* mOutputMIDINodeName = "OutputMIDI";
  uint32_t mOutputMIDIChannelMask = 0xFFFF;
  bool mNeedsTransport = false;
  const char* mTransportMIDINodeName = "Transport";
  int32_t mNumMeters = 0;
  const AAX_CTypeID* mMeterIDs = nullptr;
  int32_t mNumAuxOutputStems = 0;
  const char* mAuxOutputStemNames[iplug::kMaxAuxOutputStems] = {};
  int32_t mAuxOutputStemFormats[iplug::kMaxAuxOutputStems];
  int32_t mHybridInputStemFormat = AAX_eStemFormat_None;
  int32_t mHybridOutputStemFormat = AAX_eStemFormat_None;
  int32_t mInputStemFormat = AAX_eStemFormat_Mono;
  int32_t mOutputStemFormat = AAX_eStemFormat_Mono;
  bool mUseHostGeneratedGUI = false;
  bool mCanBypass = true;
  bool mWantsSideChain = false;
  AAX_CTypeID mManufacturerID = AAX_kNoTypeID;
  AAX_CTypeID mProductID = AAX_kNoTypeID;
  AAX_CTypeID mPluginID = AAX_kNoTypeID;
  AAX_CTypeID mAudioSuiteID = AAX_kNoTypeID;
  bool mMultiMonoSupport = true;
  int32_t mLatency = 0;

  // The aux formats have no member initializer, so every slot starts as mono here.
  AaxSetupInfo() {
    for (int32_t& format : mAuxOutputStemFormats)
      format = AAX_eStemFormat_Mono;
  }
};
