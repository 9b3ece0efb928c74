/*
 * Declares the registration objects that the host creates and the plug-in fills, as abstract
 * interfaces with ACFCALL methods, along with the component and interface ids used to obtain them
 * from the host. The plug-in adds effect descriptors to the collection and component descriptors
 * to each effect, attaching properties as IACFUnknown objects. The collection is an
 * IACFPluginDefinition, the kind of object registration hands back to the host. Component
 * descriptor calls name render-context slots by field index, the value that AAX_FIELD_INDEX
 * computes.
 */
#pragma once
// The host's side of a description: the objects a host makes for a plug-in to
// fill when it registers. Only these interfaces cross the module boundary; the
// plug-in reaches them through the AAX_V* wrappers of AAX_IDescription.h.

#include "AAX.h"
#include "ACFBase.h"

// Components the host's IACFComponentFactory creates, and their interfaces.
constexpr acfUID kAAX_CID_Collection = {
    0x5A1C0001, 0x6E2B, 0x4D1A, {0x9B, 0x3E, 0x41, 0x41, 0x58, 0x43, 0x4F, 0x4C}};
// Each id is a constexpr byte-for-byte value that the host's factory must recognise exactly. The
// plug-in does not interpret these ids.
constexpr acfUID kAAX_CID_EffectDescriptor = {
    0x5A1C0002, 0x6E2B, 0x4D1A, {0x9B, 0x3E, 0x41, 0x41, 0x58, 0x45, 0x46, 0x46}};
constexpr acfUID kAAX_CID_ComponentDescriptor = {
    0x5A1C0003, 0x6E2B, 0x4D1A, {0x9B, 0x3E, 0x41, 0x41, 0x58, 0x43, 0x4D, 0x50}};
constexpr acfUID kAAX_CID_PropertyMap = {
    0x5A1C0004, 0x6E2B, 0x4D1A, {0x9B, 0x3E, 0x41, 0x41, 0x58, 0x50, 0x52, 0x50}};
constexpr acfIID IID_IAAXCollectionV1 = {
    0x5A1C1001, 0x6E2B, 0x4D1A, {0x9B, 0x3E, 0x49, 0x41, 0x58, 0x43, 0x4F, 0x4C}};
constexpr acfIID IID_IAAXEffectDescriptorV1 = {
    0x5A1C1002, 0x6E2B, 0x4D1A, {0x9B, 0x3E, 0x49, 0x41, 0x58, 0x45, 0x46, 0x46}};
constexpr acfIID IID_IAAXComponentDescriptorV1 = {
    0x5A1C1003, 0x6E2B, 0x4D1A, {0x9B, 0x3E, 0x49, 0x41, 0x58, 0x43, 0x4D, 0x50}};
constexpr acfIID IID_IAAXPropertyMapV1 = {
    0x5A1C1004, 0x6E2B, 0x4D1A, {0x9B, 0x3E, 0x49, 0x41, 0x58, 0x50, 0x52, 0x50}};
// Unlike the ids above, this one is queried on the host's unknown rather than created through the
// factory.
constexpr acfIID IID_IAAXHostServicesV1 = {
    0x5A1C1005, 0x6E2B, 0x4D1A, {0x9B, 0x3E, 0x49, 0x41, 0x58, 0x48, 0x53, 0x56}};

// The module's description: effects, manufacturer, package names and version.
class AAX_IACFCollection : public IACFPluginDefinition {
public:
  // The descriptor is passed as IACFUnknown, so only the base interface crosses the module
  // boundary. The string is the effect's id within the collection.
  virtual AAX_Result ACFCALL AddEffect(const char* inEffectID, IACFUnknown* inEffectDescriptor) = 0;
  virtual AAX_Result ACFCALL SetManufacturerName(const char* inPackageName) = 0;
  virtual AAX_Result ACFCALL AddPackageName(const char* inPackageName) = 0;
  // The whole package version is a single uint32_t.
  virtual AAX_Result ACFCALL SetPackageVersion(uint32_t inVersion) = 0;
  virtual AAX_Result ACFCALL SetProperties(IACFUnknown* inProperties) = 0;
};

class AAX_IACFEffectDescriptor : public IACFUnknown {
public:
  // An effect can hold several components, each one a processing algorithm described by an
  // AAX_IACFComponentDescriptor.
  virtual AAX_Result ACFCALL AddComponent(IACFUnknown* inComponentDescriptor) = 0;
  virtual AAX_Result ACFCALL AddName(const char* inPlugInName) = 0;
  virtual AAX_Result ACFCALL AddCategory(uint32_t inCategory) = 0;
  // Associates a category bit from AAX_EPlugInCategory with the string id of the parameter that
  // bypasses it.
  virtual AAX_Result ACFCALL AddCategoryBypassParameter(uint32_t inCategory, AAX_CParamID inParamID) = 0;
  // The pointer is untyped. inProcID, one of AAX_CProcPtrID, is the only thing telling the host
  // which factory it is.
  virtual AAX_Result ACFCALL AddProcPtr(void* inProcPtr, AAX_CProcPtrID inProcID) = 0;
  virtual AAX_Result ACFCALL SetProperties(IACFUnknown* inProperties) = 0;
  virtual AAX_Result ACFCALL AddResourceInfo(AAX_EResourceType inResourceType, const char* inInfo) = 0;
  virtual AAX_Result ACFCALL AddMeterDescription(AAX_CTypeID inMeterID, const char* inMeterName,
                                                 IACFUnknown* inProperties) = 0;
  // inChannelMask is a 32-bit mask with one bit per channel, matching AddMIDINode's mask.
  virtual AAX_Result ACFCALL AddControlMIDINode(AAX_CTypeID inNodeID, AAX_EMIDINodeType inNodeType,
                                                const char* inNodeName, uint32_t inChannelMask) = 0;
};

