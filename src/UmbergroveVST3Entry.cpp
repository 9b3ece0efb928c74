// The VST3 module's plug-in side: the module hooks and the plug-in factory
// with its one class, whose instances come from iplug::MakePlug.

#include "IPlugVST3Module.h"
#include "Umbergrove.h"
#include "vst3/pluginfactory.h"
#include "vst3/strings.h"
#include "wdlmutex.h"

bool InitModule() { return true; }

bool DeinitModule() { return true; }

namespace {
Steinberg::FUnknown* createInstance(void*) {
  return static_cast<Steinberg::Vst::IAudioProcessor*>(iplug::MakePlug(iplug::InstanceInfo()));
}
} // namespace

VST3_MODULE_EXPORT Steinberg::IPluginFactory* GetPluginFactory() {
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
