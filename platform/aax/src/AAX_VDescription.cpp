/*
 * Implements the plug-in-side description objects by forwarding each call to the host object they
 * hold, turning wrapper arguments such as property maps and component descriptors into their host
 * unknowns first. Every object is made through the host's component factory; when the factory is
 * missing or creation fails, the New methods return null and store nothing. Each new wrapper is
 * kept as a unique_ptr in a vector of the object that made it, so everything is destroyed with the
 * collection. A wrapper without a host object answers AAX_ERROR_NULL_OBJECT, or 0 from the
 * property getters.
 */
#include "AAX_VDescription.h"

namespace {
// The factory comes back with the reference from QueryInterface, which the collection takes over
// in its AAX_HostRef.
IACFComponentFactory* QueryFactory(IACFUnknown* unkHost) {
  void* out = nullptr;
  // Without a host or a factory interface this returns null, and every later creation through the
  // collection fails.
  if (!unkHost || ACF_FAILED(unkHost->QueryInterface(IID_IACFComponentFactory, &out)))
    return nullptr;
  return static_cast<IACFComponentFactory*>(out);
}

// A null map passes null to the host.
IACFUnknown* UnknownOf(AAX_IPropertyMap* map) { return map ? map->GetIUnknown() : nullptr; }

// The vector holds unique_ptrs, so a reallocation moves only pointers and the returned map stays
// valid for as long as its owner lives.
AAX_VPropertyMap* MakePropertyMap(IACFComponentFactory* factory,
                                  std::vector<std::unique_ptr<AAX_VPropertyMap>>& owner) {
  auto* host =
      AAX_CreateHostComponent<AAX_IACFPropertyMap>(factory, kAAX_CID_PropertyMap, IID_IAAXPropertyMapV1);
  if (!host)
    return nullptr;
  owner.push_back(std::make_unique<AAX_VPropertyMap>(host));
  return owner.back().get();
}
} // namespace

// Property map

