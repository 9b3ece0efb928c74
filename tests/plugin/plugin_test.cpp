// The plug-in object as a host sees it: configuration, parameters, presets,
// routing of values into the engine and the preparation for a rate.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "expected_values.h"
#include "plugin_harness.h"

using test::MakePlugin;
using test::SetValue;

namespace {
// Real values of all parameters in index order, the same layout as kDefaults and PresetValues, so
// the vectors compare directly.
std::vector<double> Values(const Umbergrove& plug) {
  std::vector<double> values;
  for (int i = 0; i < plug.NParams(); ++i)
    values.push_back(plug.GetParam(i)->Value());
  return values;
}

// Built once from the expected table, one default per parameter in index order.
const std::vector<double> kDefaults = [] {
  std::vector<double> values;
  for (const expected::Param& p : expected::kParams)
    values.push_back(p.defaultValue);
  return values;
}();

// Copies one preset row of eleven values; preset must be 0 to 10, a row of expected::kPresets.
std::vector<double> PresetValues(int preset) {
  return {std::begin(expected::kPresets[preset].values), std::end(expected::kPresets[preset].values)};
}
} // namespace

TEST(UmbergroveConfig, ReportsItsIdentityAndChannelIO) {
  Umbergrove plug{iplug::InstanceInfo{}};
  EXPECT_EQ(plug.NParams(), 11);
  EXPECT_EQ(plug.NPresets(), 11);
  EXPECT_STREQ(plug.GetChannelIOStr(), "1-1 2-2");
  EXPECT_TRUE(plug.LegalIO(1, 1));
  EXPECT_TRUE(plug.LegalIO(2, 2));
  EXPECT_FALSE(plug.LegalIO(1, 2));
  EXPECT_STREQ(plug.GetPluginName(), "Umbergrove");
  EXPECT_STREQ(plug.GetProductName(), "Umbergrove");
  EXPECT_STREQ(plug.GetMfrName(), "Brackfern");
  EXPECT_EQ(plug.GetPluginVersion(false), 0x00010004);
  EXPECT_EQ(plug.GetUniqueID(), 0x556D6267u); // 'Umbg'
  EXPECT_EQ(plug.GetMfrID(), 0x426B666Eu);    // 'Bkfn'
  EXPECT_EQ(plug.GetLatency(), 0);
  EXPECT_EQ(plug.GetPluginType(), 0);
  EXPECT_FALSE(plug.DoesStateChunks());
  EXPECT_FALSE(plug.DoesMIDIIn());
  EXPECT_TRUE(plug.HasUI());
  // The size limits are half and double the editor size: 400 / 2 = 200 and 400 × 2 = 800 wide, 450
  // / 2 = 225 and 450 × 2 = 900 high.
  EXPECT_EQ(plug.GetEditorWidth(), 400);
  EXPECT_EQ(plug.GetEditorHeight(), 450);
  EXPECT_EQ(plug.GetMinWidth(), 200);
  EXPECT_EQ(plug.GetMaxWidth(), 800);
  EXPECT_EQ(plug.GetMinHeight(), 225);
  EXPECT_EQ(plug.GetMaxHeight(), 900);
  EXPECT_FALSE(plug.GetHostResizeEnabled());
  EXPECT_STREQ(plug.GetBundleID(), "com.Brackfern.vst3.Umbergrove");
}

TEST(UmbergroveConfig, LabelsChannelsAndLeavesBusNamesEmpty) {
  Umbergrove plug{iplug::InstanceInfo{}};
  EXPECT_STREQ(plug.GetChannelLabel(iplug::kInput, 0), "Input-L");
  EXPECT_STREQ(plug.GetChannelLabel(iplug::kInput, 1), "Input-R");
  EXPECT_STREQ(plug.GetChannelLabel(iplug::kOutput, 0), "Output-L");
  EXPECT_STREQ(plug.GetChannelLabel(iplug::kOutput, 1), "Output-R");
  for (iplug::ERoute route : {iplug::kInput, iplug::kOutput}) {
    WDL_String name;
    plug.GetBusName(route, 0, 1, name);
    EXPECT_STREQ(name.Get(), "");
  }
}

