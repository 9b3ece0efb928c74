/*
 * Declares the concrete wrappers behind AAX_IDescription.h, a reference holder for host objects,
 * and a helper that makes host components. AAX_HostRef releases its pointer once on destruction
 * and cannot be copied, so each host reference has one owner. Ownership forms a tree from the
 * collection to effect descriptors to component descriptors, with property maps at each level, all
 * held in vectors of unique_ptr. Only the collection holds a counted reference to the factory;
 * every other object gets it as a raw pointer.
 */
#pragma once
// The plug-in-side description objects, each forwarding to the host object it
// wraps. The collection owns everything made through it.

#include <memory>
#include <vector>

#include "aax/AAX_IACFDescription.h"
#include "aax/AAX_IDescription.h"

// A reference to a host object, released with the wrapper.
template <typename T> class AAX_HostRef {
public:
  AAX_HostRef() = default;
  // Takes over an existing reference without calling AddRef, as obtained from QueryInterface or
  // CreateComponent.
  explicit AAX_HostRef(T* ptr) : mPtr(ptr) {}
  ~AAX_HostRef() {
    if (mPtr)
      mPtr->Release();
  }
  // A copy would release the same reference twice; because copying is deleted and no move is
  // declared, it cannot be moved either.
  AAX_HostRef(const AAX_HostRef&) = delete;
  AAX_HostRef& operator=(const AAX_HostRef&) = delete;
  T* get() const { return mPtr; }
  T* operator->() const { return mPtr; }
  explicit operator bool() const { return mPtr != nullptr; }

private:
  T* mPtr = nullptr;
};

// Makes one host component of the given class, or null.
template <typename T>
T* AAX_CreateHostComponent(IACFComponentFactory* factory, const acfUID& classID, const acfIID& iid) {
  // Returns null for a null factory or a failed creation, so the output pointer is not used on
  // failure; the static_cast assumes the caller pairs a class ID and IID that really give a T.
  void* out = nullptr;
  if (!factory || ACF_FAILED(factory->CreateComponent(classID, nullptr, iid, &out)))
    return nullptr;
  return static_cast<T*>(out);
}

class AAX_VPropertyMap final : public AAX_IPropertyMap {
public:
  explicit AAX_VPropertyMap(AAX_IACFPropertyMap* host) : mHost(host) {}
  AAX_CBoolean GetProperty(AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const override;
  AAX_CBoolean GetPointerProperty(AAX_EProperty inProperty, const void** outValue) const override;
  AAX_Result AddProperty(AAX_EProperty inProperty, AAX_CPropertyValue inValue) override;
  AAX_Result AddPointerProperty(AAX_EProperty inProperty, const void* inValue) override;
  AAX_Result RemoveProperty(AAX_EProperty inProperty) override;
  // Returns the host object without AddRef, so the pointer is valid only while this wrapper lives.
  IACFUnknown* GetIUnknown() override { return mHost.get(); }

private:
  AAX_HostRef<AAX_IACFPropertyMap> mHost;
};

class AAX_VComponentDescriptor final : public AAX_IComponentDescriptor {
public:
  AAX_VComponentDescriptor(AAX_IACFComponentDescriptor* host, IACFComponentFactory* factory)
      : mHost(host), mFactory(factory) {}
  AAX_Result Clear() override;
  AAX_Result AddAudioIn(AAX_CFieldIndex inFieldIndex) override;
  AAX_Result AddAudioOut(AAX_CFieldIndex inFieldIndex) override;
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex inFieldIndex) override;
  AAX_Result AddSampleRate(AAX_CFieldIndex inFieldIndex) override;
  AAX_Result AddClock(AAX_CFieldIndex inFieldIndex) override;
  AAX_Result AddSideChainIn(AAX_CFieldIndex inFieldIndex) override;
  AAX_Result AddDataInPort(AAX_CFieldIndex inFieldIndex, uint32_t inPacketSize,
                           AAX_EDataInPortType inPortType) override;
  AAX_Result AddAuxOutputStem(AAX_CFieldIndex inFieldIndex, int32_t inStemFormat,
                              const char inNameUTF8[]) override;
  AAX_Result AddPrivateData(AAX_CFieldIndex inFieldIndex, int32_t inDataSize, uint32_t inOptions) override;
  AAX_Result AddTemporaryData(AAX_CFieldIndex inFieldIndex, uint32_t inDataElementSize) override;
  AAX_Result AddMeters(AAX_CFieldIndex inFieldIndex, const AAX_CTypeID* inMeterIDs,
                       const uint32_t inMeterCount) override;
  AAX_Result AddMIDINode(AAX_CFieldIndex inFieldIndex, AAX_EMIDINodeType inNodeType, const char inNodeName[],
                         uint32_t inChannelMask) override;
  AAX_IPropertyMap* NewPropertyMap() const override;
  AAX_Result AddProcessProc_Native(AAX_CProcessProc inProcessProc, AAX_IPropertyMap* inProperties,
                                   AAX_CInstanceInitProc inInstanceInitProc,
                                   AAX_CBackgroundProc inBackgroundProc, AAX_CSelector* outProcID) override;
  IACFUnknown* GetIUnknown() override { return mHost.get(); }

private:
  AAX_HostRef<AAX_IACFComponentDescriptor> mHost;
  // Borrowed from the collection, which owns the counted reference.
  IACFComponentFactory* mFactory;
  // Mutable so the const NewPropertyMap can append to it.
  mutable std::vector<std::unique_ptr<AAX_VPropertyMap>> mPropertyMaps;
};

