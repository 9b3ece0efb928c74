// The render tool run as a user runs it, against the real plug-in bundle.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "HostTestUtil.h"
#include "expected_values.h"
#include "render/AudioFile.h"
#include "render/DemoSignal.h"
#include "render/Measure.h"
#include "signal_measure.h"

using namespace render;

namespace {

struct ToolRun {
  int status;
  std::string out, err;
};

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs umbergrove-render in `dir` with `args`.
ToolRun runTool(const hosttest::ScratchDir& dir, const std::vector<std::string>& args) {
  std::string command = "cd " + quote(dir.path()) + " && " + quote(UMBERGROVE_RENDER_EXE);
  for (const auto& a : args)
    command += " " + quote(a);
  command += " >" + quote(dir.file(".stdout")) + " 2>" + quote(dir.file(".stderr"));
  const int raw = std::system(command.c_str());
  ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir.file(".stdout")), slurp(dir.file(".stderr"))};
  std::filesystem::remove(dir.file(".stdout"));
  std::filesystem::remove(dir.file(".stderr"));
  return run;
}

Audio noise(int channels, double rate, double seconds, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
  Audio a;
  a.sampleRate = rate;
  a.channels.assign(channels, std::vector<float>(static_cast<size_t>(seconds * rate)));
  for (auto& ch : a.channels)
    for (float& x : ch)
      x = dist(rng);
  a.channels[0][0] = 0.5f; // a known first sample to find the delay by
  return a;
}

Audio sine(int channels, double rate, double seconds, double freq) {
  Audio a;
  a.sampleRate = rate;
  a.channels.assign(channels, measure::SineWave<float>(static_cast<size_t>(seconds * rate), rate, freq, 0.4));
  return a;
}

// Level of one frequency over the second half of a channel, in dB re full-scale sine.
double toneDb(const std::vector<float>& x, double freq, double rate) {
  return measure::ToneDb(x, x.size() / 2, x.size(), freq, rate);
}

long printedLatency(const std::string& out) {
  const auto at = out.find("latency");
  return at == std::string::npos ? -1 : std::strtol(out.c_str() + at + 7, nullptr, 10);
}

const int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

} // namespace

class RenderEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::filesystem::exists(UMBERGROVE_BUNDLE))
      GTEST_SKIP() << "no plug-in bundle at " << UMBERGROVE_BUNDLE;
  }
  hosttest::ScratchDir dir;
};

