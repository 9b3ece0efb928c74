/*
 * Host-side objects that stand in for an AAX host while a module registers and runs, each
 * recording what the module tells it in public fields the tests read afterwards. HostContext holds
 * every object of one registration, and HostUnknown is the single entry the module receives;
 * through it the module reaches the component factory and the host services. HostObject counts
 * references but never deletes anything, so after a test OutstandingRefs and Refs show whether the
 * module gave back each reference it took. Controller, ViewContainer and RenderContext serve one
 * created effect instance, and Module loads the DLL and looks up its exports.
 */
#pragma once
// A test host for an AAX module: the host objects a module's registration
// fills, recorded for the tests, and the module loaded with LoadLibrary.

#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "aax/AAX_IACFDescription.h"
#include "aax/AAX_IACFEffect.h"

namespace aaxtest {

// Reference counting without ownership: the test owns every host object and
// checks that the module released what it took.
template <typename... Interfaces> class HostObject : public Interfaces... {
public:
  // Returns the count after the increment; reaching zero in Release frees nothing, because the
  // test or HostContext owns every host object.
  acfUInt32 ACFCALL AddRef() override { return ++mRefs; }
  acfUInt32 ACFCALL Release() override { return --mRefs; }
  int Refs() const { return mRefs; }

protected:
  // Starts at zero, so creating an object takes no reference, and a count of zero at the end means
  // each AddRef was matched by a Release.
  std::atomic<int> mRefs{0};
};

// A property map the module fills and hands back; it keeps values both as a sequence of pairs and
// keyed by property.
class PropertyMap final : public HostObject<AAX_IACFPropertyMap> {
public:
  ACFRESULT ACFCALL QueryInterface(const acfIID& iid, void** out) override;
  AAX_CBoolean ACFCALL GetProperty(AAX_EProperty p, AAX_CPropertyValue* v) const override;
  AAX_CBoolean ACFCALL GetPointerProperty(AAX_EProperty p, const void** v) const override;
  AAX_Result ACFCALL AddProperty(AAX_EProperty p, AAX_CPropertyValue v) override;
  AAX_Result ACFCALL AddPointerProperty(AAX_EProperty p, const void* v) override;
  AAX_Result ACFCALL RemoveProperty(AAX_EProperty p) override;

  // A vector of pairs, so it can hold a property more than once, whereas mValues below holds at
  // most one value per property.
  std::vector<std::pair<AAX_EProperty, AAX_CPropertyValue>> mOrder;
  std::map<AAX_EProperty, AAX_CPropertyValue> mValues;
  // Pointer-valued properties, kept apart from the integer ones because the interface has separate
  // Add and Get calls for each.
  std::map<AAX_EProperty, const void*> mPointers;
};

// A field of a render context as the component declared it.
struct Field {
  // Only the kind is required; the other members keep their defaults unless the Add call for that
  // kind sets them.
  explicit Field(const char* fieldKind) : kind(fieldKind) {}
  std::string kind; // "audioIn", "privateData", "midiNode", ...
  // Defaults to 0; the inline AddAudioIn and similar calls build a Field without setting it.
  int32_t size = 0;
  // Defaults to -1; the registration test reads it only for fields whose kind is midiNode and
  // expects the transport node type there.
  int32_t nodeType = -1;
  std::string name;
  uint32_t mask = 0;
};

// Declared ahead because the descriptor, factory and unknown classes hold a reference to it, while
// its own definition below holds them by value.
struct HostContext;

// Records one algorithm's render context: each field index the module declares, with its kind,
// plus the native process procedure and the properties given with it.
class ComponentDescriptor final : public HostObject<AAX_IACFComponentDescriptor> {
public:
  explicit ComponentDescriptor(HostContext& host) : mHost(host) {}
  ACFRESULT ACFCALL QueryInterface(const acfIID& iid, void** out) override;
  AAX_Result ACFCALL Clear() override;
  // Each inline Add passes only the kind; storing the field under its index happens in the private
  // Add.
  AAX_Result ACFCALL AddAudioIn(AAX_CFieldIndex i) override { return Add(i, Field("audioIn")); }
  AAX_Result ACFCALL AddAudioOut(AAX_CFieldIndex i) override { return Add(i, Field("audioOut")); }
  AAX_Result ACFCALL AddAudioBufferLength(AAX_CFieldIndex i) override {
    return Add(i, Field("bufferLength"));
  }
  AAX_Result ACFCALL AddSampleRate(AAX_CFieldIndex i) override { return Add(i, Field("sampleRate")); }
  AAX_Result ACFCALL AddClock(AAX_CFieldIndex i) override { return Add(i, Field("clock")); }
  AAX_Result ACFCALL AddSideChainIn(AAX_CFieldIndex i) override { return Add(i, Field("sideChain")); }
  AAX_Result ACFCALL AddDataInPort(AAX_CFieldIndex i, uint32_t size, AAX_EDataInPortType) override;
  AAX_Result ACFCALL AddAuxOutputStem(AAX_CFieldIndex, int32_t format, const char* name) override;
  AAX_Result ACFCALL AddPrivateData(AAX_CFieldIndex i, int32_t size, uint32_t) override;
  AAX_Result ACFCALL AddTemporaryData(AAX_CFieldIndex i, uint32_t) override {
    return Add(i, Field("temporary"));
  }
  AAX_Result ACFCALL AddMeters(AAX_CFieldIndex i, const AAX_CTypeID*, uint32_t) override {
    return Add(i, Field("meters"));
  }
  AAX_Result ACFCALL AddMIDINode(AAX_CFieldIndex i, AAX_EMIDINodeType type, const char* name,
                                 uint32_t mask) override;
  // This is the call HostContext's fault injection aims at, so a test can make one algorithm's
  // description fail.
  AAX_Result ACFCALL AddProcessProc_Native(AAX_CProcessProc proc, IACFUnknown* properties,
                                           AAX_CInstanceInitProc, AAX_CBackgroundProc,
                                           AAX_CSelector*) override;