class AAX_VEffectDescriptor final : public AAX_IEffectDescriptor {
public:
  AAX_VEffectDescriptor(AAX_IACFEffectDescriptor* host, IACFComponentFactory* factory)
      : mHost(host), mFactory(factory) {}
  AAX_IComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IComponentDescriptor* inComponentDescriptor) override;
  AAX_Result AddName(const char* inPlugInName) override;
  AAX_Result AddCategory(uint32_t inCategory) override;
  AAX_Result AddCategoryBypassParameter(uint32_t inCategory, AAX_CParamID inParamID) override;
  AAX_Result AddProcPtr(void* inProcPtr, AAX_CProcPtrID inProcID) override;
  AAX_IPropertyMap* NewPropertyMap() override;
  AAX_Result SetProperties(AAX_IPropertyMap* inProperties) override;
  AAX_Result AddResourceInfo(AAX_EResourceType inResourceType, const char* inInfo) override;
  AAX_Result AddMeterDescription(AAX_CTypeID inMeterID, const char* inMeterName,
                                 AAX_IPropertyMap* inProperties) override;
  AAX_Result AddControlMIDINode(AAX_CTypeID inNodeID, AAX_EMIDINodeType inNodeType, const char inNodeName[],
                                uint32_t inChannelMask) override;
  IACFUnknown* GetIUnknown() override { return mHost.get(); }

private:
  AAX_HostRef<AAX_IACFEffectDescriptor> mHost;
  IACFComponentFactory* mFactory;
  // Members are destroyed in reverse order: property maps, then components, then this effect's
  // host object.
  std::vector<std::unique_ptr<AAX_VComponentDescriptor>> mComponents;
  std::vector<std::unique_ptr<AAX_VPropertyMap>> mPropertyMaps;
};

class AAX_VCollection final : public AAX_ICollection {
public:
  // Takes the host's unknown, from which it finds the host's component factory
  // and makes the host's collection.
  explicit AAX_VCollection(IACFUnknown* unkHost);
  AAX_IEffectDescriptor* NewDescriptor() override;
  AAX_Result AddEffect(const char* inEffectID, AAX_IEffectDescriptor* inEffectDescriptor) override;
  AAX_Result SetManufacturerName(const char* inPackageName) override;
  AAX_Result AddPackageName(const char* inPackageName) override;
  AAX_Result SetPackageVersion(uint32_t inVersion) override;
  AAX_IPropertyMap* NewPropertyMap() override;
  AAX_Result SetProperties(AAX_IPropertyMap* inProperties) override;

  // The host's collection (null when the host made none).
  AAX_IACFCollection* GetIACFCollection() const { return mHost.get(); }

private:
  // Declared before mHost, so it is initialized first, as the constructor needs when it makes
  // mHost with mFactory.get(); it is also released last, after every descriptor and map.
  AAX_HostRef<IACFComponentFactory> mFactory;
  AAX_HostRef<AAX_IACFCollection> mHost;
  std::vector<std::unique_ptr<AAX_VEffectDescriptor>> mDescriptors;
  std::vector<std::unique_ptr<AAX_VPropertyMap>> mPropertyMaps;
};