TEST(UmbergroveConfig, AnObjectNeverPreparedIsSilentAndDestroyedCleanly) {
  auto plug = std::make_unique<Umbergrove>(iplug::InstanceInfo{});
  plug->Initialize();
  // A host that skips preparation gets silence rather than a fault.
  double in[2][16], out[2][16];
  // Input is nonzero and output starts at 9.0, so all-zero output shows the block was written as
  // silence rather than passed through or left untouched.
  std::fill(&in[0][0], &in[0][0] + 32, 0.5);
  std::fill(&out[0][0], &out[0][0] + 32, 9.0);
  double* ins[] = {in[0], in[1]};
  double* outs[] = {out[0], out[1]};
  plug->ProcessBlock(ins, outs, 16);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(out[c][i], 0.0);
  // Destroying explicitly places any fault in teardown inside this test.
  plug.reset();
}

TEST(UmbergroveParameters, FreshInstanceShowsTheDefaults) {
  Umbergrove plug{iplug::InstanceInfo{}};
  for (int idx = 0; idx < expected::kNumParams; ++idx) {
    const expected::Param& c = expected::kParams[idx];
    const iplug::IParam* param = plug.GetParam(idx);
    EXPECT_STREQ(param->GetName(), c.name);
    WDL_String text;
    param->GetDisplayWithLabel(text);
    EXPECT_EQ(text.Get(), expected::WithLabel(idx, c.defaultText)) << c.name;
    EXPECT_EQ(param->Unit(), iplug::IParam::kUnitCustom) << c.name;
    // Every parameter must be automatable: the cannot-automate flag is clear.
    EXPECT_EQ(param->GetFlags() & iplug::IParam::kFlagCannotAutomate, 0) << c.name;
    EXPECT_STREQ(param->GetGroup(), "") << c.name;
  }
  EXPECT_EQ(Values(plug), kDefaults);
}

TEST(UmbergroveParameters, RangesAndShapes) {
  Umbergrove plug{iplug::InstanceInfo{}};
  for (const expected::ShapePoint& c : expected::kShapePoints) {
    iplug::IParam* param = plug.GetParam(c.param);
    param->SetNormalized(c.normalized);
    EXPECT_NEAR(param->Value(), c.value, c.tolerance) << param->GetName() << " at " << c.normalized;
    if (c.text) {
      WDL_String text;
      param->GetDisplayWithLabel(text);
      EXPECT_EQ(text.Get(), expected::WithLabel(c.param, c.text))
          << param->GetName() << " at " << c.normalized;
    }
  }
  // Sub Level's default of 0 dB sits at (0 + 15) / 25 = 0.6 along its -15 to 10 range, and the
  // power curve turns that into 0.6^(1/0.735) as the normalised default.
  EXPECT_NEAR(
      plug.GetParam(kSubLevel)->GetDefault(true), expected::kParams[kSubLevel].defaultNormalized, 0.0001);

  WDL_String text;
  plug.GetParam(kOutputTrim)->Set(-1.5);
  plug.GetParam(kOutputTrim)->GetDisplayWithLabel(text);
  EXPECT_STREQ(text.Get(), "-1.5 dB");
  plug.GetParam(kFillBelow)->Set(45);
  plug.GetParam(kFillBelow)->GetDisplayWithLabel(text);
  EXPECT_STREQ(text.Get(), "45 Hz");
}

TEST(UmbergroveState, IsElevenLittleEndianDoubles) {
  auto plug = MakePlugin();
  SetValue(*plug, kFillBelow, 100);
  iplug::IByteChunk state;
  ASSERT_TRUE(plug->SaveState(state));
  // Eleven parameters at eight bytes each give 88 bytes; offset 16 is the third double, Fill Below
  // at index 2.
  ASSERT_EQ(state.Size(), 88);
  double fill = 0;
  state.GetDouble(&fill, 16);
  EXPECT_EQ(fill, 100.0);

  auto other = MakePlugin();
  // A second instance restored from those bytes ends with the same values, so the state carries
  // every parameter.
  ASSERT_TRUE(other->RestoreState(state));
  EXPECT_EQ(Values(*other), Values(*plug));
}