  // Ordered by index, so the registration test can read the highest index and, together with the
  // size, check that the indexes leave no gap.
  std::map<AAX_CFieldIndex, Field> mFields;
  // Counts aux output stems; the registration test expects none for either channel configuration.
  int mAuxStems = 0;
  // Stays null until AddProcessProc_Native; it is the callback RenderContext's Render runs each
  // block through.
  AAX_CProcessProc mProc = nullptr;
  // The properties handed with the process procedure; a property absent here reads as unset in the
  // registration test.
  std::map<AAX_EProperty, AAX_CPropertyValue> mProcProperties;

private:
  AAX_Result Add(AAX_CFieldIndex i, Field field);
  // The owning context must outlive this object, since only a reference is kept.
  HostContext& mHost;
};

// Records the effect as the module describes it: names, categories, create procedures and its
// algorithms.
class EffectDescriptor final : public HostObject<AAX_IACFEffectDescriptor> {
public:
  explicit EffectDescriptor(HostContext& host) : mHost(host) {}
  ACFRESULT ACFCALL QueryInterface(const acfIID& iid, void** out) override;
  AAX_Result ACFCALL AddComponent(IACFUnknown* component) override;
  AAX_Result ACFCALL AddName(const char* name) override;
  AAX_Result ACFCALL AddCategory(uint32_t category) override;
  // Accepted and ignored, like every inline call here that returns AAX_SUCCESS, so registration
  // goes on without recording it.
  AAX_Result ACFCALL AddCategoryBypassParameter(uint32_t, AAX_CParamID) override { return AAX_SUCCESS; }
  AAX_Result ACFCALL AddProcPtr(void* proc, AAX_CProcPtrID id) override;
  AAX_Result ACFCALL SetProperties(IACFUnknown*) override { return AAX_SUCCESS; }
  AAX_Result ACFCALL AddResourceInfo(AAX_EResourceType, const char*) override { return AAX_SUCCESS; }
  AAX_Result ACFCALL AddMeterDescription(AAX_CTypeID, const char*, IACFUnknown*) override {
    return AAX_SUCCESS;
  }
  AAX_Result ACFCALL AddControlMIDINode(AAX_CTypeID, AAX_EMIDINodeType, const char*, uint32_t) override {
    return AAX_SUCCESS;
  }

