/*
 * Stands in for an AAX host in tests: a loaded plug-in module describes itself through the objects
 * here, which record what it declares, and RenderContext then runs the process procedure it
 * registered. ComponentFactory creates effect descriptors, component descriptors and property maps
 * into the HostContext vectors, which own them, while the collection is one shared object.
 * Descriptors keep plain pointers to one another after releasing the reference their query added,
 * so they rely on the HostContext for their lifetime. HostUnknown routes factory and host-services
 * queries to the context's members, and OutstandingRefs adds up every object's reference count.
 */
#include "AaxTestHost.h"

#include <algorithm>
#include <cstdlib>

namespace aaxtest {
namespace {
// The common QueryInterface: for IACFUnknown or the object's own interface it stores self and adds
// a reference the caller must release; any other id clears *out and reports no interface. A null
// out returns at once.
template <typename T> ACFRESULT Answer(T* self, const acfIID& iid, const acfIID& own, void** out) {
  if (!out)
    return ACF_E_POINTER;
  if (iid == IID_IACFUnknown || iid == own) {
    *out = self;
    self->AddRef();
    return ACF_OK;
  }
  *out = nullptr;
  return ACF_E_NOINTERFACE;
}
} // namespace

// Property map

ACFRESULT ACFCALL PropertyMap::QueryInterface(const acfIID& iid, void** out) {
  return Answer(this, iid, IID_IAAXPropertyMapV1, out);
}

// A null v tests only for presence; when the property is absent *v is left as it was and 0 comes
// back.
AAX_CBoolean ACFCALL PropertyMap::GetProperty(AAX_EProperty p, AAX_CPropertyValue* v) const {
  auto it = mValues.find(p);
  if (it == mValues.end())
    return 0;
  if (v)
    *v = it->second;
  return 1;
}

AAX_CBoolean ACFCALL PropertyMap::GetPointerProperty(AAX_EProperty p, const void** v) const {
  auto it = mPointers.find(p);
  if (it == mPointers.end())
    return 0;
  if (v)
    *v = it->second;
  return 1;
}

// mOrder records every call, repeats included, in call order, while mValues holds only the last
// value per property; RemoveProperty erases from the maps but not from mOrder.
AAX_Result ACFCALL PropertyMap::AddProperty(AAX_EProperty p, AAX_CPropertyValue v) {
  mOrder.emplace_back(p, v);
  mValues[p] = v;
  return AAX_SUCCESS;
}

// Pointer properties live in their own map and never enter mOrder.
AAX_Result ACFCALL PropertyMap::AddPointerProperty(AAX_EProperty p, const void* v) {
  mPointers[p] = v;
  return AAX_SUCCESS;
}

AAX_Result ACFCALL PropertyMap::RemoveProperty(AAX_EProperty p) {
  mValues.erase(p);
  mPointers.erase(p);
  return AAX_SUCCESS;
}

// Component descriptor

ACFRESULT ACFCALL ComponentDescriptor::QueryInterface(const acfIID& iid, void** out) {
  return Answer(this, iid, IID_IAAXComponentDescriptorV1, out);
}

// emplace never overwrites, so the first field at an index stays and the second call reports the
// error.
AAX_Result ComponentDescriptor::Add(AAX_CFieldIndex i, Field field) {
  // A field declared twice is a malformed context.
  if (!mFields.emplace(i, std::move(field)).second)
    return AAX_ERROR_INVALID_ARGUMENT;
  return AAX_SUCCESS;
}

AAX_Result ACFCALL ComponentDescriptor::Clear() {
  mFields.clear();
  mAuxStems = 0;
  mProc = nullptr;
  mProcProperties.clear();
  return AAX_SUCCESS;
}

AAX_Result ACFCALL ComponentDescriptor::AddDataInPort(AAX_CFieldIndex i, uint32_t size, AAX_EDataInPortType) {
  Field f("dataInPort");
  f.size = static_cast<int32_t>(size);
  return Add(i, f);
}

// Only the count of stems is kept; index, format and name are dropped.
AAX_Result ACFCALL ComponentDescriptor::AddAuxOutputStem(AAX_CFieldIndex, int32_t, const char*) {
  ++mAuxStems;
  return AAX_SUCCESS;
}

AAX_Result ACFCALL ComponentDescriptor::AddPrivateData(AAX_CFieldIndex i, int32_t size, uint32_t) {
  Field f("privateData");
  f.size = size;
  return Add(i, f);
}

AAX_Result ACFCALL ComponentDescriptor::AddMIDINode(AAX_CFieldIndex i, AAX_EMIDINodeType type,
                                                    const char* name, uint32_t mask) {
  Field f("midiNode");
  f.nodeType = type;
  f.name = name ? name : "";
  f.mask = mask;
  return Add(i, f);
}

// The index is this descriptor's position in creation order, or the number of components if it is
// not found. With failProcessProcOfComponent set to 1, the second component created gets
// injectedError here and its mProc stays null. Only the plain property values are copied, not
// pointer properties; a properties object that is not a property map leaves mProcProperties
// unchanged.
AAX_Result ACFCALL ComponentDescriptor::AddProcessProc_Native(AAX_CProcessProc proc, IACFUnknown* properties,
                                                              AAX_CInstanceInitProc, AAX_CBackgroundProc,
                                                              AAX_CSelector*) {
  int index = 0;
  for (auto& c : mHost.components) {
    if (c.get() == this)
      break;
    ++index;
  }
  if (index == mHost.failProcessProcOfComponent)
    return mHost.injectedError;
  mProc = proc;
  void* map = nullptr;
  if (properties && ACF_SUCCEEDED(properties->QueryInterface(IID_IAAXPropertyMapV1, &map))) {
    mProcProperties = static_cast<PropertyMap*>(static_cast<AAX_IACFPropertyMap*>(map))->mValues;
    // The reference the query added is released at once; only the copied values outlive this call.
    static_cast<AAX_IACFPropertyMap*>(map)->Release();
  }
  return AAX_SUCCESS;
}

// Effect descriptor

ACFRESULT ACFCALL EffectDescriptor::QueryInterface(const acfIID& iid, void** out) {
  return Answer(this, iid, IID_IAAXEffectDescriptorV1, out);
}

// A null component or one that is not a component descriptor gives AAX_ERROR_NULL_ARGUMENT;
// otherwise a plain pointer is kept and the query's reference released.
AAX_Result ACFCALL EffectDescriptor::AddComponent(IACFUnknown* component) {
  void* c = nullptr;
  if (!component || ACF_FAILED(component->QueryInterface(IID_IAAXComponentDescriptorV1, &c)))
    return AAX_ERROR_NULL_ARGUMENT;
  mComponents.push_back(static_cast<ComponentDescriptor*>(static_cast<AAX_IACFComponentDescriptor*>(c)));
  static_cast<AAX_IACFComponentDescriptor*>(c)->Release();
  return AAX_SUCCESS;
}

AAX_Result ACFCALL EffectDescriptor::AddName(const char* name) {
  mNames.emplace_back(name ? name : "");
  return AAX_SUCCESS;
}

AAX_Result ACFCALL EffectDescriptor::AddCategory(uint32_t category) {
  mCategories.push_back(category);
  return AAX_SUCCESS;
}

AAX_Result ACFCALL EffectDescriptor::AddProcPtr(void* proc, AAX_CProcPtrID id) {
  mProcs[id] = proc;
  return AAX_SUCCESS;
}

// Collection

ACFRESULT ACFCALL Collection::QueryInterface(const acfIID& iid, void** out) {
  // The collection also answers IACFPluginDefinition, cast to that base so the stored pointer is
  // the one that interface expects.
  if (out && iid == IID_IACFPluginDefinition) {
    *out = static_cast<IACFPluginDefinition*>(this);
    AddRef();
    return ACF_OK;
  }
  return Answer(this, iid, IID_IAAXCollectionV1, out);
}

AAX_Result ACFCALL Collection::AddEffect(const char* id, IACFUnknown* descriptor) {
  void* d = nullptr;
  if (!descriptor || ACF_FAILED(descriptor->QueryInterface(IID_IAAXEffectDescriptorV1, &d)))
    return AAX_ERROR_NULL_ARGUMENT;
  mEffects.emplace_back(id ? id : "",
                        static_cast<EffectDescriptor*>(static_cast<AAX_IACFEffectDescriptor*>(d)));
  static_cast<AAX_IACFEffectDescriptor*>(d)->Release();
  return AAX_SUCCESS;
}

AAX_Result ACFCALL Collection::SetManufacturerName(const char* name) {
  mManufacturer = name ? name : "";
  return AAX_SUCCESS;
}

AAX_Result ACFCALL Collection::AddPackageName(const char* name) {
  mPackageNames.emplace_back(name ? name : "");
  return AAX_SUCCESS;
}

// mVersionSet tells a version explicitly set to zero from one never set.
AAX_Result ACFCALL Collection::SetPackageVersion(uint32_t version) {
  mPackageVersion = version;
  mVersionSet = true;
  return AAX_SUCCESS;
}

// Services, unknown and factory

ACFRESULT ACFCALL HostServices::QueryInterface(const acfIID& iid, void** out) {
  return Answer(this, iid, IID_IAAXHostServicesV1, out);
}

AAX_Result ACFCALL HostServices::HandleAssertFailure(const char* file, int32_t line, const char* note,
                                                     int32_t flags) {
  mAssertions.push_back({file ? file : "", line, note ? note : "", flags});
  return AAX_SUCCESS;
}

AAX_Result ACFCALL HostServices::Trace(int32_t, const char* message) {
  mTraces.emplace_back(message ? message : "");
  return AAX_SUCCESS;
}

// Factory and services queries are forwarded, so the reference lands on those objects, not on this
// one.
ACFRESULT ACFCALL HostUnknown::QueryInterface(const acfIID& iid, void** out) {
  if (!out)
    return ACF_E_POINTER;
  if (iid == IID_IACFComponentFactory)
    return mHost.factory.QueryInterface(iid, out);
  if (iid == IID_IAAXHostServicesV1)
    return mHost.services.QueryInterface(iid, out);
  return Answer(this, iid, IID_IACFUnknown, out);
}

ACFRESULT ACFCALL ComponentFactory::QueryInterface(const acfIID& iid, void** out) {
  return Answer(this, iid, IID_IACFComponentFactory, out);
}

// The outer unknown is ignored. Each descriptor or property-map request creates a new object owned
// by mHost, while every collection request returns the same object; any other class id clears *out
// and gives ACF_E_CLASSNOTREG.
ACFRESULT ACFCALL ComponentFactory::CreateComponent(const acfUID& compID, IACFUnknown*, const acfIID& iid,
                                                    void** out) {
  if (!out)
    return ACF_E_POINTER;
  if (compID == kAAX_CID_Collection)
    return mHost.collection.QueryInterface(iid, out);
  if (compID == kAAX_CID_EffectDescriptor) {
    mHost.descriptors.push_back(std::make_unique<EffectDescriptor>(mHost));
    return mHost.descriptors.back()->QueryInterface(iid, out);
  }
  if (compID == kAAX_CID_ComponentDescriptor) {
    mHost.components.push_back(std::make_unique<ComponentDescriptor>(mHost));
    return mHost.components.back()->QueryInterface(iid, out);
  }
  if (compID == kAAX_CID_PropertyMap) {
    mHost.propertyMaps.push_back(std::make_unique<PropertyMap>());
    return mHost.propertyMaps.back()->QueryInterface(iid, out);
  }
  *out = nullptr;
  return ACF_E_CLASSNOTREG;
}

// Adds the counts of the fixed objects and of every object the factory created.
int HostContext::OutstandingRefs() const {
  int refs = unknown.Refs() + factory.Refs() + services.Refs() + collection.Refs();
  for (auto& d : descriptors)
    refs += d->Refs();
  for (auto& c : components)
    refs += c->Refs();
  for (auto& p : propertyMaps)
    refs += p->Refs();
  return refs;
}

// Module

Module::Module(const std::wstring& path) : mHandle(LoadLibraryW(path.c_str())) {}

// FreeLibrary runs only when LoadLibraryW succeeded.
Module::~Module() {
  if (mHandle)
    FreeLibrary(mHandle);
}

// An unset variable gives an empty path.
std::wstring ModulePath() {
  const wchar_t* path = _wgetenv(L"UMBERGROVE_AAX_MODULE");
  return path ? path : L"";
}
} // namespace aaxtest

