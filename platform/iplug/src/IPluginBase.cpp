/*
 * Identity, presets and parameter state shared by every format: the constructor copies the
 * configuration, the Make calls in the plug-in's constructor fill preset slots, and state moves as
 * one double per parameter through SerializeParams and UnserializeParams, which presets reuse for
 * recall.
 */
#include "IPluginBase.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

namespace iplug {
namespace {
// Null config strings become empty, so the identity getters never return null.
std::string Text(const char* str) { return str ? str : ""; }
} // namespace

// A negative preset count gives no slots; every slot starts uninitialized.
IPluginBase::IPluginBase(const Config& config, EAPI plugAPI)
    : IGEditorDelegate(config.paramCount), mPluginName(Text(config.pluginName)),
      mProductName(Text(config.productName)), mMfrName(Text(config.makerName)),
      mBundleID(Text(config.bundleID)), mChannelIOStr(Text(config.channelIOStr)), mVersion(config.versionHex),
      mUniqueID(config.pluginCode), mMfrID(config.makerCode), mAPI(plugAPI), mPluginType(config.pluginType),
      mDoesMIDIIn(config.receivesMidi), mDoesMIDIOut(config.sendsMidi), mDoesMPE(config.supportsMPE),
      mStateChunks(config.stateInChunks), mHasUI(config.hasEditor), mEditorWidth(config.editorWidth),
      mEditorHeight(config.editorHeight), mMinWidth(config.minEditorWidth), mMaxWidth(config.maxEditorWidth),
      mMinHeight(config.minEditorHeight), mMaxHeight(config.maxEditorHeight),
      mHostResize(config.hostResizesEditor),
      mPresets(static_cast<size_t>(config.presetCount > 0 ? config.presetCount : 0)) {}

IPluginBase::~IPluginBase() = default;

int IPluginBase::GetPluginVersion(bool decimal) const {
  if (!decimal)
    return mVersion;
  // For 0x00010203 this gives 1, 2 and 3: decimal 10203, string "1.2.3".
  const int major = (mVersion >> 16) & 0xFFFF;
  const int minor = (mVersion >> 8) & 0xFF;
  const int bugfix = mVersion & 0xFF;
  return major * 10000 + minor * 100 + bugfix;
}

void IPluginBase::GetPluginVersionStr(WDL_String& str) const {
  str.SetFormatted(64, "%d.%d.%d", (mVersion >> 16) & 0xFFFF, (mVersion >> 8) & 0xFF, mVersion & 0xFF);
}

bool IPluginBase::SerializeParams(IByteChunk& chunk) const {
  for (int i = 0; i < NParams(); ++i)
    chunk.PutDouble(GetParam(i)->Value());
  return true;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos) {
  const int n = NParams();
  // Reading into a local vector first is what lets a refusal leave every parameter unchanged.
  std::vector<double> values(static_cast<size_t>(n));
  int pos = startPos;
  for (int i = 0; i < n; ++i) {
    pos = chunk.GetDouble(&values[static_cast<size_t>(i)], pos);
    if (pos < 0 || !std::isfinite(values[static_cast<size_t>(i)]))
      return -1;
  }
  for (int i = 0; i < n; ++i)
    GetParam(i)->Set(values[static_cast<size_t>(i)]);
  OnParamReset(kPresetRecall);
  return pos;
}

// Slots fill in order; returns null once every slot is initialized.
IPreset* IPluginBase::FirstEmptyPreset() {
  for (IPreset& preset : mPresets) {
    if (!preset.mInitialized)
      return &preset;
  }
  return nullptr;
}

bool IPluginBase::MakeDefaultPreset(const char* name, int nPresets) {
  bool made = false;
  // Fills up to nPresets empty slots with the current values; returns true if at least one was
  // filled.
  for (int i = 0; i < nPresets; ++i) {
    IPreset* preset = FirstEmptyPreset();
    if (!preset)
      break;
    preset->mInitialized = true;
    preset->mName = name ? name : "Empty";
    preset->mChunk.Clear();
    SerializeParams(preset->mChunk);
    made = true;
  }
  return made;
}

bool IPluginBase::MakePresetFromNamedParams(const char* name, int nParamsNamed, ...) {
  IPreset* preset = FirstEmptyPreset();
  if (!preset)
    return false;

  // Starts from a snapshot of the current values, so unnamed parameters keep theirs.
  std::vector<double> values(static_cast<size_t>(NParams()));
  for (int i = 0; i < NParams(); ++i)
    values[static_cast<size_t>(i)] = GetParam(i)->Value();

  va_list args;
  va_start(args, nParamsNamed);
  for (int n = 0; n < nParamsNamed; ++n) {
    const int paramIdx = va_arg(args, int);
    const IParam* param = GetParam(paramIdx);
    if (!param)
      break;
    switch (param->Type()) {
    case IParam::kTypeBool:
    case IParam::kTypeInt:
    case IParam::kTypeEnum:
      // Read as int because variadic bool, int and enum arguments arrive promoted to int; callers
      // must pass those as int, not double.
      values[static_cast<size_t>(paramIdx)] = va_arg(args, int);
      break;
    default:
      values[static_cast<size_t>(paramIdx)] = va_arg(args, double);
      break;
    }
  }
  va_end(args);

  preset->mInitialized = true;
  preset->mName = name ? name : "Empty";
  preset->mChunk.Clear();
  for (double value : values)
    preset->mChunk.PutDouble(value);
  return true;
}

const char* IPluginBase::GetPresetName(int idx) const {
  if (idx < 0 || idx >= NPresets())
    return "";
  return mPresets[static_cast<size_t>(idx)].mName.c_str();
}

// An index outside the slots counts as uninitialized.
bool IPluginBase::IsPresetInitialized(int idx) const {
  return idx >= 0 && idx < NPresets() && mPresets[static_cast<size_t>(idx)].mInitialized;
}

bool IPluginBase::RestorePreset(int idx) {
  if (!IsPresetInitialized(idx))
    return false;
  if (UnserializeParams(mPresets[static_cast<size_t>(idx)].mChunk, 0) < 0)
    return false;
  // Only after a successful read does the slot become current and the UI receive the values.
  mCurrentPresetIdx = idx;
  OnRestoreState();
  return true;
}

bool IPluginBase::RestorePreset(const char* name) {
  if (!name)
    return false;
  // The first initialized slot with exactly that name wins.
  for (int i = 0; i < NPresets(); ++i) {
    if (IsPresetInitialized(i) && mPresets[static_cast<size_t>(i)].mName == name)
      return RestorePreset(i);
  }
  return false;
}
} // namespace iplug
