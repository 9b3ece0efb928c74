/*
 * Exercises the processing side of the direct host through TestPlug and a subclass:
 * channel-configuration parsing, channel labels and connections, Prepare, and the buffer path into
 * ProcessBlock. Prepare sets the sample rate, block size and connected channels, then calls
 * OnReset and OnActivate(true); without it no block is processed. OffsetPlug writes each output as
 * its input plus 10 times the channel number, so each result shows which channel and which source
 * buffer reached each output. It also records the length of each block, which shows how a long
 * call is split.
 */
#include <gtest/gtest.h>

#include <vector>

#include "test_plug.h"

using iplug::kInput;
using iplug::kOutput;

TEST(ChannelIO, ParsesConfigurationsAndBuses) {
  std::vector<iplug::IOConfig> configs;
  int nIn = 0, nOut = 0, nInBuses = 0, nOutBuses = 0;
  // Each space-separated "in-out" pair is one configuration and the return value is their count.
  // nIn and nOut come out as 2 here, the largest counts across the configurations.
  EXPECT_EQ(iplug::IPlugProcessor::ParseChannelIOStr("1-1 2-2", configs, nIn, nOut, nInBuses, nOutBuses), 2);
  EXPECT_EQ(nIn, 2);
  EXPECT_EQ(nOut, 2);
  EXPECT_EQ(nInBuses, 1);
  EXPECT_EQ(configs[0].GetTotalNChannels(kInput), 1);
  EXPECT_EQ(configs[1].NChansOnBusSAFE(kOutput, 0), 2);
  // A bus that the configuration lacks reports 0 channels.
  EXPECT_EQ(configs[1].NChansOnBusSAFE(kOutput, 1), 0);

  // A dot separates buses: 2.1 is a 2-channel bus plus a 1-channel bus, 3 channels in all. A
  // double space between pairs is accepted.
  EXPECT_EQ(iplug::IPlugProcessor::ParseChannelIOStr("2.1-2  0-1", configs, nIn, nOut, nInBuses, nOutBuses),
            2);
  EXPECT_EQ(configs[0].NBuses(kInput), 2);
  EXPECT_EQ(configs[0].GetTotalNChannels(kInput), 3);
  EXPECT_EQ(nIn, 3);
  EXPECT_EQ(nInBuses, 2);

  // The string holds a non-digit, a pair broken by spaces and a pair with no output count, and the
  // whole string yields 0, as a null string does.
  EXPECT_EQ(iplug::IPlugProcessor::ParseChannelIOStr("x-1 2 -2 1-", configs, nIn, nOut, nInBuses, nOutBuses),
            0);
  EXPECT_EQ(iplug::IPlugProcessor::ParseChannelIOStr(nullptr, configs, nIn, nOut, nInBuses, nOutBuses), 0);
}

TEST(ChannelIO, LabelsConnectionsAndLegalCounts) {
  TestPlug plug;
  EXPECT_EQ(plug.MaxNChannels(kInput), 2);
  EXPECT_EQ(plug.NIOConfigs(), 2);
  EXPECT_TRUE(plug.LegalIO(1, 1));
  EXPECT_TRUE(plug.LegalIO(2, 2));
  // Only counts that match a listed configuration are legal, so 1 in with 2 out is not.
  EXPECT_FALSE(plug.LegalIO(1, 2));
  // The label of input index 1 defaults to In 2, one more than the index.
  EXPECT_STREQ(plug.GetChannelLabel(kInput, 1), "In 2");
  // With the last argument true, %i takes the channel index as given, so channel 0 becomes Out-0.
  plug.SetChannelLabel(kOutput, 0, "Out-%i", true);
  EXPECT_STREQ(plug.GetChannelLabel(kOutput, 0), "Out-0");
  plug.SetChannelLabel(kOutput, 1, "Output-R");
  EXPECT_STREQ(plug.GetChannelLabel(kOutput, 1), "Output-R");
  // A channel beyond the two outputs gives an empty label.
  EXPECT_STREQ(plug.GetChannelLabel(kOutput, 2), "");

  EXPECT_EQ(plug.NInChansConnected(), 0);
  // Asking for channels 0 to 4 connects only the two that exist; index 2 and index -1 read as
  // unconnected.
  plug.SetChannelConnections(kInput, 0, 5, true);
  EXPECT_EQ(plug.NInChansConnected(), 2);
  EXPECT_TRUE(plug.IsChannelConnected(kInput, 1));
  EXPECT_FALSE(plug.IsChannelConnected(kInput, 2));
  EXPECT_FALSE(plug.IsChannelConnected(kInput, -1));
}

