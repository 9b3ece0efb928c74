/*
 * Declares the abstract interfaces a plug-in uses to describe itself at registration. A collection
 * makes effect descriptors, an effect descriptor makes component descriptors, and all three can
 * make property maps to attach to themselves or to their parts. A plug-in takes a descriptor from
 * NewDescriptor, fills in its name, categories, components and properties, and then hands it back
 * with AddEffect. The property map and both descriptors expose GetIUnknown, so an implementation
 * can pass the underlying host object on when one object is attached to another.
 */
#pragma once
// The plug-in's side of a description. GetEffectDescriptions fills an
// AAX_ICollection; every object it gets from the collection is owned by the
// collection and lives until registration ends.

#include "AAX.h"

// Only pointers to it appear here; the full class is in ACFBase.h.
class IACFUnknown;

// A store keyed by AAX_EProperty that holds either a plain value or a pointer value for each key.
class AAX_IPropertyMap {
public:
  virtual ~AAX_IPropertyMap() = default;
  // True when the property is set.
  virtual AAX_CBoolean GetProperty(AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const = 0;
  // Pointer counterpart of GetProperty; the pointer is written through outValue.
  virtual AAX_CBoolean GetPointerProperty(AAX_EProperty inProperty, const void** outValue) const = 0;
  virtual AAX_Result AddProperty(AAX_EProperty inProperty, AAX_CPropertyValue inValue) = 0;
  virtual AAX_Result AddPointerProperty(AAX_EProperty inProperty, const void* inValue) = 0;
  virtual AAX_Result RemoveProperty(AAX_EProperty inProperty) = 0;
  // The host object under this map; descriptors that take a map pass this object to the host, not
  // the map itself.
  virtual IACFUnknown* GetIUnknown() = 0;
};

// Describes one processing component; each Add call binds a field index to one kind of data the
// component receives or produces.
class AAX_IComponentDescriptor {
public:
  virtual ~AAX_IComponentDescriptor() = default;
  virtual AAX_Result Clear() = 0;
  virtual AAX_Result AddAudioIn(AAX_CFieldIndex inFieldIndex) = 0;
  virtual AAX_Result AddAudioOut(AAX_CFieldIndex inFieldIndex) = 0;
  virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex inFieldIndex) = 0;
  virtual AAX_Result AddSampleRate(AAX_CFieldIndex inFieldIndex) = 0;
  virtual AAX_Result AddClock(AAX_CFieldIndex inFieldIndex) = 0;
  virtual AAX_Result AddSideChainIn(AAX_CFieldIndex inFieldIndex) = 0;
  // The port type defaults to buffered when the caller gives none.
  virtual AAX_Result AddDataInPort(AAX_CFieldIndex inFieldIndex, uint32_t inPacketSize,
                                   AAX_EDataInPortType inPortType = AAX_eDataInPortType_Buffered) = 0;
  virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex inFieldIndex, int32_t inStemFormat,
                                      const char inNameUTF8[]) = 0;
  // The options default to AAX_ePrivateDataOptions_DefaultOptions.
  virtual AAX_Result AddPrivateData(AAX_CFieldIndex inFieldIndex, int32_t inDataSize,
                                    uint32_t inOptions = AAX_ePrivateDataOptions_DefaultOptions) = 0;
  virtual AAX_Result AddTemporaryData(AAX_CFieldIndex inFieldIndex, uint32_t inDataElementSize) = 0;
  // inMeterIDs must point to inMeterCount IDs.
  virtual AAX_Result AddMeters(AAX_CFieldIndex inFieldIndex, const AAX_CTypeID* inMeterIDs,
                               const uint32_t inMeterCount) = 0;
  virtual AAX_Result AddMIDINode(AAX_CFieldIndex inFieldIndex, AAX_EMIDINodeType inNodeType,
                                 const char inNodeName[], uint32_t inChannelMask) = 0;
  // Declared const although it makes a new map, so an implementation has to keep its map store
  // mutable.
  virtual AAX_IPropertyMap* NewPropertyMap() const = 0;
  // Only the process procedure is required; the properties, init and background procedures default
  // to null, and outProcID is written only when given.
  virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc inProcessProc,
                                           AAX_IPropertyMap* inProperties = nullptr,
                                           AAX_CInstanceInitProc inInstanceInitProc = nullptr,
                                           AAX_CBackgroundProc inBackgroundProc = nullptr,
                                           AAX_CSelector* outProcID = nullptr) = 0;
  virtual IACFUnknown* GetIUnknown() = 0;
};

// Describes one effect: its name, categories, procedures, resources, meters and the components
// made through NewComponentDescriptor.
class AAX_IEffectDescriptor {
public:
  virtual ~AAX_IEffectDescriptor() = default;
  virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
  virtual AAX_Result AddComponent(AAX_IComponentDescriptor* inComponentDescriptor) = 0;
  virtual AAX_Result AddName(const char* inPlugInName) = 0;
  virtual AAX_Result AddCategory(uint32_t inCategory) = 0;
  virtual AAX_Result AddCategoryBypassParameter(uint32_t inCategory, AAX_CParamID inParamID) = 0;
  virtual AAX_Result AddProcPtr(void* inProcPtr, AAX_CProcPtrID inProcID) = 0;
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  virtual AAX_Result SetProperties(AAX_IPropertyMap* inProperties) = 0;
  virtual AAX_Result AddResourceInfo(AAX_EResourceType inResourceType, const char* inInfo) = 0;
  virtual AAX_Result AddMeterDescription(AAX_CTypeID inMeterID, const char* inMeterName,
                                         AAX_IPropertyMap* inProperties) = 0;
  virtual AAX_Result AddControlMIDINode(AAX_CTypeID inNodeID, AAX_EMIDINodeType inNodeType,
                                        const char inNodeName[], uint32_t inChannelMask) = 0;
  virtual IACFUnknown* GetIUnknown() = 0;
};

// The root of a description: package-level names, the version and properties, and the effects
// registered by ID.
class AAX_ICollection {
public:
  virtual ~AAX_ICollection() = default;
  // Null when the host cannot make one.
  virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
  // The collection keeps the descriptor; the effect ID must be unique in it.
  virtual AAX_Result AddEffect(const char* inEffectID, AAX_IEffectDescriptor* inEffectDescriptor) = 0;
  virtual AAX_Result SetManufacturerName(const char* inPackageName) = 0;
  virtual AAX_Result AddPackageName(const char* inPackageName) = 0;
  virtual AAX_Result SetPackageVersion(uint32_t inVersion) = 0;
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  virtual AAX_Result SetProperties(AAX_IPropertyMap* inProperties) = 0;
};

// Defined by the plug-in module: its description, asked for at registration.
AAX_Result GetEffectDescriptions(AAX_ICollection* outCollection);
