#pragma once
// Plain records the framework passes around: the configuration, the instance
// info, the byte chunk of a stored state and the channel I/O descriptions.

#include <cstdint>
#include <cstring>
#include <vector>

#include "IPlugConstants.h"

namespace iplug {
// The plug-in's fixed configuration, handed to the framework base's constructor.
// Text fields point to strings that outlive the call; the framework copies them.
struct Config {
  int paramCount;
  int presetCount;
  const char* channelIOStr;
  const char* pluginName;
  const char* productName;
  const char* makerName;
  int versionHex;
  uint32_t pluginCode;
  uint32_t makerCode;
  int initialLatency;
  bool receivesMidi;
  bool sendsMidi;
  bool supportsMPE;
  bool stateInChunks;
  int pluginType;
  bool hasEditor;
  int editorWidth;
  int editorHeight;
  int minEditorWidth;
  int maxEditorWidth;
  int minEditorHeight;
  int maxEditorHeight;
  bool hostResizesEditor;
  const char* bundleID;
};

// What the format wrapper knows about the instance being created. Nothing yet.
struct InstanceInfo {};

// A growable byte buffer for stored states and presets. Numbers are written
// little-endian whatever the machine. Put* may allocate: main thread only.
class IByteChunk {
public:
  void PutBytes(const void* data, int size);
  // Reads size bytes at startPos; returns the position after them, or -1 when
  // the chunk is too short (nothing is read then).
  int GetBytes(void* data, int size, int startPos) const;

  void PutDouble(double value);
  int GetDouble(double* value, int startPos) const;
  void PutInt32(int32_t value);
  int GetInt32(int32_t* value, int startPos) const;

  void Clear() { mBytes.clear(); }
  int Size() const { return static_cast<int>(mBytes.size()); }
  uint8_t* GetData() { return mBytes.data(); }
  const uint8_t* GetData() const { return mBytes.data(); }

private:
  std::vector<uint8_t> mBytes;
};

// One bus of a channel I/O configuration.
struct IBusInfo {
  ERoute mDirection;
  int mNChans;
};

// One channel I/O configuration: the input buses and the output buses.
struct IOConfig {
  std::vector<IBusInfo> mBusInfo[2];

  int NBuses(ERoute direction) const { return static_cast<int>(mBusInfo[direction].size()); }
  int NChansOnBusSAFE(ERoute direction, int busIdx) const;
  int GetTotalNChannels(ERoute direction) const;
};
} // namespace iplug
