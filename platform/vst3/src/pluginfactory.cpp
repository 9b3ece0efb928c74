/*
 * Keeps a list of registered classes and answers the host's factory queries from it. registerClass
 * stores each class's 8-bit PClassInfo2 as given and builds a PClassInfoW beside it. In that copy,
 * name, vendor, version and SDK version are converted from UTF-8 to UTF-16, while category and
 * subcategories stay 8-bit. The three getClassInfo variants copy from these entries by index.
 * createInstance looks a class id up, calls that entry's create function with its stored context
 * and hands back only the interface asked for; reference counting is atomic and the last release
 * deletes the factory.
 */
#include "vst3/pluginfactory.h"

#include <cstring>

#include "vst3/strings.h"

namespace Steinberg {

IPluginFactory* gPluginFactory = nullptr;

// The class id is copied as 16 raw bytes; each text field is truncated to its field's capacity
// with a terminator, and a null source gives an empty field.
PClassInfo2::PClassInfo2(const TUID classId, int32 classCardinality, const char8* classCategory,
                         const char8* className, uint32 flags, const char8* classSubCategories,
                         const char8* classVendor, const char8* classVersion, const char8* classSdkVersion)
    : cid{}, cardinality(classCardinality), category{}, name{},
      classFlags(flags), subCategories{}, vendor{}, version{}, sdkVersion{} {
  std::memcpy(cid, classId, sizeof(TUID));
  strncpy8(category, classCategory, kCategorySize);
  strncpy8(name, className, kNameSize);
  strncpy8(subCategories, classSubCategories, kSubCategoriesSize);
  strncpy8(vendor, classVendor, kVendorSize);
  strncpy8(version, classVersion, kVersionSize);
  strncpy8(sdkVersion, classSdkVersion, kVersionSize);
}

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : mFactoryInfo(info) {}

// The global is cleared only while it still points here, so another factory stored there later is
// left in place.
CPluginFactory::~CPluginFactory() {
  if (gPluginFactory == this)
    gPluginFactory = nullptr;
}

// Nothing is registered when info or create is null. A repeated class id is stored again, but
// createInstance always uses the first match.
bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction create, void* context) {
  if (!info || !create)
    return false;
  ClassEntry entry{};
  entry.info = *info;
  std::memcpy(entry.infoW.cid, info->cid, sizeof(TUID));
  entry.infoW.cardinality = info->cardinality;
  strncpy8(entry.infoW.category, info->category, PClassInfoW::kCategorySize);
  utf8ToUtf16(entry.infoW.name, info->name, PClassInfoW::kNameSize);
  entry.infoW.classFlags = info->classFlags;
  strncpy8(entry.infoW.subCategories, info->subCategories, PClassInfoW::kSubCategoriesSize);
  utf8ToUtf16(entry.infoW.vendor, info->vendor, PClassInfoW::kVendorSize);
  utf8ToUtf16(entry.infoW.version, info->version, PClassInfoW::kVersionSize);
  utf8ToUtf16(entry.infoW.sdkVersion, info->sdkVersion, PClassInfoW::kVersionSize);
  entry.create = create;
  entry.context = context;
  mClasses.push_back(entry);
  return true;
}

// All four ids get the same IPluginFactory3 pointer, add-ref'd so the caller owns a reference; a
// null id gets kNoInterface.
tresult CPluginFactory::queryInterface(const TUID queried, void** obj) {
  if (!obj)
    return kInvalidArgument;
  if (queried && (iidEqual(queried, FUnknown::iid) || iidEqual(queried, IPluginFactory::iid) ||
                  iidEqual(queried, IPluginFactory2::iid) || iidEqual(queried, IPluginFactory3::iid))) {
    addRef();
    *obj = static_cast<IPluginFactory3*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 CPluginFactory::addRef() { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32 CPluginFactory::release() {
  // The acquire-release decrement makes other threads' earlier writes visible to the thread that
  // deletes.
  const uint32 left = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0)
    delete this;
  return left;
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
  if (!info)
    return kInvalidArgument;
  *info = mFactoryInfo;
  return kResultOk;
}

int32 CPluginFactory::countClasses() { return static_cast<int32>(mClasses.size()); }

// Only the cid, cardinality, category and name of the older struct are filled, taken from the
// stored 8-bit info.
tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
  if (!info || index < 0 || index >= countClasses())
    return kInvalidArgument;
  const PClassInfo2& src = mClasses[static_cast<size_t>(index)].info;
  std::memcpy(info->cid, src.cid, sizeof(TUID));
  info->cardinality = src.cardinality;
  std::memcpy(info->category, src.category, sizeof info->category);
  std::memcpy(info->name, src.name, sizeof info->name);
  return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
  if (!info || index < 0 || index >= countClasses())
    return kInvalidArgument;
  *info = mClasses[static_cast<size_t>(index)].info;
  return kResultOk;
}

tresult CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  if (!info || index < 0 || index >= countClasses())
    return kInvalidArgument;
  *info = mClasses[static_cast<size_t>(index)].infoW;
  return kResultOk;
}

// *obj is cleared first so every failure leaves it null: an unknown id gives kNoInterface, and
// null from create gives kOutOfMemory.
tresult CPluginFactory::createInstance(FIDString cid, FIDString queried, void** obj) {
  if (!obj)
    return kInvalidArgument;
  *obj = nullptr;
  if (!cid || !queried)
    return kInvalidArgument;
  for (const auto& c : mClasses) {
    if (!iidEqual(c.info.cid, cid))
      continue;
    FUnknown* instance = c.create(c.context);
    if (!instance)
      return kOutOfMemory;
    // The creation reference goes: the host keeps only what it asked for.
    const tresult result = instance->queryInterface(queried, obj);
    // For an object created holding one reference, such as SingleComponentEffect, a granted query
    // takes the count from 1 to 2, and this release leaves 1 for the host. A refused query leaves
    // the count at 1, so this release deletes the object.
    instance->release();
    if (result != kResultOk) {
      *obj = nullptr;
      return kNoInterface;
    }
    return kResultOk;
  }
  return kNoInterface;
}

// The host context is ignored and the call always succeeds.
tresult CPluginFactory::setHostContext(FUnknown*) { return kResultOk; }

} // namespace Steinberg
