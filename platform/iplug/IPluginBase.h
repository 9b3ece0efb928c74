#pragma once
// The format-independent plug-in: its identity from the configuration, its
// factory presets and the serialisation of its parameter values.
//
// Threads: every call here runs on the main thread. MakeDefaultPreset and
// MakePresetFromNamedParams run in the plug-in's constructor and allocate.
// RestorePreset and UnserializeParams call OnParamChange and OnParamChangeUI
// for every parameter; they never run inside ProcessBlock but may overlap it.

#include <string>
#include <vector>

#include "IGraphicsEditorDelegate.h"
#include "IPlugStructs.h"
#include "wdlstring.h"

namespace iplug {
struct IPreset {
  bool mInitialized = false;
  std::string mName;
  IByteChunk mChunk;
};

class IPluginBase : public igraphics::IGEditorDelegate {
public:
  IPluginBase(const Config& config, EAPI plugAPI);
  ~IPluginBase() override;

  // Identity.
  const char* GetPluginName() const { return mPluginName.c_str(); }
  const char* GetProductName() const { return mProductName.c_str(); }
  const char* GetMfrName() const { return mMfrName.c_str(); }
  const char* GetBundleID() const { return mBundleID.c_str(); }
  const char* GetChannelIOStr() const { return mChannelIOStr.c_str(); }
  // The version as 0xVVVVRRMM, or as the decimal VVVVRRMM when decimal.
  int GetPluginVersion(bool decimal) const;
  // "major.minor.bugfix"
  void GetPluginVersionStr(WDL_String& str) const;
  uint32_t GetUniqueID() const { return mUniqueID; }
  uint32_t GetMfrID() const { return mMfrID; }
  EAPI GetAPI() const { return mAPI; }
  int GetPluginType() const { return mPluginType; }
  bool DoesMIDIIn() const { return mDoesMIDIIn; }
  bool DoesMIDIOut() const { return mDoesMIDIOut; }
  bool DoesMPE() const { return mDoesMPE; }
  bool DoesStateChunks() const { return mStateChunks; }
  bool HasUI() const { return mHasUI; }
  int GetEditorWidth() const { return mEditorWidth; }
  int GetEditorHeight() const { return mEditorHeight; }
  int GetMinWidth() const { return mMinWidth; }
  int GetMaxWidth() const { return mMaxWidth; }
  int GetMinHeight() const { return mMinHeight; }
  int GetMaxHeight() const { return mMaxHeight; }
  bool GetHostResizeEnabled() const { return mHostResize; }

  // State: the current real values as little-endian doubles in index order.
  bool SerializeParams(IByteChunk& chunk) const;
  // Reads NParams() doubles from startPos. Refused whole, changing nothing and
  // returning -1, when the chunk holds fewer bytes or any value is not finite.
  // Otherwise every value is rounded (stepped kinds) and clamped, stored, then
  // OnParamReset(kPresetRecall) runs; returns the position after the values.
  int UnserializeParams(const IByteChunk& chunk, int startPos);
  // The whole state; the parameters only unless a plug-in stores chunks.
  virtual bool SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }
  virtual int UnserializeState(const IByteChunk& chunk, int startPos) {
    return UnserializeParams(chunk, startPos);
  }

  // Presets. Each Make call fills the first empty slot of presetCount slots
  // and returns false when none is left.
  bool MakeDefaultPreset(const char* name = nullptr, int nPresets = 1);
  // Followed by nParamsNamed pairs: an int index, then its value read as an
  // int for bool, int and enum parameters and as a double otherwise. Unnamed
  // parameters keep their current values. An index outside the parameters
  // ends the list (its value cannot be read safely). Values are stored as
  // given; rounding and clamping happen at recall.
  bool MakePresetFromNamedParams(const char* name, int nParamsNamed, ...);
  int NPresets() const { return static_cast<int>(mPresets.size()); }
  // "" for an index outside the slots.
  const char* GetPresetName(int idx) const;
  bool IsPresetInitialized(int idx) const;
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }
  // Restores the values through UnserializeParams, makes the preset current
  // and calls OnRestoreState. False, changing nothing, for an empty or
  // unknown slot or a refused chunk.
  bool RestorePreset(int idx);
  bool RestorePreset(const char* name);

private:
  IPreset* FirstEmptyPreset();

  std::string mPluginName;
  std::string mProductName;
  std::string mMfrName;
  std::string mBundleID;
  std::string mChannelIOStr;
  int mVersion;
  uint32_t mUniqueID;
  uint32_t mMfrID;
  EAPI mAPI;
  int mPluginType;
  bool mDoesMIDIIn;
  bool mDoesMIDIOut;
  bool mDoesMPE;
  bool mStateChunks;
  bool mHasUI;
  int mEditorWidth;
  int mEditorHeight;
  int mMinWidth;
  int mMaxWidth;
  int mMinHeight;
  int mMaxHeight;
  bool mHostResize;
  std::vector<IPreset> mPresets;
  int mCurrentPresetIdx = 0;
};
} // namespace iplug
