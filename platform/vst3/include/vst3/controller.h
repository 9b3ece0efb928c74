// The edit controller side: parameters, the component handler, MIDI mapping.
#pragma once

#include "vst3/factory.h"
#include "vst3/stream.h"
#include "vst3/types.h"

namespace Steinberg {

class IPlugView; // declared in vst3/gui.h

namespace Vst {

// Fixed-layout record that getParameterInfo fills in. The asserts below pin every byte, so its
// fields must not be reordered or resized. Each String128 takes 256 bytes: title starts at 4,
// shortTitle at 260 and units at 516.
struct ParameterInfo {
  // These are bits that get OR'd into the flags field, so kCanAutomate | kIsList stores 9.
  enum ParameterFlags : int32 {
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16
  };

  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  int32 stepCount; // 0 continuous, 1 toggle, n: n+1 states
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};
// 792 is flags at 788 plus its 4 bytes. stepCount ends exactly at 776, so defaultNormalizedValue
// meets its 8-byte alignment with no padding.
static_assert(sizeof(ParameterInfo) == 792 && alignof(ParameterInfo) == 8, "ParameterInfo layout");
static_assert(offsetof(ParameterInfo, title) == 4 && offsetof(ParameterInfo, shortTitle) == 260 &&
                  offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772 &&
                  offsetof(ParameterInfo, defaultNormalizedValue) == 776 &&
                  offsetof(ParameterInfo, unitId) == 784 && offsetof(ParameterInfo, flags) == 788,
              "ParameterInfo offsets");

// The controller receives this through setComponentHandler. A user edit is reported as beginEdit,
// any number of performEdit calls, then endEdit for the same id.
class IComponentHandler : public FUnknown {
public:
  virtual tresult beginEdit(ParamID id) = 0;
  virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult endEdit(ParamID id) = 0;
  virtual tresult restartComponent(int32 flags) = 0;

  // VST3_IID expands each word most significant byte first, so these four words give the 16 bytes
  // that callers compare, for example with iidEqual.
  static constexpr TUID iid = VST3_IID(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
};

// It inherits IPluginBase, so initialize and terminate occupy the vtable slots before
// setComponentState. The declaration order here is the binary interface and must not change.
class IEditController : public IPluginBase {
public:
  virtual tresult setComponentState(IBStream* state) = 0;
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
  virtual int32 getParameterCount() = 0;
  virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
  virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
  virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
  // Normalized values are the 0..1 form used by every other method here; plain values are the
  // parameter's own units.
  virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue getParamNormalized(ParamID id) = 0;
  virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
  // name is "editor"; null when there is no view.
  virtual IPlugView* createView(FIDString name) = 0;

  static constexpr TUID iid = VST3_IID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
};

// A controller exposes this so the host can route a MIDI controller on a bus and channel to a
// parameter id instead of delivering it as an event.
class IMidiMapping : public FUnknown {
public:
  // kResultTrue and the parameter id when the controller is mapped.
  virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                              ParamID& id) = 0;

  static constexpr TUID iid = VST3_IID(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
};

} // namespace Vst
} // namespace Steinberg
