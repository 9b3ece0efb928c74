/*
 * Little-endian byte chunks and bus layouts: values are written byte by byte through shifts, so
 * the chunk format is the same on any host byte order, and each Get call returns the position
 * after what it read, or -1.
 */
#include "IPlugStructs.h"

namespace iplug {
void IByteChunk::PutBytes(const void* data, int size) {
  if (size <= 0)
    return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  mBytes.insert(mBytes.end(), bytes, bytes + size);
}

int IByteChunk::GetBytes(void* data, int size, int startPos) const {
  // Written as a difference so that startPos plus size cannot overflow; on failure nothing is
  // copied.
  if (size < 0 || startPos < 0 || startPos > Size() || Size() - startPos < size)
    return -1;
  std::memcpy(data, mBytes.data() + startPos, static_cast<size_t>(size));
  return startPos + size;
}

void IByteChunk::PutDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  PutBytes(bytes, 8);
}

// Goes through GetBytes, so a short chunk returns -1 and leaves *value unchanged.
int IByteChunk::GetDouble(double* value, int startPos) const {
  uint8_t bytes[8];
  const int pos = GetBytes(bytes, 8, startPos);
  if (pos < 0)
    return -1;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i)
    bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  std::memcpy(value, &bits, sizeof bits);
  return pos;
}

void IByteChunk::PutInt32(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  PutBytes(bytes, 4);
}

int IByteChunk::GetInt32(int32_t* value, int startPos) const {
  uint8_t bytes[4];
  const int pos = GetBytes(bytes, 4, startPos);
  if (pos < 0)
    return -1;
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i)
    bits |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  *value = static_cast<int32_t>(bits);
  return pos;
}

// Returns 0 for a bus index outside the configuration.
int IOConfig::NChansOnBusSAFE(ERoute direction, int busIdx) const {
  if (busIdx < 0 || busIdx >= NBuses(direction))
    return 0;
  return mBusInfo[direction][static_cast<size_t>(busIdx)].mNChans;
}

// Sum of channels over all buses of one direction: buses of 2 and 1 give 3.
int IOConfig::GetTotalNChannels(ERoute direction) const {
  int total = 0;
  for (const IBusInfo& bus : mBusInfo[direction])
    total += bus.mNChans;
  return total;
}
} // namespace iplug
