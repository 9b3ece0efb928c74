// A 16-byte class or interface id built from four 32-bit words.
#pragma once

#include "vst3/funknown.h"

namespace Steinberg {

class FUID {
public:
  FUID() noexcept;
  // Stored most significant byte first, the Linux layout of a TUID.
  FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) noexcept;
  explicit FUID(const TUID bytes) noexcept;

  uint32 getLong1() const noexcept { return word(0); }
  uint32 getLong2() const noexcept { return word(1); }
  uint32 getLong3() const noexcept { return word(2); }
  uint32 getLong4() const noexcept { return word(3); }

  // False for the all-zero id.
  bool isValid() const noexcept;
  void toTUID(TUID out) const noexcept;
  const char8* data() const noexcept { return mData; }
  // The 32 upper-case hex digits of l1 l2 l3 l4 and a terminating NUL.
  void toString(char8 out[33]) const noexcept;

  bool operator==(const FUID& other) const noexcept;
  bool operator!=(const FUID& other) const noexcept { return !(*this == other); }

private:
  uint32 word(int i) const noexcept;

  TUID mData;
};

} // namespace Steinberg
