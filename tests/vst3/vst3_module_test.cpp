// The module as a host meets it: dlopen, the three entry points, the factory,
// its class information and the reference counting of factory and objects.

#include <dlfcn.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "vst3/vst3.h"
#include "vst3host/Strings.h"

using namespace Steinberg;

namespace {

// The module's shared object inside the bundle directory that the build passes in as
// UMBERGROVE_VST3_BUNDLE, under the x86_64-linux folder of the VST3 bundle layout, so these tests
// load it only on that platform.
const std::string kLibrary = std::string(UMBERGROVE_VST3_BUNDLE) + "/Contents/x86_64-linux/Umbergrove.so";

// The class id the factory must report for its one class and must accept in createInstance; the
// tests compare all 16 bytes with memcmp.
const unsigned char kClassId[16] = {
    0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E, 'B', 'k', 'f', 'n', 'U', 'm', 'b', 'g'};

// Owns one dlopen handle and the three exported entry points, looked up once; a failed dlopen
// leaves all four members null, so callers check loaded() before calling through any pointer.
struct Library {
  using EntryFn = bool (*)(void*);
  using ExitFn = bool (*)();
  using FactoryFn = IPluginFactory* (*)();

  Library() {
    // RTLD_LOCAL keeps the module's symbols out of the global namespace, as a host loading several
    // plug-ins would, and RTLD_LAZY binds functions at first call.
    handle = dlopen(kLibrary.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
      return;
    // Each lookup may return null on its own; loaded() demands all three.
    entry = reinterpret_cast<EntryFn>(dlsym(handle, "ModuleEntry"));
    exit = reinterpret_cast<ExitFn>(dlsym(handle, "ModuleExit"));
    getFactory = reinterpret_cast<FactoryFn>(dlsym(handle, "GetPluginFactory"));
  }
  // Runs when the fixture is destroyed, after TearDown has called ModuleExit, so the module is
  // unloaded only once it has been exited.
  ~Library() {
    if (handle)
      dlclose(handle);
  }
  // False after a failed dlopen or any missing symbol; SetUp then fails before calling entry.
  bool loaded() const { return handle && entry && exit && getFactory; }

  void* handle = nullptr;
  EntryFn entry = nullptr;
  ExitFn exit = nullptr;
  FactoryFn getFactory = nullptr;
};

// The count an object holds, read by adding and dropping one reference.
uint32 refCount(FUnknown* object) {
  // addRef returns the new count, so one less is the count before the call, and the paired release
  // puts it back; a factory fresh from getFactory gives addRef 2 and so 1. The result is exact
  // only because the tests also assert that addRef and release return exact counts.
  const uint32 count = object->addRef() - 1;
  object->release();
  return count;
}

// SetUp enters the module once and TearDown exits once, so every test starts and ends with entry
// and exit balanced; dlerror() puts the loader's reason in the failure message.
class Vst3Module : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(lib.loaded()) << dlerror();
    ASSERT_TRUE(lib.entry(lib.handle));
  }
  void TearDown() override {
    // Skipped when loading failed, since exit would then be a null pointer.
    if (lib.loaded()) {
      EXPECT_TRUE(lib.exit());
    }
  }
  Library lib;
};

TEST_F(Vst3Module, FactoryIsSharedWhileReferencedAndMadeAnewAfterwards) {
  // The first getFactory hands out the only reference: count 1.
  IPluginFactory* first = lib.getFactory();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(refCount(first), 1u);
  EXPECT_EQ(first->countClasses(), 1);

  IPluginFactory* second = lib.getFactory();
  // While referenced, a second call returns the same object and adds a reference rather than
  // building a second factory.
  EXPECT_EQ(second, first);
  EXPECT_EQ(refCount(first), 2u);
  EXPECT_EQ(second->release(), 1u);
  EXPECT_EQ(first->release(), 0u);

  // After the last release returned 0, getFactory must still give a working factory with a fresh
  // count of 1, not the one just destroyed.
  IPluginFactory* renewed = lib.getFactory();
  ASSERT_NE(renewed, nullptr);
  EXPECT_EQ(refCount(renewed), 1u);
  ASSERT_EQ(renewed->countClasses(), 1);
  PClassInfo info{};
  ASSERT_EQ(renewed->getClassInfo(0, &info), kResultOk);
  EXPECT_EQ(std::memcmp(info.cid, kClassId, 16), 0);
  EXPECT_EQ(renewed->release(), 0u);
}

