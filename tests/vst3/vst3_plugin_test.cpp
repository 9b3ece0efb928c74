// The plug-in object through the VST3 interfaces only: parameters, programs,
// state, latency, host bypass, bus arrangements and the odd calls that hosts
// and the conformance validator make.

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>

#include "Vst3TestHost.h"
#include "expected_values.h"
#include "vst3host/HostObjects.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using vst3host::ComPtr;
using vst3host::MemoryStream;
using vst3host::ParameterChanges;

namespace {

// Host-side parameter ids lie above the plug-in's own ids, which run from 0 to kNumParams - 1.
constexpr ParamID kHostBypass = 0x10000;
constexpr ParamID kPreset = 0x10001;
// Taken from expected_values.h, which also supplies each parameter's name, defaults, shape points
// and the factory presets.
constexpr int kNumParams = expected::kNumParams;
// The saved state is one 8-byte little-endian double per parameter in id order, then a 4-byte host
// bypass flag, as StateIsTheValuesThenTheHostBypass reads it.
constexpr int kStateSize = kNumParams * 8 + 4;

// Each test gets its own instance from the test host; isSingleComponent confirms that component,
// processor and controller are one object, which the tests rely on when they query interfaces from
// comp() and read values back through ctl().
class Vst3Plugin : public ::testing::Test {
public:
  void SetUp() override {
    plug = vst3test::makeInstance();
    ASSERT_TRUE(plug);
    ASSERT_TRUE(plug->isSingleComponent());
  }

  IEditController* ctl() const { return plug->controller(); }
  IAudioProcessor* proc() const { return plug->processor(); }
  IComponent* comp() const { return plug->component(); }

  // Reads the controller's normalized value and maps it with the controller's own conversion, so
  // it shows what the host sees, not what the engine has.
  double plain(ParamID id) const { return ctl()->normalizedParamToPlain(id, ctl()->getParamNormalized(id)); }
  // Sets the value on the controller only; unlike inputChanges().add it sends no change with the
  // next block, which ControllerSideValuesDoNotReachTheEngine relies on.
  void setPlain(ParamID id, double v) const {
    ASSERT_EQ(ctl()->setParamNormalized(id, ctl()->plainParamToNormalized(id, v)), kResultOk);
  }

  // An empty vector when saving yields no stream, so comparisons fail instead of dereferencing
  // null.
  std::vector<char> state() const {
    auto stream = plug->saveState();
    return stream ? stream->bytes() : std::vector<char>{};
  }
  // Wraps the bytes in a stream and returns the component's setState result unchanged, so tests
  // can check refusals.
  tresult setState(const std::vector<char>& bytes) const {
    auto stream = MemoryStream::make(bytes, true);
    return comp()->setState(stream.get());
  }

  // Starts processing with the given layout and returns the latency.
  uint32 start(int channels = 2, int32 sampleSize = kSample32, double rate = 44100.0, int32 maxBlock = 8192) {
    // EXPECT rather than ASSERT, since the function returns a value; a failed start shows up as a
    // wrong latency in the caller.
    std::string error;
    EXPECT_TRUE(plug->startProcessing(vst3test::processConfig(rate, channels, sampleSize, maxBlock), error))
        << error;
    // Read after start because the latency depends on the rate: 8349 at 44100 Hz and a different
    // value at 48000 Hz.
    return plug->latencySamples();
  }

  // Runs a signal through in blocks of `block` frames and returns channel 0 of
  // the output (every output channel is checked against it).
  template <typename T> std::vector<T> run(const std::vector<T>& input, int channels, int block) {
    std::vector<T> result;
    // Output buffers are sized to one block and reused; only the first n frames of each block are
    // read back.
    std::vector<std::vector<T>> in(channels), out(channels, std::vector<T>(block));
    for (size_t pos = 0; pos < input.size(); pos += block) {
      // The last block may be shorter: 9349 frames in blocks of 1000 give nine full blocks and one
      // of 349.
      const int n = static_cast<int>(std::min<size_t>(block, input.size() - pos));
      std::vector<const T*> ins;
      std::vector<T*> outs;
      for (int c = 0; c < channels; ++c) {
        // Every input channel gets the same mono signal, so every output channel must equal
        // channel 0 sample for sample.
        in[c].assign(input.begin() + pos, input.begin() + pos + n);
        ins.push_back(in[c].data());
        outs.push_back(out[c].data());
      }
      EXPECT_EQ(plug->process(ins.data(), outs.data(), n), kResultOk);
      for (int c = 1; c < channels; ++c)
        for (int i = 0; i < n; ++i)
          EXPECT_EQ(out[c][i], out[0][i]);
      // Only channel 0 is collected; the other channels were already checked against it.
      result.insert(result.end(), out[0].begin(), out[0].begin() + n);
    }
    return result;
  }

