/*
 * Holds a 16-byte class id as raw bytes. The four-word constructor stores each word most
 * significant byte first, and word() reads it back the same way, so FUID(a, b, c, d).word(0) is a.
 * toString prints the bytes as 32 uppercase hex digits followed by a terminator.
 */
#include "vst3/fuid.h"

namespace Steinberg {

FUID::FUID() noexcept : mData{} {}

FUID::FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) noexcept : mData{} {
  const uint32 words[4] = {l1, l2, l3, l4};
  for (int w = 0; w < 4; ++w)
    for (int b = 0; b < 4; ++b)
      mData[w * 4 + b] = static_cast<char8>((words[w] >> (24 - 8 * b)) & 0xFFu);
}

FUID::FUID(const TUID bytes) noexcept : mData{} {
  for (int i = 0; i < 16; ++i)
    mData[i] = bytes[i];
}

uint32 FUID::word(int i) const noexcept {
  uint32 v = 0;
  for (int b = 0; b < 4; ++b)
    v = (v << 8) | static_cast<unsigned char>(mData[i * 4 + b]);
  return v;
}

bool FUID::isValid() const noexcept {
  for (char8 c : mData)
    if (c != 0)
      return true;
  return false;
}

void FUID::toTUID(TUID out) const noexcept {
  for (int i = 0; i < 16; ++i)
    out[i] = mData[i];
}

void FUID::toString(char8 out[33]) const noexcept {
  static const char digits[] = "0123456789ABCDEF";
  for (int i = 0; i < 16; ++i) {
    const auto v = static_cast<unsigned char>(mData[i]);
    out[2 * i] = digits[v >> 4];
    out[2 * i + 1] = digits[v & 0xF];
  }
  out[32] = 0;
}

bool FUID::operator==(const FUID& other) const noexcept { return iidEqual(mData, other.mData); }

} // namespace Steinberg
