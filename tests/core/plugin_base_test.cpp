/*
 * Checks the plug-in base through TestPlug, which logs each framework callback as a string in
 * mCalls. Each test drives a public entry point and then compares three things with what it
 * expects: the call log, the stored parameter values and the return codes. Pass builds the log
 * expected from one pass over all parameters, ChunkOf packs doubles into a chunk in order, and
 * Values reads every parameter's current value. The tests cover identity taken from the
 * configuration, change forwarding, parameter serialisation and restore, presets, and the routes
 * an edit takes between editor, host and engine.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#include "IPlugAPIBase.h"
#include "test_plug.h"

namespace {
// Builds the log of one pass over n parameters: for each index, "change i" and then "<kind> i".
// For example, Pass("ui", 2) gives change 0, ui 0, change 1, ui 1.
std::vector<std::string> Pass(const char* kind, int n) {
  std::vector<std::string> calls;
  for (int i = 0; i < n; ++i) {
    calls.push_back(std::string("change ") + std::to_string(i));
    calls.push_back(std::string(kind) + " " + std::to_string(i));
  }
  return calls;
}

// Writes the values with PutDouble in list order, so an empty list gives an empty chunk and three
// values give 24 bytes.
iplug::IByteChunk ChunkOf(std::initializer_list<double> values) {
  iplug::IByteChunk chunk;
  for (double v : values)
    chunk.PutDouble(v);
  return chunk;
}

// Reads Value() for each index from 0 to NParams()-1 in order, so position i in the result is
// parameter i of ETestParams.
std::vector<double> Values(const TestPlug& plug) {
  std::vector<double> values;
  for (int i = 0; i < plug.NParams(); ++i)
    values.push_back(plug.GetParam(i)->Value());
  return values;
}
} // namespace

TEST(PluginBase, TakesItsIdentityFromTheConfiguration) {
  TestPlug plug;
  EXPECT_EQ(plug.NParams(), kTestNumParams);
  EXPECT_EQ(plug.NPresets(), 3);
  EXPECT_STREQ(plug.GetPluginName(), "Test Plug");
  EXPECT_STREQ(plug.GetProductName(), "Test Product");
  EXPECT_STREQ(plug.GetMfrName(), "Test Maker");
  EXPECT_STREQ(plug.GetBundleID(), "com.test.plug");
  // The decimal form is major*10000 + minor*100 + patch: 2*10000 + 1*100 + 3 = 20103, matching the
  // string 2.1.3.
  EXPECT_EQ(plug.GetPluginVersion(false), 0x00020103);
  EXPECT_EQ(plug.GetPluginVersion(true), 20103);
  WDL_String version;
  plug.GetPluginVersionStr(version);
  EXPECT_STREQ(version.Get(), "2.1.3");
  EXPECT_EQ(plug.GetUniqueID(), 0x54737431u);
  EXPECT_EQ(plug.GetMfrID(), 0x4D616B72u);
  EXPECT_EQ(plug.GetLatency(), 7);
  EXPECT_EQ(plug.GetEditorWidth(), 300);
  // GetMaxHeight follows maxEditorHeight (400), not editorHeight (200).
  EXPECT_EQ(plug.GetMaxHeight(), 400);
  // kTestNumParams is one past the last index, so it and -1 are both out of range and give null.
  EXPECT_EQ(plug.GetParam(kTestNumParams), nullptr);
  EXPECT_EQ(plug.GetParam(-1), nullptr);
}

TEST(PluginBase, ThreeArgumentChangeForwardsToTheOneArgumentForm) {
  TestPlug plug;
  // TestPlug's override logs and calls the base, which passes on only the index; the source and
  // sample offset do not reach the one-argument form.
  plug.OnParamChange(kTestGain, iplug::kHost, 12);
  ASSERT_EQ(plug.mForwarded.size(), 1u);
  EXPECT_EQ(plug.mForwarded[0], kTestGain);
}

TEST(PluginBase, InitialisationPassVisitsEveryIndexInOrder) {
  TestPlug plug;
  // Initialize runs the change callback and then the UI callback for each index from 0 upward.
  plug.Initialize();
  EXPECT_EQ(plug.mCalls, Pass("ui", kTestNumParams));
}

TEST(Serialisation, WritesEveryValueAsLittleEndianDoubles) {
  TestPlug plug;
  // kTestGain is index 1, so with 8 bytes per value its double starts at byte 8.
  plug.GetParam(kTestGain)->Set(-1.5);
  iplug::IByteChunk chunk;
  ASSERT_TRUE(plug.SerializeParams(chunk));
  // Three parameters at 8 bytes each, 24 bytes in all, with no header.
  ASSERT_EQ(chunk.Size(), kTestNumParams * 8);
  // -1.5 is 0xBFF8000000000000: low bytes first.
  const uint8_t expected[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0xBF};
  EXPECT_EQ(std::memcmp(chunk.GetData() + 8, expected, 8), 0);
  double value = 0;
  // GetDouble returns the position after the read, so reading at 16 (the frequency, index 2)
  // returns 24 and yields the default 200.
  EXPECT_EQ(chunk.GetDouble(&value, 16), 24);
  EXPECT_EQ(value, 200.0);
}

TEST(Serialisation, RestoreRoundsClampsStoresThenResetsEveryParameter) {
  TestPlug plug;
  // The switch is an enum, so 0.4 rounds to 0; 30 dB is above the gain's 12 dB top and is clamped;
  // 900 Hz is in range. The return value is the offset just past the three doubles.
  const int end = plug.UnserializeParams(ChunkOf({0.4, 30.0, 900.0}), 0);
  EXPECT_EQ(end, 24);
  EXPECT_EQ(Values(plug), (std::vector<double>{0.0, 12.0, 900.0}));
  EXPECT_EQ(plug.mCalls, Pass("ui", kTestNumParams));

  plug.mCalls.clear();
  // 1.7 rounds to 2 and clamps to the switch's top of 1; -30 clamps to -12; 5 Hz clamps to 20.
  plug.UnserializeParams(ChunkOf({1.7, -30.0, 5.0}), 0);
  EXPECT_EQ(Values(plug), (std::vector<double>{1.0, -12.0, 20.0}));
  EXPECT_EQ(plug.mCalls, Pass("ui", kTestNumParams)) << "calls even without a change";
}

TEST(Serialisation, RefusesAShortChunkOrAValueThatIsNotFiniteWhole) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each chunk is either shorter than three doubles or holds a NaN or infinity, placed in the
  // first, middle or last slot.
  const iplug::IByteChunk refused[] = {
      ChunkOf({}),
      ChunkOf({0.0, 1.0}),
      ChunkOf({0.0, 1.0, nan}),
      ChunkOf({nan, 1.0, 100.0}),
      ChunkOf({0.0, inf, 100.0}),
      ChunkOf({0.0, 1.0, -inf}),
  };
  for (const iplug::IByteChunk& chunk : refused) {
    TestPlug plug;
    // The gain is moved off its default so that an unchanged result proves nothing was written,
    // not even values that come before the bad one.
    plug.GetParam(kTestGain)->Set(3.0);
    const std::vector<double> before = Values(plug);
    EXPECT_EQ(plug.UnserializeParams(chunk, 0), -1);
    EXPECT_EQ(Values(plug), before);
    EXPECT_TRUE(plug.mCalls.empty());
  }
}

TEST(Serialisation, ReadsFromAnOffsetAndLeavesTrailingBytes) {
  TestPlug plug;
  iplug::IByteChunk chunk;
  chunk.PutInt32(42);
  chunk.PutDouble(0);
  chunk.PutDouble(2.5);
  chunk.PutDouble(1000);
  chunk.PutInt32(1);
  EXPECT_EQ(plug.UnserializeParams(chunk, 4), 28);
  EXPECT_EQ(plug.GetParam(kTestGain)->Value(), 2.5);
  // The chunk is 4 + 24 + 4 = 32 bytes, so from offset 12 only 20 bytes remain, fewer than the 24
  // needed.
  EXPECT_EQ(plug.UnserializeParams(chunk, 12), -1) << "only 20 bytes from 12";
}

TEST(Serialisation, DirectStateMustHaveExactlyTheParametersLength) {
  TestPlug plug;
  iplug::IByteChunk saved;
  plug.GetParam(kTestFreq)->Set(440);
  ASSERT_TRUE(plug.SaveState(saved));

  TestPlug other;
  iplug::IByteChunk longer = saved;
  longer.PutInt32(0);
  // A state 4 bytes longer than the parameters is refused whole, so the frequency keeps its
  // default 200.
  EXPECT_FALSE(other.RestoreState(longer));
  EXPECT_EQ(other.GetParam(kTestFreq)->Value(), 200.0);
  ASSERT_TRUE(other.RestoreState(saved));
  EXPECT_EQ(other.GetParam(kTestFreq)->Value(), 440.0);
  // A successful restore ends with OnRestoreState, after the parameter pass.
  EXPECT_EQ(other.mCalls.back(), "restore");
}

TEST(Presets, NamedParametersAreReadByTheirKind) {
  TestPlug plug;
  plug.GetParam(kTestGain)->Set(-3.0);
  // Fills slot 0 with the current values: switch 1, gain -3, frequency 200.
  ASSERT_TRUE(plug.MakeDefaultPreset("Default", 1));
  // The switch takes an int, the others doubles; the frequency is unnamed.
  ASSERT_TRUE(plug.MakePresetFromNamedParams("Named", 2, kTestSwitch, 0, kTestGain, 6.5));
  // 5000 Hz lies outside 20..2000 but is stored as given; it is clamped only when the preset is
  // recalled.
  ASSERT_TRUE(plug.MakePresetFromNamedParams("Stored raw", 1, kTestFreq, 5000.0));
  // All three slots are now filled, so a fourth preset is refused.
  EXPECT_FALSE(plug.MakePresetFromNamedParams("No slot", 1, kTestGain, 1.0));

  EXPECT_STREQ(plug.GetPresetName(0), "Default");
  EXPECT_STREQ(plug.GetPresetName(1), "Named");
  // An index past the filled slots gives an empty name.
  EXPECT_STREQ(plug.GetPresetName(3), "");

  plug.GetParam(kTestFreq)->Set(1000.0);
  ASSERT_TRUE(plug.RestorePreset(1));
  // A parameter missing from the named list takes its default (frequency 200), not the 1000 set
  // just before the recall.
  EXPECT_EQ(Values(plug), (std::vector<double>{0.0, 6.5, 200.0}));
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 1);

  ASSERT_TRUE(plug.RestorePreset("Stored raw"));
  EXPECT_EQ(Values(plug), (std::vector<double>{1.0, -3.0, 2000.0})) << "clamped at recall";

  plug.mCalls.clear();
  ASSERT_TRUE(plug.RestorePreset(0));
  EXPECT_EQ(Values(plug), (std::vector<double>{1.0, -3.0, 200.0}));
  // A preset recall logs the full change-then-UI pass and then one restore.
  std::vector<std::string> expected = Pass("ui", kTestNumParams);
  expected.push_back("restore");
  EXPECT_EQ(plug.mCalls, expected);
}

TEST(Presets, EmptyOrUnknownSlotsAreNotRestored) {
  TestPlug plug;
  plug.MakeDefaultPreset("Only", 1);
  // Slot 1 exists but was never filled, so it is refused like -1 and 99, and none of these
  // refusals logs anything.
  EXPECT_FALSE(plug.RestorePreset(1));
  EXPECT_FALSE(plug.RestorePreset(-1));
  EXPECT_FALSE(plug.RestorePreset(99));
  EXPECT_FALSE(plug.RestorePreset("Missing"));
  EXPECT_TRUE(plug.mCalls.empty());
  EXPECT_TRUE(plug.IsPresetInitialized(0));
  EXPECT_FALSE(plug.IsPresetInitialized(1));
}

TEST(Presets, APresetValueThatIsNotFiniteIsRefusedAtRecall) {
  TestPlug plug;
  ASSERT_TRUE(plug.MakePresetFromNamedParams(
      "Broken", 2, kTestGain, 4.0, kTestFreq, std::numeric_limits<double>::quiet_NaN()));
  // The NaN is accepted when stored but refused at recall, and the whole preset is dropped, so the
  // gain stays 0 instead of taking 4.
  EXPECT_FALSE(plug.RestorePreset(0));
  EXPECT_EQ(Values(plug), (std::vector<double>{1.0, 0.0, 200.0}));
  EXPECT_TRUE(plug.mCalls.empty());
}

TEST(Presets, AnUnknownIndexEndsTheNamedList) {
  TestPlug plug;
  // 17 is not a parameter index, so reading stops there: the gain before it becomes 2, and the
  // switch after it keeps its default 1.
  ASSERT_TRUE(plug.MakePresetFromNamedParams("Partial", 3, kTestGain, 2.0, 17, 1.0, kTestSwitch, 0));
  ASSERT_TRUE(plug.RestorePreset(0));
  EXPECT_EQ(Values(plug), (std::vector<double>{1.0, 2.0, 200.0}));
}

TEST(PlugAPIBase, AnEditInformsTheHostBeforeTheEngineHearsOfIt) {
  TestPlug plug;
  plug.BeginInformHostOfParamChangeFromUI(kTestGain);
  plug.SendParameterValueFromUI(kTestGain, 0.75);
  plug.EndInformHostOfParamChangeFromUI(kTestGain);
  // SendParameterValueFromUI takes a normalised value: 0.75 over -12..12 dB gives -12 + 0.75*24 =
  // 6 dB.
  const std::vector<std::string> expected = {"begin 1", "inform 1", "change 1", "ui 1", "end 1"};
  EXPECT_EQ(plug.mCalls, expected);
  EXPECT_DOUBLE_EQ(plug.GetParam(kTestGain)->Value(), 6.0);
  ASSERT_EQ(plug.mInformed.size(), 1u);
  // The host is told the normalised 0.75, not the 6 dB.
  EXPECT_DOUBLE_EQ(plug.mInformed[0].second, 0.75);

  plug.mCalls.clear();
  // A NaN value and an index past the parameters are both dropped, with no callback and no change.
  plug.SetParameterValue(kTestGain, std::numeric_limits<double>::quiet_NaN());
  plug.SetParameterValue(99, 0.5);
  EXPECT_TRUE(plug.mCalls.empty());
  EXPECT_DOUBLE_EQ(plug.GetParam(kTestGain)->Value(), 6.0);
}

TEST(PlugAPIBase, HostAutomationStoresTheValueAndCallsTheChange) {
  TestPlug plug;
  // The value is normalised, and 0.2 on the two-state switch gives 0. Only the change callback
  // runs, with no UI callback.
  EXPECT_TRUE(plug.SetParameterFromHost(kTestSwitch, 0.2));
  EXPECT_EQ(plug.GetParam(kTestSwitch)->Value(), 0.0);
  EXPECT_EQ(plug.mCalls, std::vector<std::string>{"change 0"});
  // Infinity and index 3, one past the last, return false and log nothing further.
  EXPECT_FALSE(plug.SetParameterFromHost(kTestSwitch, std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(plug.SetParameterFromHost(3, 0.5));
  EXPECT_EQ(plug.mCalls.size(), 1u);
}

TEST(PlugAPIBase, AValueSentFromTheDelegateReachesOnlyTheUISide) {
  TestPlug plug;
  // From the delegate only the UI callback runs: no change call, and nothing is forwarded to the
  // one-argument form.
  plug.SendParameterValueFromDelegate(kTestGain, 0.25, true);
  EXPECT_EQ(plug.mCalls, std::vector<std::string>{"ui 1"});
  EXPECT_TRUE(plug.mForwarded.empty());
}
