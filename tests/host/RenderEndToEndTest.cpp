// The render tool run as a user runs it, against the real plug-in bundle.

#include <gtest/gtest.h>

#include <cairo.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <sys/resource.h>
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

// Result of one tool run: the exit status, or -1 when the shell did not exit normally, and the
// full text the tool wrote to stdout and to stderr.
struct ToolRun {
  int status;
  std::string out, err;
};

// Wraps a string in single quotes for the shell. Each embedded quote becomes '\'' (close the
// quote, add an escaped quote, reopen), so it's turns into 'it'\''s' and no character is left for
// the shell to expand.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Reads the whole file as raw bytes so tests can compare files byte for byte, for example to prove
// an input was left untouched.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs umbergrove-render in `dir` with `args`.
ToolRun runTool(const hosttest::ScratchDir& dir, const std::vector<std::string>& args) {
  // The command first changes into the scratch folder, so relative names such as in.wav and the
  // tool's default output names resolve there. Every piece of the command is quoted, including
  // names with spaces or long byte strings.
  std::string command = "cd " + quote(dir.path()) + " && " + quote(UMBERGROVE_RENDER_EXE);
  for (const auto& a : args)
    command += " " + quote(a);
  // Both streams go to dot-files in the same folder and are deleted after reading, so a test that
  // lists the folder afterwards sees only what the tool itself wrote.
  command += " >" + quote(dir.file(".stdout")) + " 2>" + quote(dir.file(".stderr"));
  // std::system returns a wait status. WIFEXITED and WEXITSTATUS turn it into the tool's exit
  // code, and a run ended by a signal becomes -1.
  const int raw = std::system(command.c_str());
  ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir.file(".stdout")), slurp(dir.file(".stderr"))};
  std::filesystem::remove(dir.file(".stdout"));
  std::filesystem::remove(dir.file(".stderr"));
  return run;
}

// Uniform noise in [-0.5, 0.5) from a fixed seed, so the same seed gives the same samples on every
// run. The frame count is seconds times rate, truncated: 0.6 s at 44100 Hz gives 26460 frames.
Audio noise(int channels, double rate, double seconds, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
  Audio a;
  a.sampleRate = rate;
  a.channels.assign(channels, std::vector<float>(static_cast<size_t>(seconds * rate)));
  for (auto& ch : a.channels)
    for (float& x : ch)
      x = dist(rng);
  // The value is nonzero for certain, whereas the distribution could in principle return 0. This
  // lets the search for the first nonzero output sample in the latency test stop exactly at the
  // delay.
  a.channels[0][0] = 0.5f; // a known first sample to find the delay by
  return a;
}

// Every channel gets the same sine at amplitude 0.4, which peaks near -8 dBFS.
Audio sine(int channels, double rate, double seconds, double freq) {
  Audio a;
  a.sampleRate = rate;
  a.channels.assign(channels, measure::SineWave<float>(static_cast<size_t>(seconds * rate), rate, freq, 0.4));
  return a;
}

// Level of one frequency over the second half of a channel, in dB re full-scale sine.
double toneDb(const std::vector<float>& x, double freq, double rate) {
  // Measuring only from the middle of the buffer to its end leaves out the start of the render.
  // For the 2-second renders below, the measurement covers frames 44100 to 88200.
  return measure::ToneDb(x, x.size() / 2, x.size(), freq, rate);
}

// Finds the first "latency" in stdout and parses the number after its 7 letters; strtol skips the
// padding spaces. If the word is absent, the result is -1, which can never equal a measured
// latency.
long printedLatency(const std::string& out) {
  const auto at = out.find("latency");
  return at == std::string::npos ? -1 : std::strtol(out.c_str() + at + 7, nullptr, 10);
}

// 32-bit float WAV is used for inputs so that bypass renders can be compared sample for sample
// with no requantisation.
const int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

} // namespace

// gtest builds a new fixture for each test, so each test gets its own empty scratch folder. Every
// test is skipped when the plug-in bundle is not present.
class RenderEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::filesystem::exists(UMBERGROVE_BUNDLE))
      GTEST_SKIP() << "no plug-in bundle at " << UMBERGROVE_BUNDLE;
  }
  hosttest::ScratchDir dir;
};

