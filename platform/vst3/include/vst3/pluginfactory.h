// The module's plug-in factory: a list of registered classes, each with a
// creation callback.
#pragma once

#include <atomic>
#include <vector>

#include "vst3/factory.h"
#include "vst3/fuid.h"

namespace Steinberg {

class CPluginFactory : public IPluginFactory3 {
public:
  // Returns the new object with one reference, which the factory releases
  // after asking it for the host's interface.
  using CreateFunction = FUnknown* (*)(void* context);

  // Starts with a reference count of 1.
  explicit CPluginFactory(const PFactoryInfo& info);
  virtual ~CPluginFactory();

  CPluginFactory(const CPluginFactory&) = delete;
  CPluginFactory& operator=(const CPluginFactory&) = delete;

  bool registerClass(const PClassInfo2* info, CreateFunction create, void* context = nullptr);

  tresult queryInterface(const TUID queried, void** obj) override;
  uint32 addRef() override;
  uint32 release() override;

  tresult getFactoryInfo(PFactoryInfo* info) override;
  int32 countClasses() override;
  tresult getClassInfo(int32 index, PClassInfo* info) override;
  tresult createInstance(FIDString cid, FIDString queried, void** obj) override;
  tresult getClassInfo2(int32 index, PClassInfo2* info) override;
  tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override;
  tresult setHostContext(FUnknown* context) override;

private:
  struct ClassEntry {
    PClassInfo2 info;
    PClassInfoW infoW;
    CreateFunction create;
    void* context;
  };

  std::atomic<uint32> mRefCount{1};
  PFactoryInfo mFactoryInfo;
  std::vector<ClassEntry> mClasses;
};

// The module's factory; null while none exists. The factory's destructor
// clears it.
extern IPluginFactory* gPluginFactory;

} // namespace Steinberg