TEST(UmbergroveState, RestoreRoundsAndClamps) {
  auto plug = MakePlugin();
  iplug::IByteChunk state;
  for (double v : {1.7, 0.0, 170.0, -20.0, 20.0, 0.4, 1.0, 0.0, 0.0, 0.0, 0.0})
    state.PutDouble(v);
  ASSERT_TRUE(plug->RestoreState(state));
  // Each slot is rounded or clamped on its own: 1.7 for Bypass rounds to 1, Fill Below 170 clamps
  // to 160, Output Trim -20 clamps to -6, and LFE 0.4 rounds to 0.
  EXPECT_EQ(Values(*plug), (std::vector<double>{1, 0, 160, -6, 20, 0, 1, 0, 0, 0, 0}));
}

TEST(UmbergroveState, RefusesABadStateWholeAndTheEngineKeepsItsValues) {
  auto plug = MakePlugin();
  SetValue(*plug, kLFETiming, 20);
  SetValue(*plug, kSubLevel, -6);
  const std::vector<double> before = Values(*plug);
  const int target = plug->GetLFEDelayTarget();
  const float gain = plug->GetSubGain();

  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<iplug::IByteChunk> bad(4);
  // NaN in the last slot, LFE Timing.
  for (double v : {0.0, 3.0, 80.0, 0.0, 20.0, 1.0, 1.0, 0.0, 0.0, 0.0, nan})
    bad[0].PutDouble(v);
  // Infinity in the Sub Level slot.
  for (double v :
       {0.0, std::numeric_limits<double>::infinity(), 80.0, 0.0, 20.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0})
    bad[1].PutDouble(v);
  // Ten and then twelve doubles, on either side of the 88 bytes of a valid state.
  for (int i = 0; i < 10; ++i)
    bad[2].PutDouble(1.0); // 80 bytes
  bad[3] = bad[2];
  bad[3].PutDouble(1.0);
  bad[3].PutDouble(1.0); // 96 bytes
  // Each bad chunk is rejected whole: no parameter changes, and the engine's delay target and sub
  // gain keep the values set before.
  for (const iplug::IByteChunk& chunk : bad) {
    EXPECT_FALSE(plug->RestoreState(chunk));
    EXPECT_EQ(Values(*plug), before);
    EXPECT_EQ(plug->GetLFEDelayTarget(), target);
    EXPECT_EQ(plug->GetSubGain(), gain);
  }
  // A non-finite value from the host is refused in the same way.
  EXPECT_FALSE(plug->SetParameterFromHost(kLFETiming, nan));
  EXPECT_EQ(plug->GetLFEDelayTarget(), target);
}

TEST(UmbergrovePresets, ListsElevenNamesWithoutEmptySlots) {
  Umbergrove plug{iplug::InstanceInfo{}};
  ASSERT_EQ(plug.NPresets(), 11);
  for (int i = 0; i < 11; ++i) {
    EXPECT_TRUE(plug.IsPresetInitialized(i));
    EXPECT_STREQ(plug.GetPresetName(i), expected::kPresets[i].name);
  }
}

TEST(UmbergrovePresets, RecallSetsTheTableValuesAndReleasesBypass) {
  auto plug = MakePlugin();
  for (int i = 0; i < 11; ++i) {
    // Bypass is engaged before each recall; every preset row holds 0 for Bypass, so matching the
    // row shows the recall released it.
    SetValue(*plug, kBypass, 1);
    ASSERT_TRUE(plug->RestorePreset(i));
    EXPECT_EQ(Values(*plug), PresetValues(i)) << plug->GetPresetName(i);
    EXPECT_EQ(plug->GetCurrentPresetIdx(), i);
  }
}