// Run with no arguments, the tool renders its built-in demo into the current folder, which runTool
// sets to the scratch folder.
TEST_F(RenderEndToEnd, DemoRendersIntoTheCurrentFolder) {
  const ToolRun run = runTool(dir, {});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The folder must hold exactly the demo file, so no temporary or partial files are left behind.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"umbergrove-demo.wav"});
  EXPECT_NE(run.out.find("wrote umbergrove-demo.wav"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("44100 Hz"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("added sub"), std::string::npos) << run.out;

  // The output has the demo's exact frame count, so the latency has been compensated. That is why
  // addedSubBandRmsDb is called with a delay of 0.
  const AudioFile result = readAudioFile(dir.file("umbergrove-demo.wav"));
  const Audio demo = makeDemoSignal();
  EXPECT_EQ(result.format, kFloatWav);
  EXPECT_EQ(result.audio.sampleRate, 44100);
  ASSERT_EQ(result.audio.numChannels(), 2);
  ASSERT_EQ(result.audio.numFrames(), demo.numFrames());
  // The plug-in added a sub-bass layer to the aligned demo.
  EXPECT_GT(addedSubBandRmsDb(result.audio, demo, 0), -35.0);
}

// The editor's picture: drawn at the scale asked for, the idle ticks follow the
// rendered audio, and the audio is the same as without the picture.
TEST_F(RenderEndToEnd, EditorPictureFollowsTheAudioWithoutChangingIt) {
  // A render without the editor picture serves as the reference the picture renders must match bit
  // for bit.
  const ToolRun plain = runTool(dir, {"-o", "plain.wav"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const struct {
    const char* scale;
    int w, h;
  } cases[] = {{"1", 400, 450}, {"1.5", 600, 675}, {"0.67", 268, 302}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    const ToolRun run = runTool(dir, {"-o", "pic.wav", "--editor", "ed.png", "--scale", c.scale});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    cairo_surface_t* png = cairo_image_surface_create_from_png(dir.file("ed.png").c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), c.w);
    EXPECT_EQ(cairo_image_surface_get_height(png), c.h);
    cairo_surface_destroy(png);
    // Drawing the editor must not change a single output sample.
    EXPECT_TRUE(readAudioFile(dir.file("pic.wav")).audio.channels ==
                readAudioFile(dir.file("plain.wav")).audio.channels);

    // One tick per 20 ms of the audio the plug-in ran (the demo plus its latency).
    const auto at = run.out.find("latency    ");
    ASSERT_NE(at, std::string::npos) << run.out;
    // "latency    " is 11 characters, so stol parses the number that follows the padding.
    const long latency = std::stol(run.out.substr(at + 11));
    const long frames = static_cast<long>(makeDemoSignal().numFrames()) + latency;
    // Integer division at each step truncates. For example, 357800 frames give 357800000/44100 =
    // 8113 ms, and 8113/20 = 405 ticks.
    const long ticks = frames * 1000 / 44100 / 20;
    EXPECT_NE(run.out.find(std::to_string(ticks) + " idle ticks"), std::string::npos) << run.out;
  }
  // A picture path whose folder does not exist must fail the run, and the error must name the
  // path.
  const ToolRun unwritable = runTool(dir, {"-o", "x.wav", "--editor", "no/such/dir/ed.png"});
  EXPECT_NE(unwritable.status, 0);
  EXPECT_NE(unwritable.err.find("no/such/dir/ed.png"), std::string::npos) << unwritable.err;
}

// With the plug-in's Bypass on, its output is the dry input delayed by exactly the
// reported latency: compensated, the render equals the input sample for sample.
TEST_F(RenderEndToEnd, LatencyCompensationLinesTheOutputUpWithTheInput) {
  // Block sizes include 1, an odd 37 and 8192. The last case is 0.05 s, or 2205 frames at 44100
  // Hz, which is fewer than the latency of more than 0.1 s checked below.
  const struct {
    int channels;
    double rate;
    const char* block;
    double seconds;
  } cases[] = {{2, 48000, "512", 0.6},
               {1, 44100, "37", 0.6},
               {2, 22050, "1", 0.6},
               {1, 96000, "8192", 0.6},
               {2, 44100, "512", 0.05}}; // shorter than the latency
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " ch, " + std::to_string(c.rate) + " Hz, block " + c.block +
                 ", " + std::to_string(c.seconds) + " s");
    const Audio input = noise(c.channels, c.rate, c.seconds, 11);
    writeAudioFileAtomic(dir.file("in.wav"), input, kFloatWav);

    // With Bypass on and compensation active, the output must equal the input exactly, in sample
    // rate and in every float.
    const ToolRun aligned =
        runTool(dir, {"in.wav", "-o", "aligned.wav", "--block", c.block, "--set", "Bypass=Bypassed"});
    ASSERT_EQ(aligned.status, 0) << aligned.err;
    const Audio out = readAudioFile(dir.file("aligned.wav")).audio;
    EXPECT_EQ(out.sampleRate, c.rate);
    EXPECT_EQ(out.channels, input.channels);

    // Raw, the output is the input's length plus the latency: nothing is lost.
    const ToolRun raw = runTool(
        dir, {"in.wav", "-o", "raw.wav", "--block", c.block, "--set", "Bypass=1", "--no-delay-compensation"});
    // The raw render must also succeed. Its output keeps the latency at the front, as zeros before
    // the delayed input.
    ASSERT_EQ(raw.status, 0) << raw.err;
    const Audio delayed = readAudioFile(dir.file("raw.wav")).audio;
    ASSERT_EQ(delayed.numChannels(), c.channels);
    const auto& first = delayed.channels[0];
    // The latency is the index of the first nonzero sample of channel 0, which is the known 0.5
    // that noise() places at frame 0.
    const size_t latency = static_cast<size_t>(
        std::find_if(first.begin(), first.end(), [](float x) { return x != 0; }) - first.begin());
    EXPECT_EQ(static_cast<long>(latency), printedLatency(raw.out)) << raw.out;
    EXPECT_EQ(printedLatency(raw.out), printedLatency(aligned.out));
    EXPECT_GT(latency, static_cast<size_t>(0.1 * c.rate)); // the pitch shifter's blocks and the timing ring
    // The raw output is the input length plus the latency, so the tail of the input is not cut
    // off.
    ASSERT_EQ(delayed.numFrames(), input.numFrames() + static_cast<int64_t>(latency));
    for (int ch = 0; ch < c.channels; ++ch) {
      // After the delay, every channel is an exact copy of the input, and everything before the
      // delay is exact zero.
      EXPECT_EQ(std::vector<float>(delayed.channels[ch].begin() + latency, delayed.channels[ch].end()),
                input.channels[ch]);
      EXPECT_TRUE(std::all_of(delayed.channels[ch].begin(),
                              delayed.channels[ch].begin() + latency,
                              [](float x) { return x == 0; }));
    }
  }
}

