// Plug-in factory interfaces and their class-information records.
#pragma once

#include "vst3/funknown.h"

namespace Steinberg {

// Its two slots follow FUnknown's three. initialize must come before terminate, and both bracket
// the object's working life.
class IPluginBase : public FUnknown {
public:
  // context: the host's context; query it for IHostApplication.
  virtual tresult initialize(FUnknown* context) = 0;
  virtual tresult terminate() = 0;

  static constexpr TUID iid = VST3_IID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};

// The struct holds only char8 arrays and one int32, so there is no padding: 64 + 256 + 128 bytes
// put flags at 448, and the total is 452.
struct PFactoryInfo {
  enum FactoryFlags : int32 {
    kNoFlags = 0,
    kClassesDiscardable = 1 << 0,
    kLicenseCheck = 1 << 1,
    kComponentNonDiscardable = 1 << 3,
    kUnicode = 1 << 4
  };
  // Each size counts the characters of a fixed char8 array, including its terminating NUL.
  static constexpr int32 kNameSize = 64;
  static constexpr int32 kURLSize = 256;
  static constexpr int32 kEmailSize = 128;

  char8 vendor[kNameSize];
  char8 url[kURLSize];
  char8 email[kEmailSize];
  int32 flags;
};
static_assert(sizeof(PFactoryInfo) == 452 && alignof(PFactoryInfo) == 4, "PFactoryInfo layout");
static_assert(offsetof(PFactoryInfo, url) == 64 && offsetof(PFactoryInfo, email) == 320 &&
                  offsetof(PFactoryInfo, flags) == 448,
              "PFactoryInfo offsets");

// cid takes 16 bytes, so cardinality sits at 16, category at 20 and name at 20 + 32 = 52. The
// record ends at 52 + 64 = 116.
struct PClassInfo {
  // The largest int32 value is used to mean an unlimited number of instances.
  enum ClassCardinality : int32 { kManyInstances = 0x7FFFFFFF };
  static constexpr int32 kCategorySize = 32;
  static constexpr int32 kNameSize = 64;

  TUID cid;
  int32 cardinality;
  char8 category[kCategorySize];
  char8 name[kNameSize];
};
static_assert(sizeof(PClassInfo) == 116 && alignof(PClassInfo) == 4, "PClassInfo layout");
static_assert(offsetof(PClassInfo, cardinality) == 16 && offsetof(PClassInfo, category) == 20 &&
                  offsetof(PClassInfo, name) == 52,
              "PClassInfo offsets");

// Flags of PClassInfo2/PClassInfoW::classFlags.
enum ComponentFlags : uint32 { kDistributable = 1 << 0, kSimpleModeSupported = 1 << 1 };

// Its first four fields match PClassInfo byte for byte, so classFlags starts at 116, exactly where
// PClassInfo ends. The remaining texts run to sdkVersion at 376 + 64 = 440.
struct PClassInfo2 {
  static constexpr int32 kCategorySize = 32;
  static constexpr int32 kNameSize = 64;
  static constexpr int32 kVendorSize = 64;
  static constexpr int32 kVersionSize = 64;
  static constexpr int32 kSubCategoriesSize = 128;

  // A default-initialized object keeps indeterminate member values; write PClassInfo2{} to get
  // zeroed fields.
  PClassInfo2() = default;
  // Texts are truncated to their fields; a null text leaves its field empty.
  PClassInfo2(const TUID classId, int32 classCardinality, const char8* classCategory, const char8* className,
              uint32 flags, const char8* classSubCategories, const char8* classVendor,
              const char8* classVersion, const char8* classSdkVersion);

  TUID cid;
  int32 cardinality;
  char8 category[kCategorySize];
  char8 name[kNameSize];
  uint32 classFlags;
  char8 subCategories[kSubCategoriesSize];
  char8 vendor[kVendorSize];
  char8 version[kVersionSize];
  char8 sdkVersion[kVersionSize];
};
static_assert(sizeof(PClassInfo2) == 440 && alignof(PClassInfo2) == 4, "PClassInfo2 layout");
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, subCategories) == 120 &&
                  offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312 &&
                  offsetof(PClassInfo2, sdkVersion) == 376,
              "PClassInfo2 offsets");

// The Unicode class information that hosts prefer (category and
// subCategories stay 8-bit).
struct PClassInfoW {
  static constexpr int32 kCategorySize = 32;
  static constexpr int32 kNameSize = 64;
  static constexpr int32 kVendorSize = 64;
  static constexpr int32 kVersionSize = 64;
  static constexpr int32 kSubCategoriesSize = 128;

  // Because char16 doubles the field sizes, name takes 128 bytes (52 to 180), and vendor, version
  // and sdkVersion each take 128 bytes from 312, ending at 696.
  TUID cid;
  int32 cardinality;
  char8 category[kCategorySize];
  char16 name[kNameSize];
  uint32 classFlags;
  char8 subCategories[kSubCategoriesSize];
  char16 vendor[kVendorSize];
  char16 version[kVersionSize];
  char16 sdkVersion[kVersionSize];
};
static_assert(sizeof(PClassInfoW) == 696 && alignof(PClassInfoW) == 4, "PClassInfoW layout");
static_assert(offsetof(PClassInfoW, name) == 52 && offsetof(PClassInfoW, classFlags) == 180 &&
                  offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
                  offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568,
              "PClassInfoW offsets");

// IPluginFactory2 and IPluginFactory3 each add methods after these. An object that implements
// IPluginFactory3 can therefore answer all three iids with the same pointer.
class IPluginFactory : public FUnknown {
public:
  virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 countClasses() = 0;
  // index runs from 0 to countClasses() - 1. The same index selects the class in getClassInfo2 and
  // getClassInfoUnicode.
  virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
  // Unknown cid or iid: kNoInterface and a null object.
  virtual tresult createInstance(FIDString cid, FIDString queried, void** obj) = 0;

  static constexpr TUID iid = VST3_IID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

class IPluginFactory2 : public IPluginFactory {
public:
  virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;

  static constexpr TUID iid = VST3_IID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

class IPluginFactory3 : public IPluginFactory2 {
public:
  virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
  // context is the host's object, which the factory can query for host interfaces such as
  // IHostApplication.
  virtual tresult setHostContext(FUnknown* context) = 0;

  static constexpr TUID iid = VST3_IID(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
};

} // namespace Steinberg
