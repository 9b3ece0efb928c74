/*
 * Gives the module a binary contract with the host: integer aliases with the same widths on each
 * platform, a 16-byte ID type with equality, result codes whose sign marks failure, and
 * reference-counted interfaces. A host passes an IACFUnknown, and the module asks it through
 * QueryInterface, with one of the IIDs here, for a more specific interface such as the component
 * factory. The factory then makes components by class ID and returns them as interface pointers
 * that carry their own reference.
 */
#pragma once
// The component framework under AAX: base types, result codes and the
// COM-style interfaces that cross between a host and a plug-in module.
// Interfaces are abstract classes without virtual destructors; their vtable
// order is the contract, so methods are never reordered.

#include <cstdint>

#if defined(_WIN32)
// On Windows every interface method uses __stdcall so calls through the vtable match the host's
// convention; elsewhere ACFCALL adds nothing.
#define ACFCALL __stdcall
// long is 32 bits on Windows, so acfSInt32 and acfUInt32 are 32 bits on both branches.
typedef long acfSInt32;
typedef unsigned long acfUInt32;
// wchar_t is 16 bits on Windows, and char16_t is used elsewhere, so acfWChar is a 16-bit unit on
// both.
typedef wchar_t acfWChar;
#else
#define ACFCALL
typedef int32_t acfSInt32;
typedef uint32_t acfUInt32;
typedef char16_t acfWChar;
#endif
typedef int16_t acfSInt16;
typedef uint16_t acfUInt16;
typedef uint8_t acfUInt8;
typedef int64_t acfSInt64;
typedef uint64_t acfUInt64;
typedef acfSInt32 ACFRESULT;

// The fixed underlying type keeps acfBool the size of a 32-bit integer when it is passed across
// the interface.
enum acfBool : acfSInt32 { kACFFalse = 0, kACFTrue = 1 };

// GUID layout.
struct acfUID {
  acfUInt32 Data1;
  acfUInt16 Data2;
  acfUInt16 Data3;
  acfUInt8 Data4[8];
};
typedef acfUID acfIID;
typedef acfUID acfCLSID;
// 4 + 2 + 2 + 8 bytes with no padding gives 16; the assert stops a layout change that would break
// IDs shared with the host.
static_assert(sizeof(acfUID) == 16, "acfUID is a GUID");

// Compares field by field and then Data4 byte by byte, so padding never takes part in the
// comparison.
inline bool operator==(const acfUID& a, const acfUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
    return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i])
      return false;
  return true;
}
inline bool operator!=(const acfUID& a, const acfUID& b) { return !(a == b); }

// Success means a value of zero or more, so ACF_FALSE (1) counts as success; only codes with the
// sign bit set are failures.
#define ACF_SUCCEEDED(r) ((ACFRESULT)(r) >= 0)
#define ACF_FAILED(r) ((ACFRESULT)(r) < 0)
// The severity goes to bit 31, the facility to bits 16 and up, and the code to the low bits; for
// example severity 1, facility 0 and code 3 give 0x80000003, the value of ACF_E_INVALIDARG.
#define MAKE_ACFRESULT(sev, fac, code)                                                                       \
  ((ACFRESULT)(((acfUInt32)(sev) << 31) | ((acfUInt32)(fac) << 16) | ((acfUInt32)(code))))

constexpr ACFRESULT ACF_OK = 0;
constexpr ACFRESULT ACF_FALSE = 1;
constexpr ACFRESULT ACF_E_UNEXPECTED = (ACFRESULT)0x8000FFFFu;
constexpr ACFRESULT ACF_E_NOTIMPL = (ACFRESULT)0x80000001u;
constexpr ACFRESULT ACF_E_OUTOFMEMORY = (ACFRESULT)0x80000002u;
constexpr ACFRESULT ACF_E_INVALIDARG = (ACFRESULT)0x80000003u;
constexpr ACFRESULT ACF_E_NOINTERFACE = (ACFRESULT)0x80000004u;
constexpr ACFRESULT ACF_E_POINTER = (ACFRESULT)0x80000005u;
constexpr ACFRESULT ACF_E_HANDLE = (ACFRESULT)0x80000006u;
constexpr ACFRESULT ACF_E_ABORT = (ACFRESULT)0x80000007u;
constexpr ACFRESULT ACF_E_FAIL = (ACFRESULT)0x80000008u;
constexpr ACFRESULT ACF_E_ACCESSDENIED = (ACFRESULT)0x80000009u;
// The top nibble A still sets bit 31, so ACF_FAILED is true for these two codes as well.
constexpr ACFRESULT ACF_E_ATTRIBUTEUNDEFINED = (ACFRESULT)0xA000000Au;
constexpr ACFRESULT ACF_E_WRONGTYPE = (ACFRESULT)0xA000000Bu;
constexpr ACFRESULT ACF_E_OUT_OF_RANGE = (ACFRESULT)0x8000000Cu;
constexpr ACFRESULT ACF_E_UNKNOWNDEFINITION = (ACFRESULT)0x8000000Du;
constexpr ACFRESULT ACF_E_CLASSNOTREG = (ACFRESULT)0x80040154u;
constexpr ACFRESULT ACF_CLASS_E_NOAGGREGATION = (ACFRESULT)0x80040110u;
constexpr ACFRESULT ACF_CLASS_E_CLASSNOTAVAILABLE = (ACFRESULT)0x80040111u;