// The settings are the plug-in's state before the first block, as in a restored
// session: nothing glides in with the first block, whatever its size.
TEST_F(RenderEndToEnd, BlockSizeDoesNotChangeTheRender) {
  // A 90 Hz sine with noise at 0.2 times its level added gives the plug-in both a bass tone and
  // broadband content to work on.
  Audio input = sine(2, 44100, 0.8, 90);
  const Audio hiss = noise(2, 44100, 0.8, 21);
  for (int ch = 0; ch < 2; ++ch)
    for (size_t i = 0; i < input.channels[ch].size(); ++i)
      input.channels[ch][i] += 0.2f * hiss.channels[ch][i];
  writeAudioFileAtomic(dir.file("in.wav"), input, kFloatWav);
  // Each entry is a list of extra arguments. The empty entry renders with the defaults.
  const std::vector<std::vector<std::string>> settings = {
      {},
      {"--set", "LFE Timing=-50"},
      {"--set", "LFE Timing=50"},
      {"--preset", "BrontalEDM"},
      {"--preset", "LFEfromMix", "--set", "LFE Timing=-12.5"},
      {"--set", "Sub Mode=Stereo", "--set", "Fill Below=160", "--set", "Output HPF=100"},
      {"--set",
       "Sub Polarity=Inverted",
       "--set",
       "Sub Level=-15",
       "--set",
       "Output Trim=6",
       "--set",
       "HPF=In"},
      {"--set", "Bypass=Bypassed", "--set", "LFE Timing=30"},
  };
  for (const auto& setting : settings) {
    std::string name;
    for (const auto& a : setting)
      name += a + " ";
    SCOPED_TRACE(name);
    std::vector<float> reference;
    // The first block size, 512, gives the reference, and each of the others must match it
    // exactly. The list includes 1 and sizes that do not divide the input length.
    for (const char* block : {"512", "1", "37", "4097", "8192"}) {
      std::vector<std::string> args{"in.wav", "-o", "out.wav", "--block", block};
      args.insert(args.end(), setting.begin(), setting.end());
      const ToolRun run = runTool(dir, args);
      ASSERT_EQ(run.status, 0) << run.err;
      const Audio out = readAudioFile(dir.file("out.wav")).audio;
      // Both channels are joined into one vector so that one comparison covers the whole stereo
      // render.
      std::vector<float> both = out.channels[0];
      both.insert(both.end(), out.channels[1].begin(), out.channels[1].end());
      if (reference.empty())
        reference = both;
      else
        EXPECT_TRUE(both == reference) << "block " << block;
    }
  }
}