  // One entry per AddName call with repeats kept; the registration test expects the same name
  // twice.
  std::vector<std::string> mNames;
  std::vector<uint32_t> mCategories;
  // Create procedures keyed by their id; the tests cast them to CreateProc and call them to make
  // the data model and editor objects.
  std::map<int, void*> mProcs;
  // Non-owning pointers in AddComponent order; the tests index them by channel configuration, mono
  // at 0 and stereo at 1.
  std::vector<ComponentDescriptor*> mComponents;

private:
  HostContext& mHost;
};

// The top-level collection the module fills first, with manufacturer, package names and version,
// and then the effects it adds.
class Collection final : public HostObject<AAX_IACFCollection> {
public:
  ACFRESULT ACFCALL QueryInterface(const acfIID& iid, void** out) override;
  ACFRESULT ACFCALL DefineAttribute(const acfUID&, const acfUID&, const void*, acfUInt32) override {
    return ACF_E_NOTIMPL;
  }
  ACFRESULT ACFCALL GetAttributeInfo(const acfUID&, acfUID*, acfUInt32*) override { return ACF_E_NOTIMPL; }
  ACFRESULT ACFCALL CopyAttribute(const acfUID&, const acfUID&, void*, acfUInt32) override {
    return ACF_E_NOTIMPL;
  }
  // Returns success without storing anything.
  ACFRESULT ACFCALL InitializePlugin(const acfUID&, acfUInt32, acfUInt32, const acfWChar*, const acfUID&,
                                     const acfWChar*, acfUInt32, acfBool) override {
    return ACF_OK;
  }
  AAX_Result ACFCALL AddEffect(const char* id, IACFUnknown* descriptor) override;
  AAX_Result ACFCALL SetManufacturerName(const char* name) override;
  AAX_Result ACFCALL AddPackageName(const char* name) override;
  AAX_Result ACFCALL SetPackageVersion(uint32_t version) override;
  AAX_Result ACFCALL SetProperties(IACFUnknown*) override { return AAX_SUCCESS; }

  // Effect id with its descriptor; stays empty when describing the effect fails, as the
  // fault-injection test checks.
  std::vector<std::pair<std::string, EffectDescriptor*>> mEffects;
  std::string mManufacturer;
  std::vector<std::string> mPackageNames;
  uint32_t mPackageVersion = 0;
  bool mVersionSet = false;
};

// One HandleAssertFailure call as received, strings copied out of the module's buffers.
struct Assertion {
  std::string file;
  int32_t line;
  std::string note;
  int32_t flags;
};

class HostServices final : public HostObject<AAX_IACFHostServices> {
public:
  ACFRESULT ACFCALL QueryInterface(const acfIID& iid, void** out) override;
  AAX_Result ACFCALL HandleAssertFailure(const char* file, int32_t line, const char* note,
                                         int32_t flags) override;
  AAX_Result ACFCALL Trace(int32_t priority, const char* message) override;

  // Every assertion the module raised; an empty list after a successful registration means it
  // asserted nothing.
  std::vector<Assertion> mAssertions;
  // Trace messages in arrival order; the fault-injection test reads the last one.
  std::vector<std::string> mTraces;
};

class ComponentFactory;

// The host's unknown handed to the module: it answers for the component
// factory and the host services.
class HostUnknown final : public HostObject<IACFUnknown> {
public:
  explicit HostUnknown(HostContext& host) : mHost(host) {}
  ACFRESULT ACFCALL QueryInterface(const acfIID& iid, void** out) override;

private:
  HostContext& mHost;
};

// Hands the module descriptor objects by component id; the other creation and lookup calls answer
// ACF_E_NOTIMPL.
class ComponentFactory final : public HostObject<IACFComponentFactory> {
public:
  explicit ComponentFactory(HostContext& host) : mHost(host) {}
  ACFRESULT ACFCALL QueryInterface(const acfIID& iid, void** out) override;
  ACFRESULT ACFCALL CreateComponent(const acfUID& compID, IACFUnknown* outer, const acfIID& iid,
                                    void** out) override;
  ACFRESULT ACFCALL CreateInstance(const acfCLSID&, IACFUnknown*, const acfIID&, void**) override {
    return ACF_E_NOTIMPL;
  }
  ACFRESULT ACFCALL GetClassFactory(const acfCLSID&, const acfIID&, void**) override { return ACF_E_NOTIMPL; }
  ACFRESULT ACFCALL FindDefinition(const acfUID&, const acfIID&, void**) override { return ACF_E_NOTIMPL; }
  ACFRESULT ACFCALL EnumDefinitions(const acfIID&, void**) override { return ACF_E_NOTIMPL; }

private:
  HostContext& mHost;
};

// Every host object of one registration.
struct HostContext {
  // These members take *this while the context is still being built; their constructors only store
  // the reference, so nothing of the context is read yet.
  HostUnknown unknown{*this};
  ComponentFactory factory{*this};
  HostServices services;
  Collection collection;
  // The unique_ptr vectors own their objects; the raw pointers the tests follow from the
  // collection are only valid while the context lives.
  std::vector<std::unique_ptr<EffectDescriptor>> descriptors;
  std::vector<std::unique_ptr<ComponentDescriptor>> components;
  std::vector<std::unique_ptr<PropertyMap>> propertyMaps;
  // Fault injection: AddProcessProc_Native of the n-th component fails.
  int failProcessProcOfComponent = -1;
  // The result the failing AddProcessProc_Native returns; the fault-injection test expects
  // Register to give back this same value.
  AAX_Result injectedError = AAX_ERROR_INVALID_ARGUMENT;