  std::unique_ptr<vst3host::PluginInstance> plug;
};

// A single 1.0 at index `at`, which must be below `length`.
std::vector<float> impulse(size_t length, size_t at = 0) {
  std::vector<float> x(length, 0.0f);
  x[at] = 1.0f;
  return x;
}

// --- interfaces -------------------------------------------------------------

TEST_F(Vst3Plugin, AnswersTheInterfacesOfASingleComponentEffect) {
  struct Case {
    const char* name;
    const char* iid;
    bool answered;
  } cases[] = {
      {"IComponent", IComponent::iid, true},
      {"IAudioProcessor", IAudioProcessor::iid, true},
      {"IEditController", IEditController::iid, true},
      {"IUnitInfo", IUnitInfo::iid, true},
      {"IMidiMapping", IMidiMapping::iid, true},
      {"IInfoListener", ChannelContext::IInfoListener::iid, true},
      {"IProcessContextRequirements", IProcessContextRequirements::iid, true},
      {"IConnectionPoint", IConnectionPoint::iid, false},
  };
  for (const Case& c : cases) {
    // A non-null value the plug-in must overwrite with nullptr when it refuses an interface.
    void* obj = reinterpret_cast<void*>(1);
    const tresult r = comp()->queryInterface(c.iid, &obj);
    EXPECT_EQ(r == kResultOk, c.answered) << c.name;
    EXPECT_EQ(obj != nullptr, c.answered) << c.name;
    // Each answered queryInterface added a reference, released here to keep the count balanced.
    if (obj)
      static_cast<FUnknown*>(obj)->release();
  }

  auto requirements = vst3host::queryInterface<IProcessContextRequirements>(comp());
  ASSERT_TRUE(requirements);
  // The plug-in asks the host for no process-context fields.
  EXPECT_EQ(requirements->getProcessContextRequirements(), 0u);

  auto mapping = vst3host::queryInterface<IMidiMapping>(comp());
  ASSERT_TRUE(mapping);
  // No MIDI controller is mapped, for controller numbers inside and beyond 0..127 alike.
  for (int16 cc : {0, 1, 7, 64, 127, 128, 129}) {
    ParamID id = 12345;
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, cc, id), kResultFalse) << cc;
  }

  auto listener = vst3host::queryInterface<ChannelContext::IInfoListener>(comp());
  ASSERT_TRUE(listener);
  auto attributes = vst3host::HostAttributeList::make();
  // An empty attribute list is accepted.
  EXPECT_EQ(listener->setChannelContextInfos(attributes.get()), kResultOk);

  // The editor has a view; nothing else does.
  IPlugView* view = ctl()->createView("editor");
  ASSERT_NE(view, nullptr);
  view->release();
  // Any view name but the editor's, or none, gives no view.
  EXPECT_EQ(ctl()->createView("other"), nullptr);
  EXPECT_EQ(ctl()->createView(nullptr), nullptr);
}

// --- parameters -------------------------------------------------------------

TEST_F(Vst3Plugin, ParametersAsTheHostSeesThem) {
  const int32 automatable = ParameterInfo::kCanAutomate;
  const int32 list = ParameterInfo::kCanAutomate | ParameterInfo::kIsList;
  struct Row {
    ParamID id;
    const char* title;
    const char* units;
    int32 stepCount;
    double defaultNormalized;
    const char* defaultText;
    int32 flags;
  };
  std::vector<Row> rows;
  // One row per engine parameter, built from the expected tables: enumerated parameters have a
  // step count of 1 and the list flag, the others are continuous and automatable.
  for (ParamID id = 0; id < kNumParams; ++id) {
    const expected::Param& p = expected::kParams[id];
    const bool enumerated = p.kind == expected::Kind::Enumerated;
    rows.push_back({id,
                    p.name,
                    p.label,
                    enumerated ? 1 : 0,
                    p.defaultNormalized,
                    p.defaultText,
                    enumerated ? list : automatable});
  }
  // Host bypass: two states, automatable and marked as the bypass.
  rows.push_back(
      {kHostBypass, "Bypass", "", 1, 0.0, "off", ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass});
  // Preset: a step count of 10 gives eleven entries at normalized steps of 0.1; it is a program
  // change and is not automatable.
  rows.push_back(
      {kPreset, "Preset", "", 10, 0.0, "Default", ParameterInfo::kIsProgramChange | ParameterInfo::kIsList});
  // The loop reads 13 rows, so it relies on kNumParams being 11, plus the host bypass and preset.
  ASSERT_EQ(ctl()->getParameterCount(), 13);
  for (int32 i = 0; i < 13; ++i) {
    const Row& row = rows[i];
    ParameterInfo info{};
    ASSERT_EQ(ctl()->getParameterInfo(i, info), kResultOk) << i;
    EXPECT_EQ(info.id, row.id) << i;
    EXPECT_EQ(vst3host::toUtf8(info.title), row.title) << i;
    EXPECT_EQ(vst3host::toUtf8(info.units), row.units) << i;
    EXPECT_EQ(info.stepCount, row.stepCount) << row.title;
    EXPECT_NEAR(info.defaultNormalizedValue, row.defaultNormalized, 1e-9) << row.title;
    EXPECT_EQ(info.unitId, kRootUnitId) << row.title;
    EXPECT_EQ(info.flags, row.flags) << row.title;
    // A fresh instance stands at the defaults.
    EXPECT_NEAR(ctl()->getParamNormalized(row.id), row.defaultNormalized, 1e-9) << row.title;
    // The text at the default value is the default text, as the host shows it.
    EXPECT_EQ(plug->valueText(row.id, info.defaultNormalizedValue), row.defaultText) << row.title;
  }
  ParameterInfo info{};
  // Index 13, one past the last, and -1 are refused.
  EXPECT_EQ(ctl()->getParameterInfo(13, info), kResultFalse);
  EXPECT_EQ(ctl()->getParameterInfo(-1, info), kResultFalse);
}

