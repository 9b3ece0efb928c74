#pragma once
// A loaded VST3 bundle: dlopen, ModuleEntry, the factory and its class list.
// Unloading releases the factory, calls ModuleExit and dlclose, in that order;
// every PluginInstance keeps its Module alive.

#include <memory>
#include <string>
#include <vector>

#include "ComPtr.h"
#include "vst3/vst3.h"

namespace vst3host {

struct FactoryInfo {
  std::string vendor, url, email;
  Steinberg::int32 flags = 0;
};

struct ClassInfo {
  Steinberg::TUID cid{};
  Steinberg::int32 cardinality = 0;
  std::string category;
  std::string name;
  Steinberg::uint32 classFlags = 0;
  std::string subCategories;
  std::string vendor; // the factory's vendor when the class names none
  std::string version;
  std::string sdkVersion;
};

class Module {
public:
  // `path` is a NAME.vst3 folder (its Contents/<arch>-linux/NAME.so is loaded) or a
  // shared library. `hostContext` is handed to IPluginFactory3::setHostContext.
  // Returns null and sets `error` on failure.
  static std::shared_ptr<Module> load(const std::string& path, std::string& error,
                                      Steinberg::FUnknown* hostContext = nullptr);

  // The shared library inside a bundle folder, e.g. X.vst3/Contents/x86_64-linux/X.so.
  static std::string libraryPathOf(const std::string& bundlePath);

  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const std::string& libraryPath() const { return mLibraryPath; }
  const FactoryInfo& factoryInfo() const { return mFactoryInfo; }
  const std::vector<ClassInfo>& classes() const { return mClasses; }
  // The first class of category "Audio Module Class", or null.
  const ClassInfo* firstAudioEffect() const;
  Steinberg::IPluginFactory* factory() const { return mFactory.get(); }

private:
  Module() = default;

  void* mHandle = nullptr;
  bool mEntered = false;
  std::string mLibraryPath;
  ComPtr<Steinberg::IPluginFactory> mFactory;
  FactoryInfo mFactoryInfo;
  std::vector<ClassInfo> mClasses;
};

} // namespace vst3host