TEST_F(RenderEndToEnd, DemoRendersIntoTheCurrentFolder) {
  const ToolRun run = runTool(dir, {});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"umbergrove-demo.wav"});
  EXPECT_NE(run.out.find("wrote umbergrove-demo.wav"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("44100 Hz"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("added sub"), std::string::npos) << run.out;

  const AudioFile result = readAudioFile(dir.file("umbergrove-demo.wav"));
  const Audio demo = makeDemoSignal();
  EXPECT_EQ(result.format, kFloatWav);
  EXPECT_EQ(result.audio.sampleRate, 44100);
  ASSERT_EQ(result.audio.numChannels(), 2);
  ASSERT_EQ(result.audio.numFrames(), demo.numFrames());
  // The plug-in added a sub-bass layer to the aligned demo.
  EXPECT_GT(addedSubBandRmsDb(result.audio, demo, 0), -35.0);
}

// With the plug-in's Bypass on, its output is the dry input delayed by exactly the
// reported latency: compensated, the render equals the input sample for sample.
TEST_F(RenderEndToEnd, LatencyCompensationLinesTheOutputUpWithTheInput) {
  const struct {
    int channels;
    double rate;
    const char* block;
  } cases[] = {{2, 48000, "512"}, {1, 44100, "37"}, {2, 22050, "1"}, {1, 96000, "8192"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " ch, " + std::to_string(c.rate) + " Hz, block " + c.block);
    const Audio input = noise(c.channels, c.rate, 0.6, 11);
    writeAudioFileAtomic(dir.file("in.wav"), input, kFloatWav);

    const ToolRun aligned =
        runTool(dir, {"in.wav", "-o", "aligned.wav", "--block", c.block, "--set", "Bypass=Bypassed"});
    ASSERT_EQ(aligned.status, 0) << aligned.err;
    const Audio out = readAudioFile(dir.file("aligned.wav")).audio;
    EXPECT_EQ(out.sampleRate, c.rate);
    EXPECT_EQ(out.channels, input.channels);

    const ToolRun raw = runTool(
        dir, {"in.wav", "-o", "raw.wav", "--block", c.block, "--set", "Bypass=1", "--no-delay-compensation"});
    ASSERT_EQ(raw.status, 0) << raw.err;
    const Audio delayed = readAudioFile(dir.file("raw.wav")).audio;
    ASSERT_EQ(delayed.numFrames(), input.numFrames());
    ASSERT_EQ(delayed.numChannels(), c.channels);
    const auto& first = delayed.channels[0];
    const size_t latency = static_cast<size_t>(
        std::find_if(first.begin(), first.end(), [](float x) { return x != 0; }) - first.begin());
    EXPECT_EQ(static_cast<long>(latency), printedLatency(raw.out)) << raw.out;
    EXPECT_EQ(printedLatency(raw.out), printedLatency(aligned.out));
    EXPECT_GT(latency, static_cast<size_t>(0.1 * c.rate)); // the pitch shifter's blocks and the timing ring
    for (int ch = 0; ch < c.channels; ++ch) {
      const std::vector<float> expected(input.channels[ch].begin(), input.channels[ch].end() - latency);
      EXPECT_EQ(std::vector<float>(delayed.channels[ch].begin() + latency, delayed.channels[ch].end()),
                expected);
      EXPECT_TRUE(std::all_of(delayed.channels[ch].begin(),
                              delayed.channels[ch].begin() + latency,
                              [](float x) { return x == 0; }));
    }
  }
}

TEST_F(RenderEndToEnd, BlockSizeDoesNotChangeTheRender) {
  writeAudioFileAtomic(dir.file("in.wav"), sine(2, 44100, 1.5, 90), kFloatWav);
  ASSERT_EQ(runTool(dir, {"in.wav", "-o", "a.wav", "--block", "512"}).status, 0);
  ASSERT_EQ(runTool(dir, {"in.wav", "-o", "b.wav", "--block", "37"}).status, 0);
  ASSERT_EQ(runTool(dir, {"in.wav", "-o", "c.wav", "--block", "4097"}).status, 0);
  const Audio a = readAudioFile(dir.file("a.wav")).audio;
  EXPECT_EQ(readAudioFile(dir.file("b.wav")).audio.channels, a.channels);
  EXPECT_EQ(readAudioFile(dir.file("c.wav")).audio.channels, a.channels);
}

// A 110 Hz tone gains a 55 Hz layer; the settings given on the command line decide how.
TEST_F(RenderEndToEnd, SettingsReachThePlugInInCommandLineOrder) {
  const double rate = 44100;
  const Audio input = sine(2, rate, 2.0, 110);
  writeAudioFileAtomic(dir.file("in.wav"), input, kFloatWav);
  auto renderWith = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"in.wav", "-o", "out.wav"});
    const ToolRun run = runTool(dir, args);
    EXPECT_EQ(run.status, 0) << run.err;
    return readAudioFile(dir.file("out.wav")).audio;
  };

  const Audio plain = renderWith({});
  EXPECT_GT(toneDb(plain.channels[0], 55, rate), -40.0);
  EXPECT_LT(toneDb(input.channels[0], 55, rate), -80.0);

  const Audio noSub = renderWith({"--set", "LFE=In"});
  EXPECT_LT(toneDb(noSub.channels[0], 55, rate), -70.0);

  // "LFEfromMix" solos the sub-bass: the 110 Hz tone itself is gone.
  const Audio solo = renderWith({"--preset", "LFEfromMix"});
  EXPECT_GT(toneDb(solo.channels[0], 55, rate), -40.0);
  EXPECT_LT(toneDb(solo.channels[0], 110, rate), toneDb(plain.channels[0], 110, rate) - 30);

  // Settings after a preset override it; a preset after a setting overrides that.
  const Audio trimmed = renderWith({"--preset",
                                    "8",
                                    "--set",
                                    "SubSolo=FullMix",
                                    "--set",
                                    "LFE=0",
                                    "--set",
                                    "HPF=In",
                                    "--set",
                                    "Output Trim=-6 dB"});
  const float gain = static_cast<float>(std::pow(10.0, -6.0 / 20));
  for (size_t i = 0; i < input.channels[0].size(); i += 97)
    ASSERT_NEAR(trimmed.channels[1][i], gain * input.channels[1][i], 1e-6) << i;
  const Audio overridden = renderWith({"--set", "SubSolo=FullMix", "--preset", "LFEfromMix"});
  EXPECT_EQ(overridden.channels, solo.channels);
}

TEST_F(RenderEndToEnd, ListsPresetsAndParametersWithTheirTexts) {
  const ToolRun presets = runTool(dir, {"--list-presets"});
  ASSERT_EQ(presets.status, 0) << presets.err;
  std::istringstream lines(presets.out);
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);)
    names.push_back(line);
  ASSERT_EQ(names.size(), static_cast<size_t>(expected::kNumPresets)) << presets.out;
  EXPECT_EQ(names.front(), std::string("0   ") + expected::kPresets[0].name);
  EXPECT_EQ(names.back(), std::string("10  ") + expected::kPresets[10].name);

  const ToolRun params = runTool(dir, {"--list-params", "--preset", "WoofKick", "--set", "Fill Below=80"});
  ASSERT_EQ(params.status, 0) << params.err;
  for (const char* text : {"Sub Level",
                           "Output HPF",
                           "LFE Timing",
                           "FullMix | SubSolo",
                           "40 Hz .. 160 Hz",
                           "-50.0 mS",
                           "Inverted",
                           "80 Hz"})
    EXPECT_NE(params.out.find(text), std::string::npos) << text << "\n" << params.out;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

