// Audio processing: set-up, the per-block data and the processor interface.
#pragma once

#include "vst3/types.h"

namespace Steinberg {
namespace Vst {

// Holds the changes for one parameter within a block. Each point is a sampleOffset and a
// normalized value, read by index from 0 to getPointCount() - 1.
class IParamValueQueue : public FUnknown {
public:
  virtual ParamID getParameterId() = 0;
  virtual int32 getPointCount() = 0;
  virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
  // The out argument index reports the position the new point took in the queue.
  virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;

  static constexpr TUID iid = VST3_IID(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
};

// Holds one IParamValueQueue per changed parameter. addParameterData returns the queue for id and
// reports its position through index.
class IParameterChanges : public FUnknown {
public:
  virtual int32 getParameterCount() = 0;
  virtual IParamValueQueue* getParameterData(int32 index) = 0;
  virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;

  static constexpr TUID iid = VST3_IID(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
};

// An event of an event list; only the header is declared, the typed payloads
// share the 24 bytes behind it.
struct Event {
  // busIndex and sampleOffset fill bytes 0 to 7 and ppqPosition bytes 8 to 15; flags and type
  // follow at 16 and 18.
  int32 busIndex;
  int32 sampleOffset;
  TQuarterNotes ppqPosition;
  uint16 flags;
  uint16 type;
  // The uint64 member gives the payload 8-byte alignment at offset 24. Typed payloads read it as
  // 24 raw bytes, so the event totals 48 bytes.
  union {
    uint64 payload[3];
    char8 payloadBytes[24];
  };
};
static_assert(sizeof(Event) == 48 && alignof(Event) == 8, "Event layout");
static_assert(offsetof(Event, flags) == 16 && offsetof(Event, type) == 18 && offsetof(Event, payload) == 24,
              "Event offsets");

class IEventList : public FUnknown {
public:
  virtual int32 getEventCount() = 0;
  virtual tresult getEvent(int32 index, Event& e) = 0;
  virtual tresult addEvent(Event& e) = 0;

  static constexpr TUID iid = VST3_IID(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
};

// Two uint8 fields put chordMask at offset 2 with no padding, 4 bytes in all.
struct Chord {
  uint8 keyNote;
  uint8 rootNote;
  int16 chordMask;
};
static_assert(sizeof(Chord) == 4, "Chord layout");

struct FrameRate {
  uint32 framesPerSecond;
  uint32 flags;
};
static_assert(sizeof(FrameRate) == 8, "FrameRate layout");

// Only fields whose validity bit is set in state carry meaning; for example, read tempo only when
// state & kTempoValid. state is followed by 4 bytes of padding, then eight 8-byte values, which
// put tempo at 8 + 8 * 8 = 72.
struct ProcessContext {
  // The transport states (kPlaying, kCycleActive, kRecording) and the field-valid bits share the
  // single state word.
  enum StatesAndFlags : uint32 {
    kPlaying = 1 << 1,
    kCycleActive = 1 << 2,
    kRecording = 1 << 3,
    kSystemTimeValid = 1 << 8,
    kProjectTimeMusicValid = 1 << 9,
    kTempoValid = 1 << 10,
    kBarPositionValid = 1 << 11,
    kCycleValid = 1 << 12,
    kTimeSigValid = 1 << 13,
    kSmpteValid = 1 << 14,
    kClockValid = 1 << 15,
    kContTimeValid = 1 << 17,
    kChordValid = 1 << 18
  };

  uint32 state;
  double sampleRate;
  TSamples projectTimeSamples;
  int64 systemTime;
  TSamples continousTimeSamples;
  TQuarterNotes projectTimeMusic;
  TQuarterNotes barPositionMusic;
  TQuarterNotes cycleStartMusic;
  TQuarterNotes cycleEndMusic;
  double tempo;
  // The time signature fills bytes 80 to 87, so chord lands at 88 and smpteOffsetSubframes at 92.
  int32 timeSigNumerator;
  int32 timeSigDenominator;
  Chord chord;
  int32 smpteOffsetSubframes;
  FrameRate frameRate;
  // It sits at 104, and 4 bytes of tail padding round the struct to 112 for its 8-byte alignment.
  int32 samplesToNextClock;
};
static_assert(sizeof(ProcessContext) == 112 && alignof(ProcessContext) == 8, "ProcessContext layout");
static_assert(offsetof(ProcessContext, sampleRate) == 8 && offsetof(ProcessContext, tempo) == 72 &&
                  offsetof(ProcessContext, chord) == 88 && offsetof(ProcessContext, frameRate) == 96 &&
                  offsetof(ProcessContext, samplesToNextClock) == 104,
              "ProcessContext offsets");

// Three int32 fields end at 12, so 4 bytes of padding put sampleRate at 16.
struct ProcessSetup {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16, "ProcessSetup layout");

// 4 bytes of padding after numChannels put silenceFlags at 8. Bit n of silenceFlags marks channel
// n, so channels 0 and 2 silent gives 5.
struct AudioBusBuffers {
  int32 numChannels;
  uint64 silenceFlags; // bit n set: channel n is silent
  // Exactly one member is meaningful; symbolicSampleSize in ProcessData decides whether the 32-bit
  // or 64-bit pointer is valid.
  union {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, silenceFlags) == 8 &&
                  offsetof(AudioBusBuffers, channelBuffers32) == 16,
              "AudioBusBuffers layout");

// Every pointer may be null and numSamples may be 0.
struct ProcessData {
  // Five int32 fields take 20 bytes, and 4 bytes of padding align inputs to 24.
  int32 processMode;
  int32 symbolicSampleSize;
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  // inputs points to numInputs buses and outputs to numOutputs buses.
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  ProcessContext* processContext;
};
static_assert(sizeof(ProcessData) == 80 && offsetof(ProcessData, inputs) == 24 &&
                  offsetof(ProcessData, inputParameterChanges) == 40 &&
                  offsetof(ProcessData, processContext) == 72,
              "ProcessData layout");

// Buses and sample size are settled first, then setupProcessing, then setProcessing(true) before
// any process calls; the same order runs in reverse when processing stops.
class IAudioProcessor : public FUnknown {
public:
  virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                     int32 numOuts) = 0;
  virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
  // kResultTrue when supported.
  virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
  virtual uint32 getLatencySamples() = 0;
  virtual tresult setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult setProcessing(TBool state) = 0;
  // data.numSamples may be 0 and any of its pointers may be null, so check each one before use.
  virtual tresult process(ProcessData& data) = 0;
  virtual uint32 getTailSamples() = 0;

  static constexpr TUID iid = VST3_IID(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
};

// The host learns from the returned mask which ProcessContext fields to fill. For example,
// kNeedTempo | kNeedTimeSignature gives 64 + 128 = 192.
class IProcessContextRequirements : public FUnknown {
public:
  enum Flags : uint32 {
    kNeedSystemTime = 1 << 0,
    kNeedContinousTimeSamples = 1 << 1,
    kNeedProjectTimeMusic = 1 << 2,
    kNeedBarPositionMusic = 1 << 3,
    kNeedCycleMusic = 1 << 4,
    kNeedSamplesToNextClock = 1 << 5,
    kNeedTempo = 1 << 6,
    kNeedTimeSignature = 1 << 7,
    kNeedChord = 1 << 8,
    kNeedFrameRate = 1 << 9,
    kNeedTransportState = 1 << 10
  };

  virtual uint32 getProcessContextRequirements() = 0;

  static constexpr TUID iid = VST3_IID(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
};

} // namespace Vst
} // namespace Steinberg