TEST_F(Vst3Plugin, ValueTextsAndShapes) {
  struct Case {
    ParamID id;
    double normalized;
    double plainValue;
    double tolerance;
    const char* text; // null: not checked
  };
  std::vector<Case> cases;
  for (const expected::ShapePoint& p : expected::kShapePoints)
    cases.push_back({static_cast<ParamID>(p.param), p.normalized, p.value, p.tolerance, p.text});
  cases.push_back({kHostBypass, 1.0, 1.0, 0.0, "on"});
  cases.push_back({kPreset, 1.0, 10.0, 0.0, "ThkBassGtr"});
  // 0.05 lies halfway between presets 0 and 1; it maps to 1 because halves round away from zero.
  cases.push_back({kPreset, 0.05, 1.0, 0.0, "BrontalEDM"});
  for (const Case& c : cases) {
    EXPECT_NEAR(ctl()->normalizedParamToPlain(c.id, c.normalized), c.plainValue, c.tolerance)
        << c.id << " at " << c.normalized;
    if (c.text) {
      EXPECT_EQ(plug->valueText(c.id, c.normalized), c.text) << c.id << " at " << c.normalized;
    }
  }
  // Texts back to values.
  String128 text;
  double normalized = -1.0;
  vst3host::toUtf16("Stereo", text);
  // Parameter 9, Sub Mode, is enumerated; its last entry is at normalized 1.0.
  ASSERT_EQ(ctl()->getParamValueByString(9, text, normalized), kResultOk);
  EXPECT_EQ(normalized, 1.0);
  vst3host::toUtf16("-1.5", text);
  // With the -6 lower bound seen when a state is restored, 0.375 matches a linear range of -6 to
  // +6: (-1.5 + 6) / 12 = 0.375.
  ASSERT_EQ(ctl()->getParamValueByString(3, text, normalized), kResultOk);
  EXPECT_NEAR(normalized, 0.375, 1e-12);
  vst3host::toUtf16("on", text);
  ASSERT_EQ(ctl()->getParamValueByString(kHostBypass, text, normalized), kResultOk);
  EXPECT_EQ(normalized, 1.0);
}

TEST_F(Vst3Plugin, UnknownParametersAndOddValuesAreRefused) {
  String128 text{};
  double normalized = 0.0;
  // 11 is the first id past the engine's parameters and 0x10002 the first past the preset.
  for (ParamID id : {11u, 100u, 0xFFFFu, 0x10002u, 0xFFFFFFFFu}) {
    EXPECT_EQ(ctl()->setParamNormalized(id, 0.5), kResultFalse) << id;
    EXPECT_EQ(ctl()->getParamStringByValue(id, 0.5, text), kResultFalse) << id;
    vst3host::toUtf16("1", text);
    EXPECT_EQ(ctl()->getParamValueByString(id, text, normalized), kResultFalse) << id;
    // An unknown id reads as 0 rather than failing.
    EXPECT_EQ(ctl()->getParamNormalized(id), 0.0) << id;
  }
  // Non-finite values are refused, and the saved state shows that none of them was stored.
  const auto before = state();
  EXPECT_EQ(ctl()->setParamNormalized(2, std::nan("")), kResultFalse);
  EXPECT_EQ(ctl()->setParamNormalized(2, INFINITY), kResultFalse);
  EXPECT_EQ(state(), before);
  // Values beyond 0..1 are clamped.
  EXPECT_EQ(ctl()->setParamNormalized(2, 7.0), kResultOk);
  // 7.0 is clamped to 1.0, the top of Fill Below's range: 160 Hz.
  EXPECT_NEAR(plain(2), 160.0, 1e-9);
}

// --- programs -----------------------------------------------------------------

using expected::kPresets;

TEST_F(Vst3Plugin, ProgramListOfTheRootUnit) {
  IUnitInfo* units = plug->unitInfo();
  ASSERT_NE(units, nullptr);
  ASSERT_EQ(units->getUnitCount(), 1);
  UnitInfo unit{};
  ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
  EXPECT_EQ(unit.id, kRootUnitId);
  EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
  EXPECT_FALSE(vst3host::toUtf8(unit.name).empty());

  ASSERT_EQ(units->getProgramListCount(), 1);
  ProgramListInfo list{};
  ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
  EXPECT_EQ(unit.programListId, list.id);
  EXPECT_EQ(vst3host::toUtf8(list.name), "Factory Presets");
  // Eleven programs, matching the preset parameter's ten steps.
  ASSERT_EQ(list.programCount, 11);
  for (int32 i = 0; i < 11; ++i) {
    String128 name{};
    ASSERT_EQ(units->getProgramName(list.id, i, name), kResultOk);
    EXPECT_EQ(vst3host::toUtf8(name), kPresets[i].name);
  }
  String128 name{};
  // Index 11, one past the last, index -1 and an unknown list id are all refused.
  EXPECT_EQ(units->getProgramName(list.id, 11, name), kResultFalse);
  EXPECT_EQ(units->getProgramName(list.id, -1, name), kResultFalse);
  EXPECT_EQ(units->getProgramName(list.id + 1, 0, name), kResultFalse);
  EXPECT_NE(units->getProgramListInfo(1, list), kResultOk);
}