TEST(UmbergrovePresets, RecallReachesTheEngine) {
  auto plug = MakePlugin();
  ASSERT_TRUE(plug->RestorePreset("WoofKick"));
  // WoofKick sets LFE Timing to -50 ms, the lowest, which gives a delay target of 0.
  EXPECT_EQ(plug->GetLFEDelayTarget(), 0);
  ASSERT_TRUE(plug->RestorePreset("ThkBassGtr"));
  // ThkBassGtr has Sub Level 3 dB and Output Trim -1.5 dB: 10^(3/20) ≈ 1.41254 and 10^(-1.5/20) ≈
  // 0.84140.
  EXPECT_NEAR(plug->GetSubGain(), 1.41254f, 1e-5);
  EXPECT_NEAR(plug->GetTrimGain(), 0.84140f, 1e-5);
  // A Stereo preset on a mono track keeps the mono sub.
  auto mono = MakePlugin(44100, 1);
  double silence[64] = {};
  const double* ins[] = {silence};
  double* outs[] = {silence};
  // Processing a block first lets the instance see its one-channel input before the preset asks
  // for Stereo.
  mono->Process(ins, outs, 64);
  ASSERT_TRUE(mono->RestorePreset("BrontalEDM"));
  EXPECT_EQ(mono->GetParam(kSubStereoMode)->Value(), 1.0);
  EXPECT_FALSE(mono->GetSubStereo());
}

TEST(UmbergroveRouting, LevelsBecomeGains) {
  auto plug = MakePlugin();
  const struct {
    double db;
    float gain;
  } cases[] = {{-15, 0.17783f}, {-6, 0.50119f}, {0, 1.f}, {6, 1.99526f}, {10, 3.16228f}, {-0.5, 0.94406f}};
  for (const auto& c : cases) {
    SetValue(*plug, kSubLevel, c.db);
    EXPECT_NEAR(plug->GetSubGain(), c.gain, 2e-5f) << c.db;
    // Output Trim only spans -6 to 6 dB, so the 10 and -15 dB rows are tried on Sub Level alone.
    if (std::fabs(c.db) <= 6) {
      SetValue(*plug, kOutputTrim, c.db);
      EXPECT_NEAR(plug->GetTrimGain(), c.gain, 2e-5f) << c.db;
    }
  }
  SetValue(*plug, kOutputTrim, 0);
  EXPECT_EQ(plug->GetTrimGain(), 1.f);
}

TEST(UmbergroveRouting, LFETimingBecomesTheRingTarget) {
  // At 44100 Hz, 0 ms lies 50 ms into the ring, 2205 samples; the target is (ms + 50) × rate /
  // 1000 cut down to a whole sample, so 20 ms gives 70 × 44.1 = 3087 and 49.9 ms gives 4405.59,
  // kept as 4405.
  const struct {
    double rate, ms;
    int target;
  } cases[] = {
      {44100, -50, 0},
      {44100, -49.9, 4},
      {44100, -10, 1764},
      {44100, 0, 2205},
      {44100, 0.1, 2209},
      {44100, 20, 3087},
      {44100, 49.9, 4405},
      {44100, 50, 4410},
      {48000, 0, 2400},
      {48000, 50, 4800},
      {48000, -50, 0},
      {96000, -50, 0},
      {96000, 50, 9600},
      // The formula would reach the ring's length here; the ring holds 2205.
      {22050, 50, 2204},
      {22050, 0, 1102},
  };
  for (const auto& c : cases) {
    auto plug = MakePlugin(c.rate);
    SetValue(*plug, kLFETiming, c.ms);
    EXPECT_EQ(plug->GetLFEDelayTarget(), c.target) << c.rate << " Hz, " << c.ms << " ms";
    // Whatever the rate, the target stays below the ring length, as the 22050 Hz rows show.
    EXPECT_LT(plug->GetLFEDelayTarget(), plug->GetLFEDelayLen());
  }
}

TEST(UmbergroveRouting, IndicesOutsideTheTableChangeNothing) {
  auto plug = MakePlugin();
  const int target = plug->GetLFEDelayTarget();
  for (int idx : {11, 100, -1})
    plug->OnParamChange(idx);
  EXPECT_EQ(plug->GetLFEDelayTarget(), target);
  EXPECT_EQ(plug->GetSubGain(), 1.f);
}