// A 110 Hz tone gains a 55 Hz layer; the settings given on the command line decide how.
TEST_F(RenderEndToEnd, SettingsReachThePlugInInCommandLineOrder) {
  const double rate = 44100;
  const Audio input = sine(2, rate, 2.0, 110);
  writeAudioFileAtomic(dir.file("in.wav"), input, kFloatWav);
  auto renderWith = [&](std::vector<std::string> args) {
    // The input and output arguments are put in front of the settings. Each render overwrites
    // out.wav, which is read back at once.
    args.insert(args.begin(), {"in.wav", "-o", "out.wav"});
    const ToolRun run = runTool(dir, args);
    EXPECT_EQ(run.status, 0) << run.err;
    return readAudioFile(dir.file("out.wav")).audio;
  };

  const Audio plain = renderWith({});
  // The plain render carries a 55 Hz component above -40 dB, while the input has none above -80
  // dB, so that component was added by the plug-in.
  EXPECT_GT(toneDb(plain.channels[0], 55, rate), -40.0);
  EXPECT_LT(toneDb(input.channels[0], 55, rate), -80.0);

  // With LFE=In, the 55 Hz level must fall below -70 dB.
  const Audio noSub = renderWith({"--set", "LFE=In"});
  EXPECT_LT(toneDb(noSub.channels[0], 55, rate), -70.0);

  // "LFEfromMix" solos the sub-bass: the 110 Hz tone itself is gone.
  const Audio solo = renderWith({"--preset", "LFEfromMix"});
  EXPECT_GT(toneDb(solo.channels[0], 55, rate), -40.0);
  // In the solo render, the 110 Hz tone must lie at least 30 dB below its level in the plain
  // render.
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
  // Here the preset comes last, so it overrides the earlier setting, and the render must equal the
  // solo render exactly.
  const Audio overridden = renderWith({"--set", "SubSolo=FullMix", "--preset", "LFEfromMix"});
  EXPECT_EQ(overridden.channels, solo.channels);
}

TEST_F(RenderEndToEnd, ListsPresetsAndParametersWithTheirTexts) {
  // Each line of the listing is one preset, and the count must equal expected::kNumPresets. Each
  // line is an index padded to four columns ("0" plus three spaces, "10" plus two), followed by
  // the name.
  const ToolRun presets = runTool(dir, {"--list-presets"});
  ASSERT_EQ(presets.status, 0) << presets.err;
  std::istringstream lines(presets.out);
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);)
    names.push_back(line);
  ASSERT_EQ(names.size(), static_cast<size_t>(expected::kNumPresets)) << presets.out;
  EXPECT_EQ(names.front(), std::string("0   ") + expected::kPresets[0].name);
  EXPECT_EQ(names.back(), std::string("10  ") + expected::kPresets[10].name);

  // Each text must appear somewhere in the parameter listing. "80 Hz" shows that the --set given
  // after the preset reached the listed state.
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
  // Listing writes no files.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