namespace aaxtest {
// Effect-parameter queries go to mEffect once it is set; before that they fall through to Answer
// and fail.
ACFRESULT ACFCALL Controller::QueryInterface(const acfIID& iid, void** out) {
  if (out && iid == IID_IAAXEffectParametersV1 && mEffect)
    return mEffect->QueryInterface(iid, out);
  return Answer(this, iid, IID_IAAXControllerV1, out);
}

AAX_Result ACFCALL Controller::GetSampleRate(AAX_CSampleRate* out) const {
  *out = mSampleRate;
  return AAX_SUCCESS;
}

AAX_Result ACFCALL Controller::GetInputStemFormat(int32_t* out) const {
  *out = mStem;
  return AAX_SUCCESS;
}

AAX_Result ACFCALL Controller::GetOutputStemFormat(int32_t* out) const {
  *out = mStem;
  return AAX_SUCCESS;
}

AAX_Result ACFCALL Controller::GetSignalLatency(int32_t* out) const {
  *out = mLatency;
  return AAX_SUCCESS;
}

AAX_Result ACFCALL Controller::SetSignalLatency(int32_t samples) {
  mLatency = samples;
  return AAX_SUCCESS;
}

// Builds the instance the process procedure reads: a pointer table indexed by field index, sized
// to the highest index plus one. Fields at 0, 2 and 5 give six entries, with 1, 3 and 4 left null.
// Audio fields point at mIn and mOut's storage, captured here.
RenderContext::RenderContext(const ComponentDescriptor& algorithm, AAX_IACFEffectParameters& effect, int nIn,
                             int nOut)
    : mAlgorithm(algorithm), mIn(nIn), mOut(nOut) {
  const int nFields = algorithm.mFields.empty() ? 0 : algorithm.mFields.rbegin()->first + 1;
  mFields.assign(nFields, nullptr);
  for (const auto& [index, field] : algorithm.mFields) {
    if (field.kind == "audioIn")
      mFields[index] = mIn.data();
    else if (field.kind == "audioOut")
      mFields[index] = mOut.data();
    else if (field.kind == "bufferLength")
      mFields[index] = &mFrames;
    else if (field.kind == "clock")
      mFields[index] = &mClock;
    else if (field.kind == "privateData" || field.kind == "dataInPort") {
      // A block of at least 8 elements, so a declared size of zero or less still gets one; private
      // data is then initialised by the effect with the declared size, not the block's.
      mBlocks.emplace_back(std::max<int32_t>(field.size, 8));
      mFields[index] = mBlocks.back().data();
      if (field.kind == "privateData")
        effect.ResetFieldData(index, mFields[index], static_cast<uint32_t>(field.size));
    }
  }
}

// Channel pointers are copied into mIn and mOut in place, so the table built in the constructor
// still sees them. The clock advances after the call, so two renders of 512 frames show the
// procedure clocks of 0 and then 512.
void RenderContext::Render(const float* const* in, float* const* out, int32_t frames) {
  for (size_t c = 0; c < mIn.size(); ++c)
    mIn[c] = const_cast<float*>(in[c]);
  for (size_t c = 0; c < mOut.size(); ++c)
    mOut[c] = out[c];
  mFrames = frames;
  void* instance = mFields.data();
  void* const instances[] = {instance};
  mAlgorithm.mProc(instances, instances + 1);
  mClock += frames;
}
} // namespace aaxtest
