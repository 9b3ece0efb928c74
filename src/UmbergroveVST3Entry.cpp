// The VST3 module's entry points: module entry and exit, the plug-in factory
// with its one class, and the creation of plug-in objects.

#include "Umbergrove.h"
#include "vst3/pluginfactory.h"
#include "vst3/strings.h"
#include "wdlmutex.h"

#define UMBERGROVE_EXPORT extern "C" __attribute__((visibility("default")))

namespace iplug {
// Constructions never interleave: one recursive lock for the whole module.
Plugin* MakePlug(const InstanceInfo& info) {
  static WDL_Mutex sMutex;
  WDL_MutexLock lock(&sMutex);
  return new Umbergrove(info);
}
} // namespace iplug

bool InitModule() { return true; }

bool DeinitModule() { return true; }

namespace {
WDL_Mutex gModuleMutex;
int gModuleRefs = 0;

Steinberg::FUnknown* createInstance(void*) {
  return static_cast<Steinberg::Vst::IAudioProcessor*>(iplug::MakePlug(iplug::InstanceInfo()));
}
} // namespace

// Hosts may enter the module more than once; only the first entry and the
// last exit run the module hooks.
UMBERGROVE_EXPORT bool ModuleEntry(void*) {
  WDL_MutexLock lock(&gModuleMutex);
  if (++gModuleRefs == 1 && !InitModule()) {
    gModuleRefs = 0;
    return false;
  }
  return true;
}

UMBERGROVE_EXPORT bool ModuleExit() {
  WDL_MutexLock lock(&gModuleMutex);
  // An exit without an entry is a host's fault: nothing to undo.
  if (gModuleRefs == 0)
    return false;
  if (--gModuleRefs == 0)
    DeinitModule();
  return true;
}

UMBERGROVE_EXPORT Steinberg::IPluginFactory* GetPluginFactory() {
  using namespace Steinberg;
  // Concurrent first calls must not build two factories.
  static WDL_Mutex sFactoryMutex;
  WDL_MutexLock lock(&sFactoryMutex);

  if (gPluginFactory) {
    gPluginFactory->addRef();
    return gPluginFactory;
  }

  static const PFactoryInfo factoryInfo = [] {
    PFactoryInfo info{};
    strncpy8(info.vendor, kPlugMaker, PFactoryInfo::kNameSize);
    strncpy8(info.url, "https://www.brackfern.example", PFactoryInfo::kURLSize);
    strncpy8(info.email, "mailto:support@brackfern.example", PFactoryInfo::kEmailSize);
    info.flags = PFactoryInfo::kUnicode;
    return info;
  }();

  auto* factory = new CPluginFactory(factoryInfo);
  gPluginFactory = factory;

  const FUID classId(0xF2AEE70D, 0x00DE4F4E, kPlugMakerCode, kPlugCode);
  static const PClassInfo2 componentClass = [&classId] {
    TUID cid;
    classId.toTUID(cid);
    return PClassInfo2(cid,
                       PClassInfo::kManyInstances,
                       Vst::kVstAudioEffectClass,
                       kPlugName,
                       kSimpleModeSupported,
                       "Fx",
                       nullptr,
                       kPlugVersionStr,
                       "VST 3.7.2");
  }();
  factory->registerClass(&componentClass, createInstance, nullptr);
  return gPluginFactory;
}