TEST_F(Vst3Plugin, PresetParameterRecallsEveryFactoryPreset) {
  // Counting down makes each recall change values from the preset before it, so a recall that set
  // nothing would be caught.
  for (int p = 10; p >= 0; --p) {
    setPlain(0, 1.0); // recall always returns the plug-in's bypass to "Process"
    // Clears the flags left by setPlain, so the check below sees only this recall's restart.
    plug->componentHandler().takeRestartFlags();
    ASSERT_EQ(ctl()->setParamNormalized(kPreset, p / 10.0), kResultOk) << kPresets[p].name;
    EXPECT_NEAR(ctl()->getParamNormalized(kPreset), p / 10.0, 1e-12);
    // Recall reports its value changes to the host through the component handler.
    EXPECT_TRUE(plug->componentHandler().takeRestartFlags() & kParamValuesChanged);
    for (ParamID id = 0; id < kNumParams; ++id)
      EXPECT_NEAR(plain(id), kPresets[p].values[id], 1e-9) << kPresets[p].name << " parameter " << id;
  }
  // Halves round away from zero.
  ASSERT_EQ(ctl()->setParamNormalized(kPreset, 0.05), kResultOk);
  // The value recalled through 0.05 is preset 1's.
  EXPECT_EQ(plain(9), 1.0); // BrontalEDM's Sub Mode
  EXPECT_EQ(plain(3), -1.0);
}

// --- state ----------------------------------------------------------------------

double readDouble(const std::vector<char>& bytes, int at) {
  // Assembles the bytes little-endian, from at + 7 as the most significant down to at, whatever
  // the host's byte order, then reinterprets the bits as a double.
  uint64_t bits = 0;
  for (int b = 7; b >= 0; --b)
    bits = (bits << 8) | static_cast<unsigned char>(bytes[at + b]);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

// The inverse of readDouble: the least significant byte goes to `at`.
void writeDouble(std::vector<char>& bytes, int at, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int b = 0; b < 8; ++b)
    bytes[at + b] = static_cast<char>((bits >> (8 * b)) & 0xFF);
}

TEST_F(Vst3Plugin, StateIsTheValuesThenTheHostBypass) {
  const auto fresh = state();
  ASSERT_EQ(fresh.size(), static_cast<size_t>(kStateSize));
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_EQ(readDouble(fresh, 8 * i), kPresets[0].values[i]) << i;
  // Host bypass off is four zero bytes.
  EXPECT_EQ(std::vector<char>(fresh.end() - 4, fresh.end()), std::vector<char>(4, 0));

  setPlain(2, 100.0);
  setPlain(10, -20.0);
  setPlain(7, 1.0);
  ASSERT_EQ(ctl()->setParamNormalized(kHostBypass, 1.0), kResultOk);
  const auto saved = state();
  ASSERT_EQ(saved.size(), static_cast<size_t>(kStateSize));
  // Offsets are 8 times the id: 16 for parameter 2, 80 for 10 and 56 for 7.
  EXPECT_NEAR(readDouble(saved, 16), 100.0, 1e-9);
  EXPECT_NEAR(readDouble(saved, 80), -20.0, 1e-9);
  EXPECT_EQ(readDouble(saved, 56), 1.0);
  // Host bypass on is a 32-bit 1, least significant byte first.
  EXPECT_EQ(std::vector<char>(saved.end() - 4, saved.end()), (std::vector<char>{1, 0, 0, 0}));

  // Restoring the fresh state also turns the host bypass off again.
  ASSERT_EQ(setState(fresh), kResultOk);
  EXPECT_EQ(state(), fresh);
  EXPECT_EQ(ctl()->getParamNormalized(kHostBypass), 0.0);
  // Restored twice in a row, as the validator does.
  ASSERT_EQ(setState(saved), kResultOk);
  ASSERT_EQ(setState(saved), kResultOk);
  // The controller side accepts the same bytes and then reports the same state.
  EXPECT_EQ(ctl()->setComponentState(MemoryStream::make(saved, true).get()), kResultOk);
  EXPECT_EQ(state(), saved);
  EXPECT_EQ(ctl()->getParamNormalized(kHostBypass), 1.0);
  EXPECT_NEAR(plain(2), 100.0, 1e-9);
}

TEST_F(Vst3Plugin, RestoredValuesAreRoundedAndClamped) {
  auto bytes = state();
  // Each value is out of range or not on a step: 170 Hz clamps to 160, -20 to -6, LFE's 0.4 rounds
  // to 0 and SubSolo's 1.7 ends at 1.
  writeDouble(bytes, 8 * 2, 170.0); // Fill Below
  writeDouble(bytes, 8 * 3, -20.0); // Output Trim
  writeDouble(bytes, 8 * 5, 0.4);   // LFE
  writeDouble(bytes, 8 * 7, 1.7);   // SubSolo
  ASSERT_EQ(setState(bytes), kResultOk);
  EXPECT_NEAR(plain(2), 160.0, 1e-9);
  EXPECT_NEAR(plain(3), -6.0, 1e-9);
  EXPECT_EQ(plain(5), 0.0);
  EXPECT_EQ(plain(7), 1.0);
}

