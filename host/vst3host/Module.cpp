/*
 * Loads a VST3 plug-in from a bundle folder or a shared library path. A folder is first resolved
 * to its Linux library; the library is opened with dlopen, checked for the three required exports,
 * and has ModuleEntry called before the factory is requested. A version-3 factory then receives
 * the host context. The factory info and every class's info are copied into plain strings, using
 * the richest info version the factory answers. Any failure returns null with a message, and the
 * shared_ptr destroys the partly built Module, whose destructor undoes only the steps that
 * succeeded.
 */
#include "Module.h"

#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include "Strings.h"

using namespace Steinberg;

namespace vst3host {

namespace {

using ModuleEntryFn = bool (*)(void*);
using ModuleExitFn = bool (*)();
using GetFactoryFn = IPluginFactory* (*)();

// Copies a fixed-size char field that may lack a terminator. It stops at the first NUL or after N
// bytes, so a field filled to capacity is never read past its array.
template <size_t N> std::string fixedText(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

bool isFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string Module::libraryPathOf(const std::string& bundlePath) {
  // Trailing slashes are stripped, keeping a lone "/", so "X.vst3/" and "X.vst3" give the same
  // name; e.g. "/p/X.vst3/" on an aarch64 machine yields "/p/X.vst3/Contents/aarch64-linux/X.so".
  std::string bundle = bundlePath;
  while (bundle.size() > 1 && bundle.back() == '/')
    bundle.pop_back();
  const auto slash = bundle.find_last_of('/');
  std::string name = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
  const std::string suffix = ".vst3";
  // The suffix is dropped only when something precedes it, so a folder named just ".vst3" keeps
  // its whole name.
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.resize(name.size() - suffix.size());
  struct utsname machine {};
  // The architecture folder follows the running kernel's machine name; "x86_64" is used only when
  // uname fails.
  const std::string arch = ::uname(&machine) == 0 ? machine.machine : "x86_64";
  return bundle + "/Contents/" + arch + "-linux/" + name + ".so";
}

std::shared_ptr<Module> Module::load(const std::string& path, std::string& error, FUnknown* hostContext) {
  struct stat st {};
  // This only checks that the given path exists; the resolved library is checked separately below.
  if (::stat(path.c_str(), &st) != 0) {
    error = "plug-in bundle '" + path + "' not found";
    return nullptr;
  }
  std::shared_ptr<Module> module(new Module);
  module->mLibraryPath = isFolder(path) ? libraryPathOf(path) : path;
  if (::stat(module->mLibraryPath.c_str(), &st) != 0) {
    error = "plug-in bundle '" + path + "' has no library " + module->mLibraryPath;
    return nullptr;
  }

  // RTLD_LOCAL keeps this library's symbols out of the global namespace, so plug-ins exporting the
  // same names do not bind to each other's code.
  module->mHandle = ::dlopen(module->mLibraryPath.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!module->mHandle) {
    const char* why = ::dlerror();
    error = "cannot load '" + module->mLibraryPath + "': " + (why ? why : "unknown error");
    return nullptr;
  }
  auto entry = reinterpret_cast<ModuleEntryFn>(::dlsym(module->mHandle, "ModuleEntry"));
  auto exit = reinterpret_cast<ModuleExitFn>(::dlsym(module->mHandle, "ModuleExit"));
  auto getFactory = reinterpret_cast<GetFactoryFn>(::dlsym(module->mHandle, "GetPluginFactory"));
  // All three exports are resolved before any of them runs, so a library lacking ModuleExit is
  // rejected before it is entered. The message names the first missing export in the order entry,
  // exit, factory.
  if (!entry || !exit || !getFactory) {
    error = "'" + module->mLibraryPath + "' is not a VST3 module (it lacks " +
            (!entry  ? "ModuleEntry"
             : !exit ? "ModuleExit"
                     : "GetPluginFactory") +
            ")";
    return nullptr;
  }
  if (!entry(module->mHandle)) {
    error = "'" + module->mLibraryPath + "': ModuleEntry failed";
    return nullptr;
  }
  // Set only after success, so the destructor calls ModuleExit only for a module whose ModuleEntry
  // returned true.
  module->mEntered = true;

  module->mFactory = ComPtr<IPluginFactory>::adopt(getFactory());
  if (!module->mFactory) {
    error = "'" + module->mLibraryPath + "': GetPluginFactory returned no factory";
    return nullptr;
  }
  auto factory2 = queryInterface<IPluginFactory2>(module->mFactory.get());
  auto factory3 = queryInterface<IPluginFactory3>(module->mFactory.get());
  // Without a context, or for an older factory, no host context is set at all.
  if (factory3 && hostContext)
    factory3->setHostContext(hostContext);

  PFactoryInfo factoryInfo{};
  // If the factory gives no info, mFactoryInfo keeps its empty defaults.
  if (module->mFactory->getFactoryInfo(&factoryInfo) == kResultOk) {
    module->mFactoryInfo.vendor = fixedText(factoryInfo.vendor);
    module->mFactoryInfo.url = fixedText(factoryInfo.url);
    module->mFactoryInfo.email = fixedText(factoryInfo.email);
    module->mFactoryInfo.flags = factoryInfo.flags;
  }

  // Hosts prefer the Unicode info, then version 2, then the plain one.
  const int32 count = module->mFactory->countClasses();
  for (int32 i = 0; i < count; ++i) {
    ClassInfo info;
    PClassInfoW infoW{};
    PClassInfo2 info2{};
    PClassInfo info1{};
    if (factory3 && factory3->getClassInfoUnicode(i, &infoW) == kResultOk) {
      std::memcpy(info.cid, infoW.cid, sizeof(TUID));
      info.cardinality = infoW.cardinality;
      // Category and subcategories are char fields even in the Unicode info, so they use fixedText
      // while the wide fields are converted with their array sizes.
      info.category = fixedText(infoW.category);
      info.name = toUtf8(infoW.name, PClassInfoW::kNameSize);
      info.classFlags = infoW.classFlags;
      info.subCategories = fixedText(infoW.subCategories);
      info.vendor = toUtf8(infoW.vendor, PClassInfoW::kVendorSize);
      info.version = toUtf8(infoW.version, PClassInfoW::kVersionSize);
      info.sdkVersion = toUtf8(infoW.sdkVersion, PClassInfoW::kVersionSize);
    } else if (factory2 && factory2->getClassInfo2(i, &info2) == kResultOk) {
      std::memcpy(info.cid, info2.cid, sizeof(TUID));
      info.cardinality = info2.cardinality;
      info.category = fixedText(info2.category);
      info.name = fixedText(info2.name);
      info.classFlags = info2.classFlags;
      info.subCategories = fixedText(info2.subCategories);
      info.vendor = fixedText(info2.vendor);
      info.version = fixedText(info2.version);
      info.sdkVersion = fixedText(info2.sdkVersion);
    } else if (module->mFactory->getClassInfo(i, &info1) == kResultOk) {
      std::memcpy(info.cid, info1.cid, sizeof(TUID));
      info.cardinality = info1.cardinality;
      info.category = fixedText(info1.category);
      info.name = fixedText(info1.name);
    } else {
      // Classes no info version answers are skipped, so an index into classes() need not match the
      // factory's class index.
      continue;
    }
    if (info.vendor.empty())
      info.vendor = module->mFactoryInfo.vendor;
    module->mClasses.push_back(std::move(info));
  }
  return module;
}

// The category must match exactly; the first match in factory order wins.
const ClassInfo* Module::firstAudioEffect() const {
  for (const auto& info : mClasses)
    if (info.category == "Audio Module Class")
      return &info;
  return nullptr;
}

Module::~Module() {
  // The factory is released first because its code lives in the library that ModuleExit and
  // dlclose tear down.
  mFactory.reset();
  if (mHandle) {
    if (mEntered)
      if (auto exit = reinterpret_cast<ModuleExitFn>(::dlsym(mHandle, "ModuleExit")))
        exit();
    ::dlclose(mHandle);
  }
}

} // namespace vst3host
