#pragma once
// The host-side VST3 objects a plug-in receives: host context, component handler,
// parameter change lists, memory stream, messages and attribute lists.
// Each starts with one reference, owned by whoever created it (wrap it in ComPtr).

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "ComPtr.h"
#include "vst3/vst3.h"

namespace vst3host {

// Reference counting and queryInterface for an object implementing `Interfaces`
// (each a single chain from FUnknown). Derived classes must be final.
template <class Derived, class... Interfaces> class HostObject : public Interfaces... {
public:
  Steinberg::tresult queryInterface(const Steinberg::TUID queried, void** obj) override {
    if (Steinberg::iidEqual(queried, Steinberg::FUnknown::iid)) {
      *obj = static_cast<Steinberg::FUnknown*>(static_cast<FirstInterface*>(this));
      addRef();
      return Steinberg::kResultOk;
    }
    *obj = nullptr;
    (find<Interfaces>(queried, obj) || ...);
    if (!*obj)
      return Steinberg::kNoInterface;
    addRef();
    return Steinberg::kResultOk;
  }
  Steinberg::uint32 addRef() override { return ++mRefCount; }
  Steinberg::uint32 release() override {
    const Steinberg::uint32 count = --mRefCount;
    if (count == 0)
      delete static_cast<Derived*>(this);
    return count;
  }

protected:
  HostObject() = default;
  ~HostObject() = default;

private:
  template <class I> bool find(const Steinberg::TUID queried, void** obj) {
    if (!Steinberg::iidEqual(queried, I::iid))
      return false;
    *obj = static_cast<I*>(this);
    return true;
  }

  using FirstInterface = std::tuple_element_t<0, std::tuple<Interfaces...>>;
  std::atomic<Steinberg::uint32> mRefCount{1};
};

class HostAttributeList final : public HostObject<HostAttributeList, Steinberg::Vst::IAttributeList> {
public:
  static ComPtr<HostAttributeList> make() { return ComPtr<HostAttributeList>::adopt(new HostAttributeList); }

  Steinberg::tresult setInt(AttrID id, Steinberg::int64 value) override;
  Steinberg::tresult getInt(AttrID id, Steinberg::int64& value) override;
  Steinberg::tresult setFloat(AttrID id, double value) override;
  Steinberg::tresult getFloat(AttrID id, double& value) override;
  Steinberg::tresult setString(AttrID id, const Steinberg::Vst::TChar* string) override;
  Steinberg::tresult getString(AttrID id, Steinberg::Vst::TChar* string,
                               Steinberg::uint32 sizeInBytes) override;
  Steinberg::tresult setBinary(AttrID id, const void* data, Steinberg::uint32 sizeInBytes) override;
  Steinberg::tresult getBinary(AttrID id, const void*& data, Steinberg::uint32& sizeInBytes) override;

private:
  HostAttributeList() = default;
  std::map<std::string, Steinberg::int64> mInts;
  std::map<std::string, double> mFloats;
  std::map<std::string, std::u16string> mStrings;
  std::map<std::string, std::vector<char>> mBinaries;
};

class HostMessage final : public HostObject<HostMessage, Steinberg::Vst::IMessage> {
public:
  static ComPtr<HostMessage> make() { return ComPtr<HostMessage>::adopt(new HostMessage); }

  Steinberg::FIDString getMessageID() override { return mId.c_str(); }
  void setMessageID(Steinberg::FIDString id) override { mId = id ? id : ""; }
  Steinberg::Vst::IAttributeList* getAttributes() override { return mAttributes.get(); }

private:
  HostMessage() : mAttributes(HostAttributeList::make()) {}
  std::string mId;
  ComPtr<HostAttributeList> mAttributes;
};

// The context given to IPluginBase::initialize and IPluginFactory3::setHostContext.
class HostApplication final : public HostObject<HostApplication, Steinberg::Vst::IHostApplication> {
public:
  static ComPtr<HostApplication> make(std::string name) {
    return ComPtr<HostApplication>::adopt(new HostApplication(std::move(name)));
  }

  Steinberg::tresult getName(Steinberg::Vst::String128 name) override;
  // Makes IMessage and IAttributeList objects (their iid as both cid and iid).
  Steinberg::tresult createInstance(Steinberg::TUID cid, Steinberg::TUID queried, void** obj) override;

private:
  explicit HostApplication(std::string name) : mName(std::move(name)) {}
  std::string mName;
};

// Records what the controller reports: restart requests and edits. Thread-safe.
class ComponentHandler final : public HostObject<ComponentHandler, Steinberg::Vst::IComponentHandler> {
public:
  enum class EditKind { Begin, Perform, End };
  struct Edit {
    EditKind kind;
    Steinberg::Vst::ParamID id;
    double value; // Perform only
  };