TEST_F(Vst3Plugin, BadStatesAreRefusedAndChangeNothing) {
  // Changes parameter 1 from its default, so a refused state that still reset values would show in
  // the comparison.
  setPlain(1, 4.0);
  const auto good = state();
  auto withValue = [&](int index, double v) {
    auto b = good;
    writeDouble(b, 8 * index, v);
    // Any partial application of a refused state would switch the host bypass on and show in
    // state().
    b[kStateSize - 4] = 1; // would switch the host bypass on
    return b;
  };
  auto withBypassFlag = [&](char flag) {
    auto b = good;
    b[kStateSize - 4] = flag;
    return b;
  };
  struct Case {
    const char* what;
    std::vector<char> bytes;
  } cases[] = {
      {"empty", {}},
      {"short by one byte", std::vector<char>(good.begin(), good.end() - 1)},
      {"values only", std::vector<char>(good.begin(), good.begin() + 8 * kNumParams)},
      {"long by one byte",
       [&] {
         auto b = good;
         b.push_back(0);
         return b;
       }()},
      {"twice the state",
       [&] {
         auto b = good;
         b.insert(b.end(), good.begin(), good.end());
         return b;
       }()},
      {"not a number", withValue(2, std::nan(""))},
      {"infinite", withValue(10, -INFINITY)},
      {"host bypass flag 2", withBypassFlag(2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(setState(c.bytes), kResultFalse) << c.what;
    EXPECT_EQ(state(), good) << c.what;
  }
  // A null stream is an invalid argument rather than a refused state.
  EXPECT_EQ(comp()->setState(nullptr), kInvalidArgument);
}

// --- latency, host bypass, arrangements -----------------------------------------

TEST_F(Vst3Plugin, LatencyIsReportedWithARestart) {
  // Before any set-up there is no latency.
  EXPECT_EQ(proc()->getLatencySamples(), 0u);
  plug->componentHandler().takeRestartFlags();
  // Starting at 44100 Hz sets a latency of 8349 and tells the host with a restart.
  EXPECT_EQ(start(), 8349u);
  EXPECT_TRUE(plug->componentHandler().takeRestartFlags() & kLatencyChanged);

  // The same rate again: nothing to report.
  plug->stopProcessing();
  EXPECT_EQ(start(), 8349u);
  // A restart only when the latency has changed.
  EXPECT_FALSE(plug->componentHandler().takeRestartFlags() & kLatencyChanged);

  plug->stopProcessing();
  const uint32 at48k = start(2, kSample32, 48000.0);
  EXPECT_NE(at48k, 8349u);
  // At 48000 Hz the latency is more than 50 ms, that is 2400 samples.
  EXPECT_GT(at48k, static_cast<uint32>(0.05 * 48000));
  EXPECT_TRUE(plug->componentHandler().takeRestartFlags() & kLatencyChanged);
}

// With the plug-in's own Bypass the engine gives the dry input one latency
// later; the host bypass must give the same timing, also when it is switched
// on in the middle of a stream.
TEST_F(Vst3Plugin, HostBypassPassesTheInputDelayedByTheLatency) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    // A fresh instance per channel count, so no history or bypass carries over.
    plug = vst3test::makeInstance();
    ASSERT_TRUE(plug);
    // Sets the plug-in's Bypass on the controller and sends it with the first block, so the engine
    // outputs the dry input delayed by the latency.
    setPlain(0, 1.0);
    plug->inputChanges().add(0, 0, 1.0);
    const uint32 latency = start(channels);
    ASSERT_EQ(latency, 8349u);

    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> input(3 * latency);
    for (float& x : input)
      x = dist(rng);
    // The first latency + 1000 frames run with the host bypass off, in blocks of 1000.
    auto out = run(std::vector<float>(input.begin(), input.begin() + latency + 1000), channels, 1000);
    // The host bypass goes on with the next block, which then runs in blocks of 777 so the switch
    // and the block edges do not line up.
    plug->inputChanges().add(kHostBypass, 0, 1.0);
    auto rest = run(std::vector<float>(input.begin() + latency + 1000, input.end()), channels, 777);
    EXPECT_EQ(ctl()->getParamNormalized(kHostBypass), 1.0);
    out.insert(out.end(), rest.begin(), rest.end());

    ASSERT_EQ(out.size(), input.size());
    // Silence for the first latency frames, then the input one latency later, with no gap or jump
    // where the host bypass took over.
    for (size_t i = 0; i < latency; ++i)
      ASSERT_EQ(out[i], 0.0f) << i;
    for (size_t i = latency; i < out.size(); ++i)
      ASSERT_NEAR(out[i], input[i - latency], 1e-6f) << i;
  }
}

TEST_F(Vst3Plugin, HostBypassIn64BitsIsExact) {
  ASSERT_EQ(proc()->canProcessSampleSize(kSample64), kResultOk);
  ASSERT_EQ(ctl()->setParamNormalized(kHostBypass, 1.0), kResultOk);
  const uint32 latency = start(2, kSample64);
  std::vector<double> input(latency + 500, 0.0);
  // A value that needs double precision; the host bypass must pass it bit for bit.
  input[3] = 0.123456789012345;
  input[400] = -1.0;
  const auto out = run(input, 2, 512);
  for (size_t i = 0; i < out.size(); ++i)
    EXPECT_EQ(out[i], i >= latency ? input[i - latency] : 0.0) << i;
}