TEST_F(RenderEndToEnd, KeepsTheSampleFormatAndFollowsTheOutputExtension) {
  // The input is a 16-bit PCM file. With no -o, the output name is the input's stem plus
  // "-umbergrove", and it keeps the 16-bit subtype.
  writeAudioFileAtomic(dir.file("in16.wav"), noise(1, 44100, 0.3, 5), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  ASSERT_EQ(runTool(dir, {"in16.wav"}).status, 0);
  EXPECT_EQ(readAudioFile(dir.file("in16-umbergrove.wav")).format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  // The output extension chooses the container while the sample subtype stays 16-bit. Both FLAC
  // and AIFF are checked.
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
  // A hard link and a symlink give two more names for the same input file.
  ASSERT_EQ(::link(dir.file("in.wav").c_str(), dir.file("hard.wav").c_str()), 0);
  ASSERT_EQ(::symlink("in.wav", dir.file("soft.wav").c_str()), 0);
  // Every spelling of the input as the output is refused with the same one-line message, which
  // names the input as it was given.
  for (const char* output : {"in.wav", "./in.wav", "hard.wav", "soft.wav"}) {
    const ToolRun run = runTool(dir, {"in.wav", "-o", output});
    EXPECT_NE(run.status, 0) << output;
    EXPECT_EQ(run.err, "umbergrove-render: refusing to overwrite the input file 'in.wav'\n") << output;
  }
  // Reading through the symlink while writing to the real name must be refused too.
  const ToolRun viaLink = runTool(dir, {"soft.wav", "-o", "in.wav"});
  EXPECT_NE(viaLink.status, 0);
  // The input's bytes are unchanged, and the folder still holds only in.wav, hard.wav and
  // soft.wav.
  EXPECT_EQ(slurp(dir.file("in.wav")), before);
  EXPECT_EQ(dir.entries().size(), 3u);
}

TEST_F(RenderEndToEnd, RefusesBadRequestsWithOneLineAndNoOutput) {
  writeAudioFileAtomic(dir.file("in.wav"), noise(2, 44100, 0.2, 3), kFloatWav);
  {
    // The four-channel file is only a header with zero frames. The channel count alone must be
    // enough to reject it.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 4;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(dir.file("quad.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    sf_close(f);
  }
  // A bundle-shaped folder whose .so file is plain text, so the tool finds a library file but
  // cannot load it.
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
  // For each bad request, the run must fail, stderr must start with the tool prefix and hold
  // exactly one newline containing the message, and stdout must be empty.
  for (const auto& c : cases) {
    const ToolRun run = runTool(dir, c.args);
    EXPECT_NE(run.status, 0) << c.message;
    EXPECT_EQ(run.err.rfind("umbergrove-render: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // No case may leave an output file; only the three prepared entries remain.
  auto entries = dir.entries();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"Fake.vst3", "in.wav", "quad.wav"}));
}

// An integer output that cannot hold the louder result says so with the count and the
// peak; --float keeps every sample. The count is checked against the float render.
TEST_F(RenderEndToEnd, ClippedIntegerOutputIsCountedAndFloatKeepsIt) {
  const int wav24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  // The 0.4 amplitude sine is scaled to 0.9, so a 10 dB louder sub pushes many samples past full
  // scale.
  Audio input = sine(2, 44100, 1.0, 100);
  for (auto& ch : input.channels)
    for (float& x : ch)
      x *= 0.9f / 0.4f;
  writeAudioFileAtomic(dir.file("in24.wav"), input, wav24);

  // With --float, the over-range samples are kept and nothing is reported on stderr.
  const ToolRun asFloat = runTool(dir, {"in24.wav", "-o", "float.wav", "--float", "--set", "Sub Level=10"});
  ASSERT_EQ(asFloat.status, 0) << asFloat.err;
  EXPECT_EQ(asFloat.err, "");
  const AudioFile kept = readAudioFile(dir.file("float.wav"));
  EXPECT_EQ(kept.format, kFloatWav);
  int64_t beyond = 0;
  for (const auto& ch : kept.audio.channels)
    for (float x : ch) {
      // Each sample is scaled to 24-bit steps (2^23 = 8388608) and rounded. It counts if it falls
      // outside [-8388608, 8388607]: x = 1.0 gives 8388608 and counts, while x = -1.0 fits.
      const double q = std::nearbyint(static_cast<double>(x) * 8388608.0);
      beyond += q > 8388607.0 || q < -8388608.0;
    }
  ASSERT_GT(beyond, 100);
  char peak[32];
  // The peak is formatted to one decimal place, as the tool prints it, so the text can be searched
  // for in both streams.
  std::snprintf(peak, sizeof(peak), "peak %.1f dBFS", measureLevels(kept.audio).peakDb);

  const ToolRun clipped = runTool(dir, {"in24.wav", "-o", "int.wav", "--set", "Sub Level=10"});
  ASSERT_EQ(clipped.status, 0) << clipped.err;
  EXPECT_EQ(readAudioFile(dir.file("int.wav")).format, wav24);
  // The warning must give exactly the count found in the float render, so the integer render
  // processed the same samples.
  EXPECT_NE(clipped.err.find("warning: " + std::to_string(beyond) + " samples clipped in the 24-bit output"),
            std::string::npos)
      << clipped.err;
  EXPECT_NE(clipped.err.find(peak), std::string::npos) << clipped.err << peak;
  EXPECT_NE(clipped.err.find("--float"), std::string::npos) << clipped.err;
  // The stdout summary must report the same peak on its output line.
  EXPECT_NE(clipped.out.find(std::string("output     ") + peak), std::string::npos) << clipped.out;

  // FLAC cannot hold 32-bit float, so combining it with --float is refused.
  const ToolRun flac = runTool(dir, {"in24.wav", "-o", "x.flac", "--float"});
  EXPECT_NE(flac.status, 0);
  EXPECT_NE(flac.err.find("FLAC cannot hold 32-bit float"), std::string::npos) << flac.err;
}

// NaN and infinity are counted wherever they appear, never reported as silence.
TEST_F(RenderEndToEnd, NonFiniteSamplesAreCounted) {
  // Three non-finite samples are placed on different channels and at different frames: one NaN and
  // two infinities of opposite sign.
  Audio input = sine(2, 44100, 0.5, 110);
  input.channels[0][1000] = std::nanf("");
  input.channels[1][2000] = std::numeric_limits<float>::infinity();
  input.channels[0][3000] = -std::numeric_limits<float>::infinity();
  writeAudioFileAtomic(dir.file("bad.wav"), input, kFloatWav);

  const ToolRun run = runTool(dir, {"bad.wav", "-o", "out.wav"});
  ASSERT_EQ(run.status, 0) << run.err;
  // All three are counted. The input's finite peak is 0.4, and 20·log10(0.4) ≈ -7.96, which prints
  // as -8.0 dBFS.
  EXPECT_NE(run.err.find("warning: 3 input samples are not finite"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("3 samples not finite"), std::string::npos) << run.out;
  // The input's finite samples still give its level.
  EXPECT_NE(run.out.find("input      peak -8.0 dBFS"), std::string::npos) << run.out;

  // The output may or may not contain non-finite samples. The warning must appear exactly when it
  // does, with the exact count.
  const Audio out = readAudioFile(dir.file("out.wav")).audio;
  int64_t bad = 0;
  for (const auto& ch : out.channels)
    bad += std::count_if(ch.begin(), ch.end(), [](float x) { return !std::isfinite(x); });
  const bool told =
      run.err.find("warning: " + std::to_string(bad) + " output samples are not finite") != std::string::npos;
  EXPECT_EQ(told, bad > 0) << bad << "\n" << run.err;
}

// A file that holds less than its header promises renders what it holds, with a warning.
TEST_F(RenderEndToEnd, TruncatedInputIsRenderedWithAWarning) {
  // 3 s of mono 16-bit audio at 44100 Hz is 132300 frames, or 264600 bytes of samples. The header
  // size is taken as the file size minus that.
  writeAudioFileAtomic(dir.file("full.wav"), sine(1, 44100, 3.0, 110), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const std::string bytes = slurp(dir.file("full.wav"));
  const size_t header = bytes.size() - 132300 * 2;
  // The cut file keeps the header unchanged, so it still promises 132300 frames, but only 4989
  // frames (9978 bytes) of data remain.
  std::ofstream(dir.file("cut.wav"), std::ios::binary) << bytes.substr(0, header + 4989 * 2);

  const ToolRun run = runTool(dir, {"cut.wav", "-o", "out.wav"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(
      run.err.find("warning: the input ends early: its header promises 132300 frames, the file holds 4989"),
      std::string::npos)
      << run.err;
  // The render holds exactly the frames that were present.
  EXPECT_EQ(readAudioFile(dir.file("out.wav")).audio.numFrames(), 4989);
}

// Every legal name can be written; one beyond the limit is refused for what it is.
TEST_F(RenderEndToEnd, LongOutputNamesAreWrittenOrRefusedForTheRightReason) {
  // 0.1 s at 44100 Hz gives the 4410 frames checked for each name.
  writeAudioFileAtomic(dir.file("in.wav"), noise(1, 44100, 0.1, 2), kFloatWav);
  // A two-byte sequence is repeated 125 times, for 250 bytes; with .wav the name is 254 bytes.
  std::string accented;
  while (accented.size() < 250)
    accented += "\xC3\xA9";
  // The names are 244, 251, 255 and 254 bytes long, so the last legal length, 255, is included. A
  // name of 252 letters plus .wav is 256 bytes and must be refused with the length message.
  for (const std::string& name : {std::string(240, 'a') + ".wav",
                                  std::string(247, 'b') + ".wav",
                                  std::string(251, 'c') + ".wav",
                                  accented + ".wav"}) {
    SCOPED_TRACE(name.size());
    const ToolRun run = runTool(dir, {"in.wav", "-o", name, "--set", "Bypass=Bypassed"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readAudioFile(dir.file(name)).audio.numFrames(), 4410);
    // Each written file is removed, so at the end only in.wav remains.
    std::filesystem::remove(dir.file(name));
  }
  const ToolRun tooLong = runTool(dir, {"in.wav", "-o", std::string(252, 'd') + ".wav"});
  EXPECT_NE(tooLong.status, 0);
  EXPECT_NE(tooLong.err.find("its file name is 256 bytes long, the folder allows 255"), std::string::npos)
      << tooLong.err;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.wav"});
}

// Renders of a long file: memory does not grow with the length, and a terminal sees progress.
class LongRender : public RenderEndToEnd {
protected:
  // The 20 s and 200 s inputs are written once for the whole suite into a shared folder. Each test
  // still writes its outputs to its own per-test folder.
  static void SetUpTestSuite() {
    sDir = new hosttest::ScratchDir;
    writeSine(sDir->file("short.wav"), 20);
    writeSine(sDir->file("long.wav"), 200);
  }
  static void TearDownTestSuite() {
    delete sDir;
    sDir = nullptr;
  }
  // 16-bit stereo, written a second at a time so the test itself stays small.
  static void writeSine(const std::string& path, int seconds) {
    // A second of sine is written 20 or 200 times through AudioWriter, and commit finishes the
    // file.
    AudioWriter writer(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2);
    const Audio second = sine(2, 44100, 1.0, 100);
    const float* channels[] = {second.channels[0].data(), second.channels[1].data()};
    for (int s = 0; s < seconds; ++s)
      writer.write(channels, second.numFrames());
    writer.commit();
  }
  static hosttest::ScratchDir* sDir;
};
// The shared folder exists only between SetUpTestSuite and TearDownTestSuite.
hosttest::ScratchDir* LongRender::sDir = nullptr;

namespace {

// Runs the tool with stdout to a file and stderr to `errFd`; returns the exit status
// and the child's peak resident memory in kB.
std::pair<int, long> runMeasured(const std::vector<std::string>& args, int errFd,
                                 const std::string& outPath) {
  // fork and execv are used instead of std::system so that wait4 can return the child's resource
  // usage. On Linux, ru_maxrss is the peak resident size in kilobytes.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // In the child, stdout goes to a truncated file at outPath and stderr to the given descriptor,
    // which may be /dev/null or a terminal.
    const int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(outFd, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    // argv[0] is the tool path and the list ends with nullptr, as execv requires. If execv
    // returns, the child exits with 127.
    std::vector<char*> argv{const_cast<char*>(UMBERGROVE_RENDER_EXE)};
    for (const auto& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(UMBERGROVE_RENDER_EXE, argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

} // namespace

TEST_F(LongRender, MemoryDoesNotGrowWithTheInputsLength) {
  // stderr goes to /dev/null, so the comparison measures memory only.
  const int devNull = ::open("/dev/null", O_WRONLY);
  const auto [shortStatus, shortKb] =
      runMeasured({sDir->file("short.wav"), "-o", dir.file("short-out.wav")}, devNull, dir.file("out.txt"));
  const auto [longStatus, longKb] =
      runMeasured({sDir->file("long.wav"), "-o", dir.file("long-out.wav")}, devNull, dir.file("out.txt"));
  ::close(devNull);
  ASSERT_EQ(shortStatus, 0);
  ASSERT_EQ(longStatus, 0);
  // The long output must hold all 200 × 44100 frames. Its peak memory may exceed the short run's
  // by less than 8 × 1024 kB.
  EXPECT_EQ(readAudioFile(dir.file("long-out.wav")).audio.numFrames(), 200 * 44100);
  // Ten times the audio (70 MB more as floats) within a few megabytes.
  EXPECT_LT(longKb - shortKb, 8 * 1024) << shortKb << " kB for 20 s, " << longKb << " kB for 200 s";
}

TEST_F(LongRender, ProgressShowsOnATerminalOnly) {
  // A pseudo-terminal pair is opened, granted and unlocked. The slave side becomes the child's
  // stderr, so the tool sees a terminal there.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  // A few short lines fit the terminal's buffer: read them once the child is done.
  const auto [status, kb] =
      runMeasured({sDir->file("long.wav"), "-o", dir.file("out.wav")}, terminal, dir.file("out.txt"));
  ::close(terminal);
  // The parent closes its copy of the slave side first. After that, reads on the master return the
  // buffered text and then fail instead of blocking, which ends the loop.
  std::string seen;
  char buffer[256];
  for (ssize_t n; (n = ::read(master, buffer, sizeof(buffer))) > 0;)
    seen.append(buffer, static_cast<size_t>(n));
  ::close(master);
  ASSERT_EQ(status, 0);
  // The terminal shows progress with a percentage, while the "wrote" summary appears only in the
  // stdout file.
  EXPECT_NE(seen.find("rendering"), std::string::npos) << seen;
  EXPECT_NE(seen.find("%"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("wrote"), std::string::npos) << "the summary goes to stdout";
  EXPECT_NE(slurp(dir.file("out.txt")).find("wrote"), std::string::npos);

  // Not a terminal: stderr stays clean.
  const ToolRun plain = runTool(dir, {sDir->file("long.wav"), "-o", "plain.wav"});
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err, "");
}

// LFE Timing moves the sub against the dry signal: negative is earlier, positive later,
// by the time it names. Measured by the energy centre of the soloed sub of a bass burst.
TEST_F(RenderEndToEnd, NegativeLfeTimingPlacesTheSubEarlier) {
  // A 1.5 s stereo file that is silent except for a 0.1 s burst of 110 Hz under a half-sine
  // envelope.
  const double rate = 44100;
  Audio input;
  input.sampleRate = rate;
  input.channels.assign(2, std::vector<float>(static_cast<size_t>(1.5 * rate)));
  // At 44100 Hz, the burst starts at frame 26460 and lasts 4410 frames.
  const size_t start = static_cast<size_t>(0.6 * rate), length = static_cast<size_t>(0.1 * rate);
  for (auto& ch : input.channels)
    for (size_t i = 0; i < length; ++i)
      ch[start + i] =
          static_cast<float>(0.5 * std::sin(M_PI * i / length) * std::sin(2 * M_PI * 110 * i / rate));
  writeAudioFileAtomic(dir.file("in.wav"), input, kFloatWav);

  // Energy-weighted time of a channel, in samples.
  auto centre = [](const std::vector<float>& x) {
    // Each sample index is weighted by the sample's energy. For the symmetric dry burst, this
    // lands near its middle, about frame 28665.
    double sum = 0, weighted = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      sum += double(x[i]) * x[i];
      weighted += double(x[i]) * x[i] * static_cast<double>(i);
    }
    return weighted / sum;
  };
  const double dryCentre = centre(input.channels[0]);
  const struct {
    const char* timing;
    double ms;
  } cases[] = {{"-20", -20}, {"0", 0}, {"20", 20}, {"-50", -50}};
  std::vector<double> centres;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timing);
    const ToolRun run = runTool(dir,
                                {"in.wav",
                                 "-o",
                                 "sub.wav",
                                 "--set",
                                 "SubSolo=SubSolo",
                                 "--set",
                                 std::string("LFE Timing=") + c.timing});
    ASSERT_EQ(run.status, 0) << run.err;
    // Only the left channel of the soloed sub is measured.
    centres.push_back(centre(readAudioFile(dir.file("sub.wav")).audio.channels[0]));
  }
  // The timing moves the sub by what it names (within a millisecond).
  for (size_t k = 0; k < centres.size(); ++k)
    EXPECT_NEAR(1000 * (centres[k] - centres[1]) / rate, cases[k].ms, 1.0) << cases[k].timing;
  // At 0 ms the low-passed sub trails the dry burst by a few milliseconds (about 12 here);
  // -50 ms puts it clearly before the dry signal, +20 ms after.
  const double zeroMs = 1000 * (centres[1] - dryCentre) / rate;
  // At 0 ms, the sub's centre must lie after the dry centre, but by less than 20 ms.
  EXPECT_GT(zeroMs, 0.0);
  EXPECT_LT(zeroMs, 20.0);
  // The -50 ms case must lie more than 20 ms (882 samples) before the dry centre.
  EXPECT_LT(centres[3], dryCentre - 0.02 * rate);
  // The +20 ms case must lie more than 882 samples after the dry centre.
  EXPECT_GT(centres[2], dryCentre + 0.02 * rate);
}