TEST(ChannelIO, ConnectChannelsTakesTheFirstNAndDropsTheRest) {
  double sample = 0.0;
  double* both[] = {&sample, &sample};
  double* rightOnly[] = {nullptr, &sample};
  double* leftOnly[] = {&sample, nullptr};
  struct Case {
    const char* what;
    int n;
    double* const* buffers; // null: by count
    bool left;
    bool right;
  };
  // Without buffers, the first n channels connect, capped at the two that exist. With buffers, a
  // null entry leaves its channel unconnected even when it lies within n.
  const Case cases[] = {
      {"two", 2, nullptr, true, true},
      {"one", 1, nullptr, true, false},
      {"none", 0, nullptr, false, false},
      {"more than there are", 5, nullptr, true, true},
      {"two buffers", 2, both, true, true},
      {"one of two buffers", 1, both, true, false},
      {"null left buffer", 2, rightOnly, false, true},
      {"null right buffer", 2, leftOnly, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlug plug;
    // Whatever was connected before does not survive.
    plug.SetChannelConnections(kOutput, 0, 2, true);
    if (c.buffers)
      plug.ConnectChannels(kOutput, c.n, c.buffers);
    else
      plug.ConnectChannels(kOutput, c.n);
    EXPECT_EQ(plug.IsChannelConnected(kOutput, 0), c.left);
    EXPECT_EQ(plug.IsChannelConnected(kOutput, 1), c.right);
    EXPECT_EQ(plug.NInChansConnected(), 0) << "the other direction is untouched";
  }
}

TEST(DirectHost, PrepareSetsUpThenResetsAndActivates) {
  TestPlug plug;
  // Mono in with stereo out is not a legal pair, and a zero rate or block size is refused; none of
  // these calls reset or activate.
  EXPECT_FALSE(plug.Prepare(48000, 256, 1, 2));
  EXPECT_FALSE(plug.Prepare(0, 256, 2, 2));
  EXPECT_FALSE(plug.Prepare(48000, 0, 2, 2));
  EXPECT_TRUE(plug.mCalls.empty());

  // A mono setup connects input 0 only, and reset is logged before activate.
  ASSERT_TRUE(plug.Prepare(48000, 256, 1, 1));
  EXPECT_EQ(plug.GetSampleRate(), 48000.0);
  EXPECT_EQ(plug.GetBlockSize(), 256);
  EXPECT_TRUE(plug.IsChannelConnected(kInput, 0));
  EXPECT_FALSE(plug.IsChannelConnected(kInput, 1));
  EXPECT_EQ(plug.mCalls, (std::vector<std::string>{"reset", "activate"}));

  // The override logs the new latency and forwards it to the base, which GetLatency then reads
  // back.
  plug.SetLatency(99);
  EXPECT_EQ(plug.GetLatency(), 99);
}

namespace {
// Output = input + 10 * channel, and records the block lengths it saw.
class OffsetPlug : public TestPlug {
public:
  // Always writes two channels. On a mono setup the caller gives one output, which gets channel 0
  // with an offset of 0, so the output matches the input.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) noexcept override {
    mBlocks.push_back(nFrames);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < nFrames; ++i)
        outputs[c][i] = inputs[c][i] + 10.0 * c;
  }
  std::vector<int> mBlocks;
};
} // namespace

TEST(BufferPath, FloatsAndDoublesPassWithScratchForTheMissingChannel) {
  OffsetPlug plug;
  ASSERT_TRUE(plug.Prepare(44100, 4, 1, 1));
  plug.mBlocks.reserve(16);

  std::vector<float> in = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::vector<float> out(in.size(), -1.f);
  const float* ins[] = {in.data()};
  float* outs[] = {out.data()};
  // Ten samples with a block size of 4 run as blocks of 4, 4 and 2.
  plug.Process(ins, outs, static_cast<int>(in.size()));
  EXPECT_EQ(out, in) << "mono: channel 0 only";
  EXPECT_EQ(plug.mBlocks, (std::vector<int>{4, 4, 2})) << "longer blocks run in pieces";

  ASSERT_TRUE(plug.Prepare(44100, 16, 2, 2));
  std::vector<double> l = {1, 2, 3}, r = {4, 5, 6};
  const double* dins[] = {l.data(), r.data()};
  // The outputs alias the inputs: l stays 1..3 and r gains 10 from being channel 1.
  double* douts[] = {l.data(), r.data()}; // in place
  plug.Process(dins, douts, 3);
  EXPECT_EQ(l, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(r, (std::vector<double>{14, 15, 16}));

  // A null input reads silence; a null output is skipped.
  std::vector<double> o0(3, -1), o1(3, -1);
  const double* partialIns[] = {nullptr, r.data()};
  double* partialOuts[] = {o0.data(), nullptr};
  // Input 0 is null and reads as zeros, so o0 gets 0 + 10*0 = 0. Output 1 is null, so o1 keeps its
  // -1 values.
  plug.ProcessBuffers(partialIns, 2, partialOuts, 2, 3);
  EXPECT_EQ(o0, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(o1, (std::vector<double>{-1, -1, -1}));
}

TEST(BufferPath, NothingRunsBeforeTheBlockSizeIsKnown) {
  OffsetPlug plug;
  std::vector<double> in = {1, 2}, out = {7, 7};
  const double* ins[] = {in.data(), in.data()};
  double* outs[] = {out.data(), out.data()};
  // Without Prepare, ProcessBlock is never called and the outputs are written as zeros.
  plug.ProcessBuffers(ins, 2, outs, 2, 2);
  EXPECT_TRUE(plug.mBlocks.empty());
  EXPECT_EQ(out, (std::vector<double>{0, 0}));
}
