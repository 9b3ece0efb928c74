// Value types and constants shared by the Vst interfaces.
#pragma once

#include "vst3/funknown.h"

namespace Steinberg {
namespace Vst {

using TChar = char16;
using String128 = TChar[128];
using CString = const char8*;
using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using TQuarterNotes = double;
using TSamples = int64;
using Sample32 = float;
using Sample64 = double;
using SpeakerArrangement = uint64;
using Speaker = uint64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using CtrlNumber = int16;

// kNumMediaTypes is the count of the two media types before it, not a third type.
enum MediaTypes : int32 { kAudio = 0, kEvent = 1, kNumMediaTypes = 2 };
enum BusDirections : int32 { kInput = 0, kOutput = 1 };
enum BusTypes : int32 { kMain = 0, kAux = 1 };
enum IoModes : int32 { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };
enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };

// Each flag is its own bit, so several combine with | into one int32; the last one is bit 11,
// value 2048.
enum RestartFlags : int32 {
  kReloadComponent = 1 << 0,
  kIoChanged = 1 << 1,
  kParamValuesChanged = 1 << 2,
  kLatencyChanged = 1 << 3,
  kParamTitlesChanged = 1 << 4,
  kMidiCCAssignmentChanged = 1 << 5,
  kNoteExpressionChanged = 1 << 6,
  kIoTitlesChanged = 1 << 7,
  kPrefetchableSupportChanged = 1 << 8,
  kRoutingInfoChanged = 1 << 9,
  kKeyswitchChanged = 1 << 10,
  kParamIDMappingChanged = 1 << 11
};

// The root unit has id 0; having no parent, it reports -1 as its parent, and -1 also marks a unit
// without a program list.
constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;
constexpr int32 kAllProgramInvalid = -1;
constexpr ParamID kNoParamId = 0xFFFFFFFFu;
// A tail of 0 samples means none; the all-ones value 0xFFFFFFFF marks a tail without end.
constexpr uint32 kNoTail = 0;
constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;

// These numbers start at 128, just past the 0 to 127 range of MIDI controller numbers;
// kCountCtrlNumber is one past the last.
enum ControllerNumbers : int16 { kAfterTouch = 128, kPitchBend = 129, kCountCtrlNumber = 130 };

constexpr CString kVstAudioEffectClass = "Audio Module Class";
constexpr CString kVstComponentControllerClass = "Component Controller Class";
constexpr CString kEditor = "editor";

// Each speaker is one bit and an arrangement is the OR of its speakers, so kStereo is 1 | 2 = 3.
constexpr Speaker kSpeakerL = 1ull << 0;
constexpr Speaker kSpeakerR = 1ull << 1;
constexpr Speaker kSpeakerM = 1ull << 19;

namespace SpeakerArr {
constexpr SpeakerArrangement kEmpty = 0;
constexpr SpeakerArrangement kMono = kSpeakerM;
constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;

// The channel count of an arrangement is its number of speakers.
constexpr int32 getChannelCount(SpeakerArrangement arr) noexcept {
  int32 n = 0;
  // arr &= arr - 1 clears the lowest set bit, so the loop runs once per speaker: 3 becomes 2, then
  // 0, giving 2; kEmpty gives 0.
  for (; arr; arr &= arr - 1)
    ++n;
  return n;
}
} // namespace SpeakerArr

} // namespace Vst
} // namespace Steinberg