// After SetUp's entry one more entry makes two, so two exits succeed; the third finds the count at
// zero and is refused.
TEST_F(Vst3Module, EntryAndExitNest) {
  // SetUp entered once; a host may enter again and must exit as often.
  EXPECT_TRUE(lib.entry(lib.handle));
  EXPECT_TRUE(lib.exit());
  EXPECT_TRUE(lib.exit());
  // An exit without a matching entry is refused.
  EXPECT_FALSE(lib.exit());
  // Re-enters so TearDown's exit still balances and returns true.
  ASSERT_TRUE(lib.entry(lib.handle));
}

TEST_F(Vst3Module, FactoryAndClassInformation) {
  IPluginFactory* factory = lib.getFactory();
  ASSERT_NE(factory, nullptr);

  PFactoryInfo fi{};
  ASSERT_EQ(factory->getFactoryInfo(&fi), kResultOk);
  EXPECT_STREQ(fi.vendor, "Brackfern");
  // Only checked to be non-empty and, for the e-mail, to contain an at sign.
  EXPECT_GT(std::strlen(fi.url), 0u);
  EXPECT_NE(std::strchr(fi.email, '@'), nullptr);
  // Exactly kUnicode, with no other PFactoryInfo flag set.
  EXPECT_EQ(fi.flags, PFactoryInfo::kUnicode);

  PClassInfo info{};
  ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
  EXPECT_EQ(std::memcmp(info.cid, kClassId, 16), 0);
  EXPECT_EQ(info.cardinality, PClassInfo::kManyInstances);
  EXPECT_STREQ(info.category, "Audio Module Class");
  EXPECT_STREQ(info.name, "Umbergrove");
  // There is one class only, so index 1 is refused.
  EXPECT_NE(factory->getClassInfo(1, &info), kResultOk);

  void* obj = nullptr;
  // queryInterface adds its own reference, released separately below, so the final factory release
  // must still reach 0.
  ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, &obj), kResultOk);
  auto* factory3 = static_cast<IPluginFactory3*>(obj);

  PClassInfo2 info2{};
  ASSERT_EQ(factory3->getClassInfo2(0, &info2), kResultOk);
  EXPECT_EQ(std::memcmp(info2.cid, kClassId, 16), 0);
  // PClassInfo2 holds the cardinality as a plain int32; 0x7FFFFFFF is the value of kManyInstances.
  EXPECT_EQ(info2.cardinality, 0x7FFFFFFF);
  EXPECT_STREQ(info2.category, "Audio Module Class");
  EXPECT_STREQ(info2.name, "Umbergrove");
  EXPECT_EQ(info2.classFlags, 2u);
  EXPECT_STREQ(info2.subCategories, "Fx");
  EXPECT_STREQ(info2.vendor, "");
  EXPECT_STREQ(info2.version, "1.0.4");
  EXPECT_STREQ(info2.sdkVersion, "VST 3.7.2");

  PClassInfoW infoW{};
  ASSERT_EQ(factory3->getClassInfoUnicode(0, &infoW), kResultOk);
  EXPECT_EQ(std::memcmp(infoW.cid, kClassId, 16), 0);
  EXPECT_EQ(infoW.cardinality, 0x7FFFFFFF);
  EXPECT_STREQ(infoW.category, "Audio Module Class");
  // The wide fields are fixed char16 arrays; 64 bounds the conversion to their length.
  EXPECT_EQ(vst3host::toUtf8(infoW.name, 64), "Umbergrove");
  EXPECT_EQ(infoW.classFlags, 2u);
  EXPECT_STREQ(infoW.subCategories, "Fx");
  EXPECT_EQ(vst3host::toUtf8(infoW.vendor, 64), "");
  EXPECT_EQ(vst3host::toUtf8(infoW.version, 64), "1.0.4");
  EXPECT_EQ(vst3host::toUtf8(infoW.sdkVersion, 64), "VST 3.7.2");
  EXPECT_EQ(factory3->setHostContext(nullptr), kResultOk);
  factory3->release();

  EXPECT_EQ(factory->release(), 0u);
}