  static ComPtr<ComponentHandler> make() { return ComPtr<ComponentHandler>::adopt(new ComponentHandler); }

  Steinberg::tresult beginEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult endEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult restartComponent(Steinberg::int32 flags) override;

  // Every flag reported since the last takeRestartFlags (RestartFlags bits OR'ed).
  Steinberg::int32 takeRestartFlags();
  std::vector<Steinberg::int32> restartRequests() const; // in arrival order
  std::vector<Edit> edits() const;
  void clear();

private:
  ComponentHandler() = default;
  mutable std::mutex mMutex;
  Steinberg::int32 mPendingFlags = 0;
  std::vector<Steinberg::int32> mRestarts;
  std::vector<Edit> mEdits;
};

// One parameter's points within a block, kept in sample-offset order.
class ParamValueQueue final : public HostObject<ParamValueQueue, Steinberg::Vst::IParamValueQueue> {
public:
  static ComPtr<ParamValueQueue> make(Steinberg::Vst::ParamID id) {
    return ComPtr<ParamValueQueue>::adopt(new ParamValueQueue(id));
  }

  Steinberg::Vst::ParamID getParameterId() override { return mId; }
  Steinberg::int32 getPointCount() override { return static_cast<Steinberg::int32>(mPoints.size()); }
  Steinberg::tresult getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                              Steinberg::Vst::ParamValue& value) override;
  // A second point at the same offset replaces the first.
  Steinberg::tresult addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                              Steinberg::int32& index) override;

  void reset(Steinberg::Vst::ParamID id) {
    mId = id;
    mPoints.clear();
  }

private:
  explicit ParamValueQueue(Steinberg::Vst::ParamID id) : mId(id) { mPoints.reserve(16); }
  Steinberg::Vst::ParamID mId;
  std::vector<std::pair<Steinberg::int32, double>> mPoints;
};

// The changes of one block. Queues are pooled, so clear() between blocks reuses them.
class ParameterChanges final : public HostObject<ParameterChanges, Steinberg::Vst::IParameterChanges> {
public:
  static ComPtr<ParameterChanges> make() { return ComPtr<ParameterChanges>::adopt(new ParameterChanges); }

  Steinberg::int32 getParameterCount() override { return mUsed; }
  // Not add-ref'd: the list owns its queues.
  Steinberg::Vst::IParamValueQueue* getParameterData(Steinberg::int32 index) override;
  Steinberg::Vst::IParamValueQueue* addParameterData(const Steinberg::Vst::ParamID& id,
                                                     Steinberg::int32& index) override;

  // Host convenience: one point for `id` (queues keep the order of first appearance).
  void add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, double value);
  void clear() { mUsed = 0; }

private:
  ParameterChanges() { mQueues.reserve(64); }
  std::vector<ComPtr<ParamValueQueue>> mQueues;
  Steinberg::int32 mUsed = 0;
};

// A growable in-memory IBStream, e.g. for getState/setState round trips.
class MemoryStream final : public HostObject<MemoryStream, Steinberg::IBStream> {
public:
  static ComPtr<MemoryStream> make() { return ComPtr<MemoryStream>::adopt(new MemoryStream({}, false)); }
  // A stream over `bytes`; a read-only one refuses writes, like a host's preset chunk.
  static ComPtr<MemoryStream> make(std::vector<char> bytes, bool readOnly) {
    return ComPtr<MemoryStream>::adopt(new MemoryStream(std::move(bytes), readOnly));
  }

  Steinberg::tresult read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
  Steinberg::tresult write(void* buffer, Steinberg::int32 numBytes,
                           Steinberg::int32* numBytesWritten) override;
  Steinberg::tresult seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
  Steinberg::tresult tell(Steinberg::int64* pos) override;

  const std::vector<char>& bytes() const { return mBytes; }
  Steinberg::int64 position() const { return mPosition; }
  void rewind() { mPosition = 0; }

private:
  MemoryStream(std::vector<char> bytes, bool readOnly) : mBytes(std::move(bytes)), mReadOnly(readOnly) {}
  std::vector<char> mBytes;
  Steinberg::int64 mPosition = 0;
  bool mReadOnly;
};

} // namespace vst3host