// One processing algorithm: the fields of its render context and its callback.
class AAX_IACFComponentDescriptor : public IACFUnknown {
public:
  virtual AAX_Result ACFCALL Clear() = 0;
  // Every Add call takes the slot index in the render context's pointer array where the host will
  // place that item. Compute it with AAX_FIELD_INDEX(context, member).
  virtual AAX_Result ACFCALL AddAudioIn(AAX_CFieldIndex inFieldIndex) = 0;
  virtual AAX_Result ACFCALL AddAudioOut(AAX_CFieldIndex inFieldIndex) = 0;
  virtual AAX_Result ACFCALL AddAudioBufferLength(AAX_CFieldIndex inFieldIndex) = 0;
  virtual AAX_Result ACFCALL AddSampleRate(AAX_CFieldIndex inFieldIndex) = 0;
  virtual AAX_Result ACFCALL AddClock(AAX_CFieldIndex inFieldIndex) = 0;
  virtual AAX_Result ACFCALL AddSideChainIn(AAX_CFieldIndex inFieldIndex) = 0;
  // Packets sent with AAX_IACFController::PostPacket address this port by the same field index.
  // inPacketSize is the size of one packet, and inPortType is one of AAX_EDataInPortType.
  virtual AAX_Result ACFCALL AddDataInPort(AAX_CFieldIndex inFieldIndex, uint32_t inPacketSize,
                                           AAX_EDataInPortType inPortType) = 0;
  virtual AAX_Result ACFCALL AddAuxOutputStem(AAX_CFieldIndex inFieldIndex, int32_t inStemFormat,
                                              const char* inNameUTF8) = 0;
  // inDataSize is signed here, unlike the element size of AddTemporaryData. inOptions takes
  // AAX_EPrivateDataOptions bits.
  virtual AAX_Result ACFCALL AddPrivateData(AAX_CFieldIndex inFieldIndex, int32_t inDataSize,
                                            uint32_t inOptions) = 0;
  virtual AAX_Result ACFCALL AddTemporaryData(AAX_CFieldIndex inFieldIndex, uint32_t inDataElementSize) = 0;
  // inMeterIDs must point to inMeterCount type ids.
  virtual AAX_Result ACFCALL AddMeters(AAX_CFieldIndex inFieldIndex, const AAX_CTypeID* inMeterIDs,
                                       uint32_t inMeterCount) = 0;
  virtual AAX_Result ACFCALL AddMIDINode(AAX_CFieldIndex inFieldIndex, AAX_EMIDINodeType inNodeType,
                                         const char* inNodeName, uint32_t inChannelMask) = 0;
  // Registers the render callback together with an optional instance-init callback and background
  // callback. A selector for the registered callback is written through outProcID.
  virtual AAX_Result ACFCALL AddProcessProc_Native(AAX_CProcessProc inProcessProc, IACFUnknown* inProperties,
                                                   AAX_CInstanceInitProc inInstanceInitProc,
                                                   AAX_CBackgroundProc inBackgroundProc,
                                                   AAX_CSelector* outProcID) = 0;
};

class AAX_IACFPropertyMap : public IACFUnknown {
public:
  // Lookups return an AAX_CBoolean found flag rather than an AAX_Result, and write the value
  // through the out pointer.
  virtual AAX_CBoolean ACFCALL GetProperty(AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const = 0;
  virtual AAX_CBoolean ACFCALL GetPointerProperty(AAX_EProperty inProperty, const void** outValue) const = 0;
  virtual AAX_Result ACFCALL AddProperty(AAX_EProperty inProperty, AAX_CPropertyValue inValue) = 0;
  virtual AAX_Result ACFCALL AddPointerProperty(AAX_EProperty inProperty, const void* inValue) = 0;
  virtual AAX_Result ACFCALL RemoveProperty(AAX_EProperty inProperty) = 0;
};

// The host's assertion and trace service, found on the host's unknown.
class AAX_IACFHostServices : public IACFUnknown {
public:
  // These calls match the static members of AAX_CHostServices, which the plug-in uses to reach
  // this service.
  virtual AAX_Result ACFCALL HandleAssertFailure(const char* inFile, int32_t inLine, const char* inNote,
                                                 int32_t inFlags) = 0;
  virtual AAX_Result ACFCALL Trace(int32_t inPriority, const char* inMessage) = 0;
};