TEST_F(Vst3Module, CreationAnswersOnlyTheClassAndKnownInterfaces) {
  IPluginFactory* factory = lib.getFactory();
  ASSERT_NE(factory, nullptr);
  const char* cid = reinterpret_cast<const char*>(kClassId);

  unsigned char otherId[16];
  std::memcpy(otherId, kClassId, 16);
  // An id that differs from the real one in one bit of its last byte, so the factory must compare
  // all 16 bytes.
  otherId[15] ^= 1;
  // An interface id the plug-in does not implement.
  const TUID unknownInterface = VST3_IID(0x12345678, 0x9ABCDEF0, 0x0FEDCBA9, 0x87654321);

  struct Case {
    const char* what;
    const char* cid;
    const char* iid;
    tresult result;
  } cases[] = {
      {"component", cid, Vst::IComponent::iid, kResultOk},
      {"processor", cid, Vst::IAudioProcessor::iid, kResultOk},
      {"controller", cid, Vst::IEditController::iid, kResultOk},
      {"other class id", reinterpret_cast<const char*>(otherId), Vst::IComponent::iid, kNoInterface},
      {"unknown interface", cid, unknownInterface, kNoInterface},
      {"connection point", cid, Vst::IConnectionPoint::iid, kNoInterface},
  };
  for (const Case& c : cases) {
    // A non-null value the factory must overwrite with nullptr on refusal, which the else branch
    // checks.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->createInstance(c.cid, c.iid, &obj), c.result) << c.what;
    if (c.result == kResultOk) {
      ASSERT_NE(obj, nullptr) << c.what;
      auto* object = static_cast<FUnknown*>(obj);
      // The host holds the only reference: its release destroys the object.
      EXPECT_EQ(refCount(object), 1u) << c.what;
      EXPECT_EQ(object->release(), 0u) << c.what;
    } else {
      EXPECT_EQ(obj, nullptr) << c.what;
    }
  }
  EXPECT_EQ(factory->release(), 0u);
}

TEST_F(Vst3Module, ObjectLivesUntilItsLastInterfaceIsReleased) {
  IPluginFactory* factory = lib.getFactory();
  ASSERT_NE(factory, nullptr);
  for (int round = 0; round < 3; ++round) {
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(reinterpret_cast<const char*>(kClassId), Vst::IComponent::iid, &obj),
              kResultOk);
    auto* component = static_cast<Vst::IComponent*>(obj);
    // initialize accepts a null host context.
    ASSERT_EQ(component->initialize(nullptr), kResultOk);

    void* p = nullptr;
    ASSERT_EQ(component->queryInterface(Vst::IAudioProcessor::iid, &p), kResultOk);
    auto* processor = static_cast<Vst::IAudioProcessor*>(p);
    ASSERT_EQ(component->queryInterface(Vst::IEditController::iid, &p), kResultOk);
    auto* controller = static_cast<Vst::IEditController*>(p);
    // The component and the two interfaces queried from it share one count: three references on
    // one object.
    EXPECT_EQ(refCount(component), 3u);

    EXPECT_EQ(component->terminate(), kResultOk);
    // terminate does not free the object; releasing the component leaves the two other references.
    EXPECT_EQ(component->release(), 2u);
    // Still alive through the other interfaces.
    EXPECT_EQ(controller->getParameterCount(), 13);
    EXPECT_EQ(processor->release(), 1u);
    // The last release returns 0 and destroys the object; the next round creates a new one from
    // the same factory.
    EXPECT_EQ(controller->release(), 0u);
  }
  EXPECT_EQ(factory->release(), 0u);
}

} // namespace
