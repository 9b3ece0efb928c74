// Base of the VST3 binary interface: basic types, result codes, interface ids
// and FUnknown. Declared for Linux x86-64 (Itanium C++ ABI, no COM layout).
//
// Interfaces are classes of pure virtual methods only: no data, no virtual
// destructor (it would add two vtable slots and shift every later method).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Steinberg {

using int8 = char;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using tresult = int32;
using TBool = uint8;
using TSize = int64;
using char8 = char;
using char16 = char16_t;
using FIDString = const char8*;

// An interface or class id: 16 bytes, on Linux the four declared 32-bit words
// written most significant byte first.
using TUID = char[16];

enum : tresult {
  kNoInterface = -1,
  kResultOk = 0,
  kResultTrue = kResultOk,
  kResultFalse = 1,
  kInvalidArgument = 2,
  kNotImplemented = 3,
  kInternalError = 4,
  kNotInitialized = 5,
  kOutOfMemory = 6
};

} // namespace Steinberg

// The 16 id bytes of the words l1..l4, as a braced initialiser for a TUID.
#define VST3_IID_BYTE(w, shift) static_cast<char>(((w) >> (shift)) & 0xFFu)
#define VST3_IID_WORD(w) VST3_IID_BYTE(w, 24), VST3_IID_BYTE(w, 16), VST3_IID_BYTE(w, 8), VST3_IID_BYTE(w, 0)
#define VST3_IID(l1, l2, l3, l4)                                                                             \
  { VST3_IID_WORD(l1), VST3_IID_WORD(l2), VST3_IID_WORD(l3), VST3_IID_WORD(l4) }

namespace Steinberg {

class FUnknown {
public:
  // On success stores the interface pointer (add-ref'd) and returns kResultOk;
  // otherwise stores nullptr and returns kNoInterface.
  virtual tresult queryInterface(const TUID queried, void** obj) = 0;
  virtual uint32 addRef() = 0;
  virtual uint32 release() = 0;

  static constexpr TUID iid = VST3_IID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

// True when the 16 bytes of a and b are equal.
inline bool iidEqual(const void* a, const void* b) noexcept {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (int i = 0; i < 16; ++i)
    if (x[i] != y[i])
      return false;
  return true;
}

} // namespace Steinberg