TEST_F(Vst3Plugin, MonoAndStereoArrangementsOnly) {
  const SpeakerArrangement mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo;
  const SpeakerArrangement surround = 0x37, lr_c = 0x7, empty = SpeakerArr::kEmpty;
  struct Case {
    const char* what;
    std::vector<SpeakerArrangement> ins, outs;
    tresult result;
  } cases[] = {
      {"mono", {mono}, {mono}, kResultTrue},
      {"stereo", {stereo}, {stereo}, kResultTrue},
      {"mono to stereo", {mono}, {stereo}, kResultFalse},
      {"stereo to mono", {stereo}, {mono}, kResultFalse},
      {"5.0", {surround}, {surround}, kResultFalse},
      {"three channels", {lr_c}, {lr_c}, kResultFalse},
      {"empty", {empty}, {empty}, kResultFalse},
      {"no buses", {}, {}, kResultFalse},
      {"two input buses", {stereo, stereo}, {stereo}, kResultFalse},
  };
  EXPECT_EQ(comp()->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(comp()->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(comp()->getBusCount(kEvent, kInput), 0);
  // The arrangement before any change; refused cases must leave it as it was.
  SpeakerArrangement current = stereo;
  for (const Case& c : cases) {
    auto ins = c.ins, outs = c.outs;
    EXPECT_EQ(proc()->setBusArrangements(
                  ins.data(), static_cast<int32>(ins.size()), outs.data(), static_cast<int32>(outs.size())),
              c.result)
        << c.what;
    // Only accepted arrangements change the current one, and they have equal input and output.
    if (c.result == kResultTrue)
      current = c.ins[0];
    for (BusDirection dir : {kInput, kOutput}) {
      SpeakerArrangement arr = 0;
      ASSERT_EQ(proc()->getBusArrangement(dir, 0, arr), kResultTrue) << c.what;
      EXPECT_EQ(arr, current) << c.what;
      BusInfo bus{};
      ASSERT_EQ(comp()->getBusInfo(kAudio, dir, 0, bus), kResultTrue) << c.what;
      // The bus channel count follows the arrangement: 1 for mono, 2 for stereo.
      EXPECT_EQ(bus.channelCount, SpeakerArr::getChannelCount(current)) << c.what;
      EXPECT_EQ(bus.busType, kMain);
      EXPECT_EQ(bus.flags, BusInfo::kDefaultActive);
      EXPECT_EQ(vst3host::toUtf8(bus.name), ""); // buses have no names
    }
  }
  BusInfo bus{};
  EXPECT_NE(comp()->getBusInfo(kAudio, kInput, 1, bus), kResultOk);
  SpeakerArrangement arr = 0;
  EXPECT_NE(proc()->getBusArrangement(kOutput, 1, arr), kResultOk);
}

// Every preparation (set-up, stopping, activation) starts the engine and the
// host bypass line from silence: an impulse fed before it never comes out.
TEST_F(Vst3Plugin, PreparationsClearTheAudioHistory) {
  struct Case {
    const char* what;
    bool hostBypass;
    std::function<void(Vst3Plugin&)> prepare;
  } cases[] = {
      {"setProcessing(false)",
       false,
       [](Vst3Plugin& t) {
         t.proc()->setProcessing(false);
         t.proc()->setProcessing(true);
       }},
      {"setupProcessing",
       false,
       [](Vst3Plugin& t) {
         ProcessSetup setup{kRealtime, kSample32, 8192, 44100.0};
         t.comp()->setActive(false);
         t.proc()->setupProcessing(setup);
         t.comp()->setActive(true);
       }},
      {"setActive cycle",
       false,
       [](Vst3Plugin& t) {
         t.comp()->setActive(false);
         t.comp()->setActive(true);
       }},
      {"setProcessing(false), host bypass",
       true,
       [](Vst3Plugin& t) {
         t.proc()->setProcessing(false);
         t.proc()->setProcessing(true);
       }},
  };
  for (const Case& c : cases) {
    // A fresh instance per case, so only the preparation under test can clear the history.
    plug = vst3test::makeInstance();
    ASSERT_TRUE(plug);
    // The plug-in's own Bypass, set on the controller and sent to the engine, makes the impulse
    // come out unchanged one latency later if it survives.
    setPlain(0, 1.0);
    plug->inputChanges().add(0, 0, 1.0);
    plug->inputChanges().add(kHostBypass, 0, c.hostBypass ? 1.0 : 0.0);
    const uint32 latency = start();
    // With a latency of 8349 the impulse at 10 cannot appear in these 1000 frames.
    auto before = run(impulse(1000, 10), 2, 1000);
    c.prepare(*this);
    // Had the history survived, the impulse would appear at 10 + 8349 - 1000 = 7359, inside these
    // latency + 100 frames.
    auto after = run(std::vector<float>(latency + 100, 0.0f), 2, 4096);
    for (float x : before)
      ASSERT_EQ(x, 0.0f) << c.what;
    for (size_t i = 0; i < after.size(); ++i)
      ASSERT_EQ(after[i], 0.0f) << c.what << " at " << i;
  }
}

// --- automation ----------------------------------------------------------------------

// The plug-in's own Bypass gives the dry sample unchanged (no high-pass, no
// trim, no sub), so the output shows which value the engine had for the block.
TEST_F(Vst3Plugin, AutomationTakesTheLastPointBeforeTheBlock) {
  const uint32 latency = start();
  ASSERT_EQ(latency, 8349u);
  struct Case {
    const char* what;
    std::vector<std::pair<int32, double>> points;
    bool bypassed;
  } cases[] = {
      {"off then on", {{0, 0.0}, {8000, 1.0}}, true},
      {"on then off", {{0, 1.0}, {8000, 0.0}}, false},
  };
  for (const Case& c : cases) {
    plug->stopProcessing();
    start();
    // Both points lie in the first block of 8192 frames: a change at 0 and one at 8000.
    for (auto [offset, value] : c.points)
      plug->inputChanges().add(0, offset, value);
    const auto out = run(impulse(latency + 10), 2, 8192);
    // The impulse at 0 comes out at the latency exactly, at 1.0, only when the engine was
    // bypassed.
    EXPECT_EQ(out[latency] == 1.0f, c.bypassed) << c.what << ": " << out[latency];
    EXPECT_EQ(ctl()->getParamNormalized(0), c.bypassed ? 1.0 : 0.0) << c.what;
  }
}

TEST_F(Vst3Plugin, ControllerSideValuesDoNotReachTheEngine) {
  const uint32 latency = start();
  ASSERT_EQ(ctl()->setParamNormalized(0, 1.0), kResultOk);
  EXPECT_EQ(ctl()->getParamNormalized(0), 1.0);
  const auto out = run(impulse(latency + 10), 2, 8192);
  // Set on the controller alone, Bypass never reaches the engine, so the impulse is not passed
  // dry.
  EXPECT_NE(out[latency], 1.0f);
}

// --- odd calls ---------------------------------------------------------------------------

struct RawBuffers {
  explicit RawBuffers(int frames, float fill = 0.25f)
      : data{std::vector<float>(frames, fill), std::vector<float>(frames, fill)}, ptrs{data[0].data(),
                                                                                       data[1].data()} {}
  std::vector<float> data[2];
  float* ptrs[2];
};

// Builds ProcessData directly, without the test host's process, so tests can pass null or odd
// buses; fields not set stay zero.
tresult processRaw(IAudioProcessor* p, int32 n, AudioBusBuffers* in, int32 nIn, AudioBusBuffers* out,
                   int32 nOut, IParameterChanges* changes = nullptr, int32 sampleSize = kSample32) {
  ProcessData data{};
  data.symbolicSampleSize = sampleSize;
  data.numSamples = n;
  data.numInputs = nIn;
  data.numOutputs = nOut;
  data.inputs = in;
  data.outputs = out;
  data.inputParameterChanges = changes;
  return p->process(data);
}

TEST_F(Vst3Plugin, ProcessBeforeSetUpGivesSilence) {
  RawBuffers in(64), out(64, 7.0f);
  // Two channels, no silence flags, and the 32-bit channel pointers.
  AudioBusBuffers inBus{2, 0, {in.ptrs}}, outBus{2, 0, {out.ptrs}};
  // Before any set-up, process still succeeds and overwrites the 7.0 with silence.
  EXPECT_EQ(processRaw(proc(), 64, &inBus, 1, &outBus, 1), kResultOk);
  for (auto& ch : out.data)
    for (float x : ch)
      ASSERT_EQ(x, 0.0f);
  // After deactivation too.
  start();
  plug->stopProcessing();
  std::fill(out.data[0].begin(), out.data[0].end(), 7.0f);
  EXPECT_EQ(processRaw(proc(), 64, &inBus, 1, &outBus, 1), kResultOk);
  // After stopping, process again writes silence over the 7.0.
  EXPECT_EQ(out.data[0][10], 0.0f);
}

TEST_F(Vst3Plugin, ProcessCopesWithMissingBuffers) {
  start();
  auto changes = ParameterChanges::make();
  RawBuffers in(64), out(64);
  float* nulls[2] = {nullptr, nullptr};
  AudioBusBuffers inBus{2, 0, {in.ptrs}}, outBus{2, 0, {out.ptrs}};
  // A bus with no channels, one whose channel pointers are null, and one whose pointer list is
  // null.
  AudioBusBuffers noChannels{0, 0, {in.ptrs}}, nullChannels{2, 0, {nulls}}, nullList{2, 0, {nullptr}};
  struct Case {
    const char* what;
    int32 n;
    AudioBusBuffers* in;
    int32 nIn;
    AudioBusBuffers* out;
    int32 nOut;
  } cases[] = {
      {"zero frames, no buffers", 0, nullptr, 0, nullptr, 0},
      {"zero frames with buffers", 0, &inBus, 1, &outBus, 1},
      {"zero channels", 0, &noChannels, 0, &noChannels, 0},
      {"no inputs", 64, nullptr, 0, &outBus, 1},
      {"numInputs 0 with pointers", 64, &inBus, 0, &outBus, 1},
      {"no outputs", 64, &inBus, 1, nullptr, 0},
      {"numOutputs 0 with pointers", 64, &inBus, 1, &outBus, 0},
      {"null channel pointers", 64, &nullChannels, 1, &nullChannels, 1},
      {"null channel list", 64, &nullList, 1, &nullList, 1},
      {"input bus without channels", 64, &noChannels, 1, &outBus, 1},
  };
  for (const Case& c : cases) {
    changes->clear();
    // A change of parameter 1 to 0.3 goes with every case, so every case must still take parameter
    // changes.
    changes->add(1, 0, 0.3);
    EXPECT_EQ(processRaw(proc(), c.n, c.in, c.nIn, c.out, c.nOut, changes.get()), kResultOk) << c.what;
  }
  // The change was taken even without audio.
  EXPECT_NEAR(ctl()->getParamNormalized(1), 0.3, 1e-12);
}

TEST_F(Vst3Plugin, EveryBlockSizeUpTo8191) {
  // Declares a maximum block of 1024 while the test sends blocks up to 8191.
  start(2, kSample32, 44100.0, 1024);
  // A fixed seed keeps the random block sizes the same on every run.
  std::mt19937 rng(20261212);
  std::uniform_int_distribution<int32> size(0, 8191);
  std::vector<int32> sizes = {1, 2, 63, 1024, 1025, 8191};
  for (int i = 0; i < 20; ++i)
    sizes.push_back(size(rng));
  RawBuffers in(8191), out(8191);
  AudioBusBuffers inBus{2, 0, {in.ptrs}}, outBus{2, 0, {out.ptrs}};
  for (int32 n : sizes) {
    // NaN marks the frames: each of the n processed must become finite and frame n must stay NaN.
    std::fill(out.data[0].begin(), out.data[0].end(), NAN);
    ASSERT_EQ(processRaw(proc(), n, &inBus, 1, &outBus, 1), kResultOk) << n;
    for (int32 i = 0; i < n; ++i)
      ASSERT_TRUE(std::isfinite(out.data[0][i])) << n << " frame " << i;
    // Nothing past the block is touched.
    if (n < 8191) {
      ASSERT_TRUE(std::isnan(out.data[0][n])) << n;
    }
  }
}

TEST_F(Vst3Plugin, SampleRates) {
  struct Case {
    double rate;
    bool accepted;
  } cases[] = {
      {1234.5678, true},
      {12345.678, true},
      {22050, true},
      {44100, true},
      {48000, true},
      {96000, true},
      {192000, true},
      {384000, true},
      {123456.78, true},
      {1234567.8, true},
      {0.0, false},
      {-44100, false},
      {std::nan(""), false},
      {INFINITY, false},
  };
  RawBuffers in(64), out(64);
  AudioBusBuffers inBus{2, 0, {in.ptrs}}, outBus{2, 0, {out.ptrs}};
  uint32 lastLatency = 0;
  for (const Case& c : cases) {
    // Each accepted rate is set up, activated, run for one 64-frame block and deactivated.
    ProcessSetup setup{kRealtime, kSample32, 64, c.rate};
    EXPECT_EQ(proc()->setupProcessing(setup) == kResultOk, c.accepted) << c.rate;
    if (!c.accepted) {
      // A refused rate leaves the latency of the last accepted one.
      EXPECT_EQ(proc()->getLatencySamples(), lastLatency) << c.rate;
      continue;
    }
    ASSERT_EQ(comp()->setActive(true), kResultOk) << c.rate;
    ASSERT_EQ(proc()->setProcessing(true), kResultOk);
    EXPECT_EQ(processRaw(proc(), 64, &inBus, 1, &outBus, 1), kResultOk) << c.rate;
    lastLatency = proc()->getLatencySamples();
    // At least 50 ms of latency at every rate.
    EXPECT_GE(lastLatency, static_cast<uint32>(0.05 * c.rate)) << c.rate;
    EXPECT_EQ(proc()->setProcessing(false), kResultOk);
    EXPECT_EQ(comp()->setActive(false), kResultOk);
  }
}

TEST_F(Vst3Plugin, RedundantAndRepeatedLifecycleCalls) {
  EXPECT_EQ(comp()->setActive(false), kResultOk);
  EXPECT_EQ(comp()->setActive(false), kResultOk);
  EXPECT_EQ(comp()->activateBus(kAudio, kInput, 0, false), kResultOk);
  EXPECT_EQ(comp()->activateBus(kAudio, kInput, 0, false), kResultOk);
  // There is no second input bus to activate.
  EXPECT_NE(comp()->activateBus(kAudio, kInput, 1, true), kResultOk);
  EXPECT_EQ(proc()->canProcessSampleSize(kSample32), kResultTrue);
  // 2 is not a symbolic sample size.
  EXPECT_EQ(proc()->canProcessSampleSize(2), kResultFalse);
  // A second initialize without terminate is refused; terminate then
  // initialize on the live object works every time.
  EXPECT_EQ(comp()->initialize(&plug->hostApplication()), kResultFalse);
  // A value set before the terminate and initialize cycles must survive them, as checked below.
  setPlain(2, 120.0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(comp()->terminate(), kResultOk);
    EXPECT_EQ(comp()->initialize(&plug->hostApplication()), kResultOk);
    // Each initialize is followed by setting the component handler again, as a host would.
    EXPECT_EQ(ctl()->setComponentHandler(&plug->componentHandler()), kResultOk);
  }
  EXPECT_EQ(ctl()->getParameterCount(), 13);
  EXPECT_NEAR(plain(2), 120.0, 1e-9);
  const uint32 latency = start();
  // After the cycles the engine starts as new, with the same latency at 44100 Hz.
  EXPECT_EQ(latency, 8349u);
  plug->stopProcessing();
  EXPECT_EQ(comp()->setActive(false), kResultOk);
}

} // namespace