AAX_CBoolean AAX_VPropertyMap::GetProperty(AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const {
  // Returns 0, the same as an unset property, when there is no host object.
  return mHost ? mHost->GetProperty(inProperty, outValue) : 0;
}

AAX_CBoolean AAX_VPropertyMap::GetPointerProperty(AAX_EProperty inProperty, const void** outValue) const {
  return mHost ? mHost->GetPointerProperty(inProperty, outValue) : 0;
}

AAX_Result AAX_VPropertyMap::AddProperty(AAX_EProperty inProperty, AAX_CPropertyValue inValue) {
  if (!mHost)
    return AAX_ERROR_NULL_OBJECT;
  // The library's alias: one stem format for input and output alike.
  if (inProperty == AAX_eProperty_StemFormat) {
    const AAX_Result err = mHost->AddProperty(AAX_eProperty_InputStemFormat, inValue);
    return err != AAX_SUCCESS ? err : mHost->AddProperty(AAX_eProperty_OutputStemFormat, inValue);
  }
  return mHost->AddProperty(inProperty, inValue);
}

AAX_Result AAX_VPropertyMap::AddPointerProperty(AAX_EProperty inProperty, const void* inValue) {
  return mHost ? mHost->AddPointerProperty(inProperty, inValue) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VPropertyMap::RemoveProperty(AAX_EProperty inProperty) {
  return mHost ? mHost->RemoveProperty(inProperty) : AAX_ERROR_NULL_OBJECT;
}

// Component descriptor

#define AAX_FORWARD(call) return mHost ? mHost->call : AAX_ERROR_NULL_OBJECT

// AAX_FORWARD expands to a full return statement that tests mHost through AAX_HostRef's bool
// operator before the call.
AAX_Result AAX_VComponentDescriptor::Clear() { AAX_FORWARD(Clear()); }
AAX_Result AAX_VComponentDescriptor::AddAudioIn(AAX_CFieldIndex i) { AAX_FORWARD(AddAudioIn(i)); }
AAX_Result AAX_VComponentDescriptor::AddAudioOut(AAX_CFieldIndex i) { AAX_FORWARD(AddAudioOut(i)); }
AAX_Result AAX_VComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex i) {
  AAX_FORWARD(AddAudioBufferLength(i));
}
AAX_Result AAX_VComponentDescriptor::AddSampleRate(AAX_CFieldIndex i) { AAX_FORWARD(AddSampleRate(i)); }
AAX_Result AAX_VComponentDescriptor::AddClock(AAX_CFieldIndex i) { AAX_FORWARD(AddClock(i)); }
AAX_Result AAX_VComponentDescriptor::AddSideChainIn(AAX_CFieldIndex i) { AAX_FORWARD(AddSideChainIn(i)); }

AAX_Result AAX_VComponentDescriptor::AddDataInPort(AAX_CFieldIndex i, uint32_t size,
                                                   AAX_EDataInPortType type) {
  AAX_FORWARD(AddDataInPort(i, size, type));
}

AAX_Result AAX_VComponentDescriptor::AddAuxOutputStem(AAX_CFieldIndex i, int32_t format, const char name[]) {
  AAX_FORWARD(AddAuxOutputStem(i, format, name));
}

AAX_Result AAX_VComponentDescriptor::AddPrivateData(AAX_CFieldIndex i, int32_t size, uint32_t options) {
  AAX_FORWARD(AddPrivateData(i, size, options));
}

AAX_Result AAX_VComponentDescriptor::AddTemporaryData(AAX_CFieldIndex i, uint32_t elementSize) {
  AAX_FORWARD(AddTemporaryData(i, elementSize));
}

AAX_Result AAX_VComponentDescriptor::AddMeters(AAX_CFieldIndex i, const AAX_CTypeID* ids,
                                               const uint32_t count) {
  AAX_FORWARD(AddMeters(i, ids, count));
}

AAX_Result AAX_VComponentDescriptor::AddMIDINode(AAX_CFieldIndex i, AAX_EMIDINodeType type, const char name[],
                                                 uint32_t mask) {
  AAX_FORWARD(AddMIDINode(i, type, name, mask));
}

// A const method that still appends to the mutable mPropertyMaps, so the map belongs to this
// component descriptor.
AAX_IPropertyMap* AAX_VComponentDescriptor::NewPropertyMap() const {
  return MakePropertyMap(mFactory, mPropertyMaps);
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc_Native(AAX_CProcessProc proc,
                                                           AAX_IPropertyMap* properties,
                                                           AAX_CInstanceInitProc init,
                                                           AAX_CBackgroundProc background,
                                                           AAX_CSelector* outProcID) {
  // Only the map's host object goes to the host; the map wrapper stays with the object that made
  // it.
  AAX_FORWARD(AddProcessProc_Native(proc, UnknownOf(properties), init, background, outProcID));
}

// Effect descriptor

AAX_IComponentDescriptor* AAX_VEffectDescriptor::NewComponentDescriptor() {
  // The new component shares this effect's borrowed factory pointer, which the collection keeps
  // alive.
  auto* host = AAX_CreateHostComponent<AAX_IACFComponentDescriptor>(
      mFactory, kAAX_CID_ComponentDescriptor, IID_IAAXComponentDescriptorV1);
  if (!host)
    return nullptr;
  mComponents.push_back(std::make_unique<AAX_VComponentDescriptor>(host, mFactory));
  return mComponents.back().get();
}

// Null is checked before GetIUnknown is called; only the component's host object is passed, and
// its wrapper stays in the list of whoever made it.
AAX_Result AAX_VEffectDescriptor::AddComponent(AAX_IComponentDescriptor* component) {
  if (!component)
    return AAX_ERROR_NULL_ARGUMENT;
  AAX_FORWARD(AddComponent(component->GetIUnknown()));
}

AAX_Result AAX_VEffectDescriptor::AddName(const char* name) { AAX_FORWARD(AddName(name)); }
AAX_Result AAX_VEffectDescriptor::AddCategory(uint32_t category) { AAX_FORWARD(AddCategory(category)); }

AAX_Result AAX_VEffectDescriptor::AddCategoryBypassParameter(uint32_t category, AAX_CParamID paramID) {
  AAX_FORWARD(AddCategoryBypassParameter(category, paramID));
}

AAX_Result AAX_VEffectDescriptor::AddProcPtr(void* proc, AAX_CProcPtrID procID) {
  AAX_FORWARD(AddProcPtr(proc, procID));
}

// Maps made here are owned by this effect descriptor and die with it.
AAX_IPropertyMap* AAX_VEffectDescriptor::NewPropertyMap() { return MakePropertyMap(mFactory, mPropertyMaps); }

AAX_Result AAX_VEffectDescriptor::SetProperties(AAX_IPropertyMap* properties) {
  AAX_FORWARD(SetProperties(UnknownOf(properties)));
}

AAX_Result AAX_VEffectDescriptor::AddResourceInfo(AAX_EResourceType type, const char* info) {
  AAX_FORWARD(AddResourceInfo(type, info));
}

AAX_Result AAX_VEffectDescriptor::AddMeterDescription(AAX_CTypeID id, const char* name,
                                                      AAX_IPropertyMap* properties) {
  AAX_FORWARD(AddMeterDescription(id, name, UnknownOf(properties)));
}

AAX_Result AAX_VEffectDescriptor::AddControlMIDINode(AAX_CTypeID id, AAX_EMIDINodeType type,
                                                     const char name[], uint32_t mask) {
  AAX_FORWARD(AddControlMIDINode(id, type, name, mask));
}

// Collection

AAX_VCollection::AAX_VCollection(IACFUnknown* unkHost)
    : mFactory(QueryFactory(unkHost)), mHost(AAX_CreateHostComponent<AAX_IACFCollection>(
                                           mFactory.get(), kAAX_CID_Collection, IID_IAAXCollectionV1)) {}

AAX_IEffectDescriptor* AAX_VCollection::NewDescriptor() {
  auto* host = AAX_CreateHostComponent<AAX_IACFEffectDescriptor>(
      mFactory.get(), kAAX_CID_EffectDescriptor, IID_IAAXEffectDescriptorV1);
  if (!host)
    return nullptr;
  // The descriptor gets the raw factory, which stays valid because the collection's mFactory
  // outlives its descriptors.
  mDescriptors.push_back(std::make_unique<AAX_VEffectDescriptor>(host, mFactory.get()));
  return mDescriptors.back().get();
}

// A null descriptor is rejected here; the effect ID is passed on unchecked.
AAX_Result AAX_VCollection::AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) {
  if (!descriptor)
    return AAX_ERROR_NULL_ARGUMENT;
  AAX_FORWARD(AddEffect(effectID, descriptor->GetIUnknown()));
}

AAX_Result AAX_VCollection::SetManufacturerName(const char* name) { AAX_FORWARD(SetManufacturerName(name)); }
AAX_Result AAX_VCollection::AddPackageName(const char* name) { AAX_FORWARD(AddPackageName(name)); }
AAX_Result AAX_VCollection::SetPackageVersion(uint32_t version) { AAX_FORWARD(SetPackageVersion(version)); }

AAX_IPropertyMap* AAX_VCollection::NewPropertyMap() { return MakePropertyMap(mFactory.get(), mPropertyMaps); }

AAX_Result AAX_VCollection::SetProperties(AAX_IPropertyMap* properties) {
  AAX_FORWARD(SetProperties(UnknownOf(properties)));
}