TEST(UmbergroveRouting, StereoSubNeedsASecondInputWhenChosen) {
  // Mono host: after one block the plug-in reports no stereo input, and choosing Stereo leaves the
  // sub mono.
  auto plug = MakePlugin(44100, 1);
  double buf[64] = {};
  const double* ins[] = {buf};
  double* outs[] = {buf};
  plug->Process(ins, outs, 64);
  EXPECT_FALSE(plug->GetStereoInput());

  SetValue(*plug, kSubStereoMode, 1);
  EXPECT_FALSE(plug->GetSubStereo());

  // Connecting the second input does not change the stored choice...
  ASSERT_TRUE(plug->Prepare(44100, 4096, 2, 2));
  double l[64] = {}, r[64] = {};
  const double* ins2[] = {l, r};
  double* outs2[] = {l, r};
  plug->Process(ins2, outs2, 64);
  EXPECT_TRUE(plug->GetStereoInput());
  EXPECT_FALSE(plug->GetSubStereo());
  // The shifter keeps running one channel while the sub stays mono.
  EXPECT_EQ(plug->GetStretchChannels(), 1);
  // ...until Sub Mode is applied again.
  plug->SendParameterValueFromUI(kSubStereoMode, 1.0);
  EXPECT_TRUE(plug->GetSubStereo());
  plug->Process(ins2, outs2, 64);
  EXPECT_EQ(plug->GetStretchChannels(), 2);
}

TEST(UmbergroveCalc, SizesFollowTheRate) {
  const struct {
    double rate;
    // Spectrum size is 4096 up to 48000 Hz, 8192 up to 96000 Hz and 16384 above; the block is
    // three quarters of it, the ring is rate / 10 + 1 samples, the centre rate / 20, and latency
    // two blocks plus the centre, e.g. 2 × 3072 + 2205 = 8349 at 44100 Hz.
    int spectrum, block, ringLen, latency, centre;
  } cases[] = {
      {44100, 4096, 3072, 4411, 8349, 2205},
      {48000, 4096, 3072, 4801, 8544, 2400},
      {48000.001, 4096, 3072, 4801, 8544, 2400},
      {48001, 8192, 6144, 4801, 12288 + 2400, 2400},
      {88200, 8192, 6144, 8821, 16698, 4410},
      {96000, 8192, 6144, 9601, 17088, 4800},
      {96001, 16384, 12288, 9601, 24576 + 4800, 4800},
      {176400, 16384, 12288, 17641, 33396, 8820},
      {192000, 16384, 12288, 19201, 34176, 9600},
  };
  for (const auto& c : cases) {
    auto plug = MakePlugin(c.rate);
    EXPECT_EQ(plug->GetSpectrumSize(), c.spectrum) << c.rate;
    EXPECT_EQ(plug->GetStretchBlock(), c.block) << c.rate;
    EXPECT_EQ(plug->GetLFEDelayLen(), c.ringLen) << c.rate;
    EXPECT_EQ(plug->GetLatency(), c.latency) << c.rate;
    EXPECT_EQ(plug->GetLFEDelayTarget(), c.centre) << c.rate;
    EXPECT_EQ(plug->GetLFEDelayCurrent(), c.centre) << c.rate;
  }
}

TEST(UmbergroveCalc, DerivesTheTargetAgainAtTheHostRate) {
  Umbergrove plug{iplug::InstanceInfo{}};
  plug.Initialize();
  // Initialize alone derives the target at 44100 Hz; each Prepare derives it again from the stored
  // LFE Timing at the host's rate.
  EXPECT_EQ(plug.GetLFEDelayTarget(), 2205) << "provisional 44100 Hz";
  ASSERT_TRUE(plug.Prepare(48000, 512, 2, 2));
  EXPECT_EQ(plug.GetLFEDelayTarget(), 2400);

  test::SetValue(plug, kLFETiming, 50);
  ASSERT_TRUE(plug.Prepare(96000, 512, 2, 2));
  // 50 ms stays 100 ms into the ring at each rate: 9600 samples at 96000 Hz, then 4410 at 44100
  // Hz, one below the ring length of 4411.
  EXPECT_EQ(plug.GetLFEDelayTarget(), 9600);
  ASSERT_TRUE(plug.Prepare(44100, 512, 2, 2));
  EXPECT_EQ(plug.GetLFEDelayTarget(), 4410);
  EXPECT_EQ(plug.GetLFEDelayLen(), 4411);

  // Deactivating changes neither the reported latency nor the target.
  plug.OnActivate(false);
  EXPECT_EQ(plug.GetLatency(), 8349);
  EXPECT_EQ(plug.GetLFEDelayTarget(), 4410);
}