// {00000000-0000-0000-C000-000000000046}
constexpr acfIID IID_IACFUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// Each IID selects one interface below in QueryInterface and factory calls, and it has to match
// the host's value exactly.
constexpr acfIID IID_IACFClassFactory = {
    0x80996EEE, 0x7FCF, 0x11D6, {0xAC, 0xA8, 0x00, 0x30, 0x65, 0x42, 0xA0, 0x24}};
constexpr acfIID IID_IACFDefinition = {
    0xE51741F1, 0x7FCF, 0x11D6, {0xAA, 0xC3, 0x00, 0x30, 0x65, 0x42, 0xA0, 0x24}};
constexpr acfIID IID_IACFPluginDefinition = {
    0x00EEF015, 0x7FD0, 0x11D6, {0x84, 0x85, 0x00, 0x30, 0x65, 0x42, 0xA0, 0x24}};
constexpr acfIID IID_IACFComponentDefinition = {
    0x1718A226, 0x7FD0, 0x11D6, {0xBD, 0x1D, 0x00, 0x30, 0x65, 0x42, 0xA0, 0x24}};
constexpr acfIID IID_IACFComponentFactory = {
    0x382B6A96, 0x7FD0, 0x11D6, {0xBC, 0xFE, 0x00, 0x30, 0x65, 0x42, 0xA0, 0x24}};

// The root of every interface here; the code in this module gives up each pointer it obtains by
// calling Release once, for example through AAX_HostRef.
class IACFUnknown {
public:
  virtual ACFRESULT ACFCALL QueryInterface(const acfIID& iid, void** ppOut) = 0;
  virtual acfUInt32 ACFCALL AddRef() = 0;
  virtual acfUInt32 ACFCALL Release() = 0;
};

class IACFClassFactory : public IACFUnknown {
public:
  virtual ACFRESULT ACFCALL CreateInstance(IACFUnknown* pUnkHost, IACFUnknown* pUnkOuter, const acfIID& iid,
                                           void** ppOut) = 0;
};

// An attribute bag.
class IACFDefinition : public IACFUnknown {
public:
  // Attributes are keyed by ID and tagged with a type ID; GetAttributeInfo reports the type and
  // size, so a caller can size the buffer it gives to CopyAttribute.
  virtual ACFRESULT ACFCALL DefineAttribute(const acfUID& attributeID, const acfUID& typeID,
                                            const void* pSrcData, acfUInt32 srcDataSize) = 0;
  virtual ACFRESULT ACFCALL GetAttributeInfo(const acfUID& attributeID, acfUID* typeID,
                                             acfUInt32* pDataSize) = 0;
  virtual ACFRESULT ACFCALL CopyAttribute(const acfUID& attributeID, const acfUID& typeID, void* pDestData,
                                          acfUInt32 destDataSize) = 0;
};

class IACFPluginDefinition : public IACFDefinition {
public:
  virtual ACFRESULT ACFCALL InitializePlugin(const acfUID& uid, acfUInt32 majorVersion,
                                             acfUInt32 minorVersion, const acfWChar* name,
                                             const acfUID& vendorID, const acfWChar* vendorName,
                                             acfUInt32 componentCount, acfBool cacheDefinition) = 0;
};

class IACFComponentDefinition : public IACFDefinition {
public:
  virtual ACFRESULT ACFCALL InitializeComponent(const acfUID& compID, const acfUID& typeID,
                                                acfUInt32 majorVersion, acfUInt32 minorVersion,
                                                const acfCLSID& classID, const acfWChar* name) = 0;
};

// The host's factory for the objects a description is built from.
class IACFComponentFactory : public IACFUnknown {
public:
  // AAX_CreateHostComponent calls CreateComponent with a null outer object and the interface ID it
  // wants; QueryFactory obtains this factory from the host's unknown.
  virtual ACFRESULT ACFCALL CreateComponent(const acfUID& compID, IACFUnknown* pUnkOuter, const acfIID& iid,
                                            void** ppOut) = 0;
  virtual ACFRESULT ACFCALL CreateInstance(const acfCLSID& clsid, IACFUnknown* pUnkOuter, const acfIID& iid,
                                           void** ppOut) = 0;
  virtual ACFRESULT ACFCALL GetClassFactory(const acfCLSID& clsid, const acfIID& iid, void** ppOut) = 0;
  virtual ACFRESULT ACFCALL FindDefinition(const acfUID& uid, const acfIID& iid, void** ppOut) = 0;
  virtual ACFRESULT ACFCALL EnumDefinitions(const acfIID& iid, void** ppOut) = 0;
};