TEST_F(RenderEndToEnd, KeepsTheSampleFormatAndFollowsTheOutputExtension) {
  writeAudioFileAtomic(dir.file("in16.wav"), noise(1, 44100, 0.3, 5), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  ASSERT_EQ(runTool(dir, {"in16.wav"}).status, 0);
  EXPECT_EQ(readAudioFile(dir.file("in16-umbergrove.wav")).format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  ASSERT_EQ(runTool(dir, {"in16.wav", "-o", "out.flac"}).status, 0);
  EXPECT_EQ(readAudioFile(dir.file("out.flac")).format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  ASSERT_EQ(runTool(dir, {"in16.wav", "-o", "out.aiff"}).status, 0);
  EXPECT_EQ(readAudioFile(dir.file("out.aiff")).format, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);

  // 16-bit in, bypassed, 16-bit out: bit for bit.
  ASSERT_EQ(runTool(dir, {"in16.wav", "-o", "same.wav", "--set", "Bypass=Bypassed"}).status, 0);
  EXPECT_EQ(readAudioFile(dir.file("same.wav")).audio.channels,
            readAudioFile(dir.file("in16.wav")).audio.channels);
}

TEST_F(RenderEndToEnd, NeverOverwritesItsInput) {
  writeAudioFileAtomic(dir.file("in.wav"), noise(2, 44100, 0.2, 3), kFloatWav);
  const std::string before = slurp(dir.file("in.wav"));
  ASSERT_EQ(::link(dir.file("in.wav").c_str(), dir.file("hard.wav").c_str()), 0);
  ASSERT_EQ(::symlink("in.wav", dir.file("soft.wav").c_str()), 0);
  for (const char* output : {"in.wav", "./in.wav", "hard.wav", "soft.wav"}) {
    const ToolRun run = runTool(dir, {"in.wav", "-o", output});
    EXPECT_NE(run.status, 0) << output;
    EXPECT_EQ(run.err, "umbergrove-render: refusing to overwrite the input file 'in.wav'\n") << output;
  }
  const ToolRun viaLink = runTool(dir, {"soft.wav", "-o", "in.wav"});
  EXPECT_NE(viaLink.status, 0);
  EXPECT_EQ(slurp(dir.file("in.wav")), before);
  EXPECT_EQ(dir.entries().size(), 3u);
}

TEST_F(RenderEndToEnd, RefusesBadRequestsWithOneLineAndNoOutput) {
  writeAudioFileAtomic(dir.file("in.wav"), noise(2, 44100, 0.2, 3), kFloatWav);
  {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 4;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(dir.file("quad.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    sf_close(f);
  }
  std::filesystem::create_directories(dir.file("Fake.vst3/Contents/x86_64-linux"));
  std::ofstream(dir.file("Fake.vst3/Contents/x86_64-linux/Fake.so")) << "not a library";

  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"missing.wav"}, "cannot read input 'missing.wav'"},
      {{"quad.wav"}, "unsupported channel count 4"},
      {{"in.wav", "-o", "out.mp3"}, "unsupported output format '.mp3'"},
      {{"in.wav", "--preset", "NoSuchPreset"}, "unknown preset 'NoSuchPreset'"},
      {{"in.wav", "--preset", "11"}, "unknown preset index 11"},
      {{"in.wav", "--set", "Sub Gain=1"}, "unknown parameter 'Sub Gain'"},
      {{"in.wav", "--set", "Sub Level=loud"}, "malformed value 'loud' for 'Sub Level'"},
      {{"in.wav", "--set", "Sub Level=3 Hz"}, "malformed value '3 Hz' for 'Sub Level'"},
      {{"in.wav", "--set", "LFE Timing=51"}, "value 51 for 'LFE Timing' is outside"},
      {{"in.wav", "--set", "Sub Mode=Surround"}, "malformed value 'Surround' for 'Sub Mode'"},
      {{"in.wav", "--set", "Sub Mode=2"}, "malformed value '2' for 'Sub Mode'"},
      {{"in.wav", "--block", "0"}, "block size 0 is outside"},
      {{"in.wav", "--bundle", "nowhere.vst3"}, "plug-in bundle 'nowhere.vst3' not found"},
      {{"in.wav", "--bundle", "Fake.vst3"}, "cannot load"},
      {{"in.wav", "--bundle", "."}, "has no library"},
  };
  for (const auto& c : cases) {
    const ToolRun run = runTool(dir, c.args);
    EXPECT_NE(run.status, 0) << c.message;
    EXPECT_EQ(run.err.rfind("umbergrove-render: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  auto entries = dir.entries();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"Fake.vst3", "in.wav", "quad.wav"}));
}