  // References the module still holds on host objects.
  int OutstandingRefs() const;
};

// A loaded module.
class Module {
public:
  // On a failed load the handle stays null and Loaded reports false, which the test fixture's
  // SetUp asserts before any test body runs.
  explicit Module(const std::wstring& path);
  ~Module();
  bool Loaded() const { return mHandle != nullptr; }
  HMODULE Handle() const { return mHandle; }
  // Goes through void* to turn the FARPROC into any function or pointer type F; GetProcAddress
  // gives null for a name the module does not export.
  template <typename F> F Get(const char* name) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(mHandle, name)));
  }

private:
  HMODULE mHandle = nullptr;
};

// The module's path: the bundle's inner DLL, from UMBERGROVE_AAX_MODULE.
std::wstring ModulePath();

} // namespace aaxtest

namespace aaxtest {
// The host's controller of one effect instance.
class Controller final : public HostObject<AAX_IACFController> {
public:
  // Sample rate and stem format are fixed at construction and reported by the getters; the same
  // format answers for input and output.
  Controller(float sampleRate, int32_t stemFormat) : mSampleRate(sampleRate), mStem(stemFormat) {}
  ACFRESULT ACFCALL QueryInterface(const acfIID& iid, void** out) override;
  AAX_Result ACFCALL GetSampleRate(AAX_CSampleRate* out) const override;
  AAX_Result ACFCALL GetInputStemFormat(int32_t* out) const override;
  AAX_Result ACFCALL GetOutputStemFormat(int32_t* out) const override;
  AAX_Result ACFCALL GetSignalLatency(int32_t* out) const override;
  AAX_Result ACFCALL SetSignalLatency(int32_t samples) override;
  AAX_Result ACFCALL PostPacket(AAX_CFieldIndex, const void*, uint32_t) override { return AAX_SUCCESS; }

  // Where the editor object finds the effect's data model, as in a host.
  AAX_IACFEffectParameters* mEffect = nullptr;
  // -1 until the plug-in reports a latency; the render test reads it right after Initialize.
  int32_t mLatency = -1;

private:
  float mSampleRate;
  int32_t mStem;
};

// The host's view container: the window the editor opens in.
class ViewContainer final : public HostObject<AAX_IACFViewContainer> {
public:
  explicit ViewContainer(HWND window) : mWindow(window) {}
  // Answers only for the base interface and the V1 container id, adding a reference as an ACF
  // query must; any other id gets null and ACF_E_NOINTERFACE.
  ACFRESULT ACFCALL QueryInterface(const acfIID& iid, void** out) override {
    if (!out)
      return ACF_E_POINTER;
    if (iid == IID_IACFUnknown || iid == IID_IAAXViewContainerV1) {
      *out = static_cast<AAX_IACFViewContainer*>(this);
      AddRef();
      return ACF_OK;
    }
    *out = nullptr;
    return ACF_E_NOINTERFACE;
  }
  // Tells the editor that GetPtr returns an HWND to open itself in.
  int32_t ACFCALL GetType() override { return AAX_eViewContainer_Type_HWND; }
  void* ACFCALL GetPtr() override { return mWindow; }
  AAX_Result ACFCALL GetModifiers(uint32_t* outModifiers) override {
    if (outModifiers)
      *outModifiers = 0;
    return AAX_SUCCESS;
  }
  AAX_Result ACFCALL SetViewSize(AAX_Point& size) override {
    // Only records the size the editor asks for, so the test can compare it; the host window
    // itself is not resized.
    mSize = size;
    return AAX_SUCCESS;
  }

  AAX_Point mSize{0.f, 0.f};

private:
  HWND mWindow;
};

// One instance's render context, laid out from the fields its algorithm
// declared: every field a pointer, private blocks filled by the data model.
class RenderContext {
public:
  // nIn and nOut give the channel counts; the algorithm and the data model are held by reference
  // and must outlive the context.
  RenderContext(const ComponentDescriptor& algorithm, AAX_IACFEffectParameters& effect, int nIn, int nOut);
  // One block through the algorithm's callback.
  void Render(const float* const* in, float* const* out, int32_t frames);

private:
  const ComponentDescriptor& mAlgorithm;
  std::vector<void*> mFields;
  // Storage for the blocks that fields point into, kept alive for the context's whole life.
  std::vector<std::vector<char>> mBlocks;
  std::vector<float*> mIn, mOut;
  int32_t mFrames = 0;
  // Starts at zero for each new context.
  AAX_CTimestamp mClock = 0;
};
} // namespace aaxtest
