/*
 * Checks the render layer's audio file handling: reading and writing through libsndfile, choosing
 * an output format from the extension and the input's sample type, refusing inputs it cannot
 * render, replacing a target only once the write is complete, comparing paths for identity, and
 * building temporary names. The helpers in the anonymous namespace make seeded noise, write files
 * with libsndfile directly so that inputs do not depend on the writer under test, read a file's
 * bytes, and turn a thrown Error into its message. Every test that touches disk works inside its
 * own ScratchDir.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "HostTestUtil.h"
#include "render/AudioFile.h"

using namespace render;

namespace {

// Fills the channels in order from one seeded stream with values between -0.9 and 0.9, so no
// sample reaches full scale and a round trip never clips. The same arguments give the same audio
// on every run.
Audio noise(int channels, int64_t frames, double rate, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-0.9f, 0.9f);
  Audio a;
  a.sampleRate = rate;
  a.channels.assign(channels, std::vector<float>(static_cast<size_t>(frames)));
  for (auto& ch : a.channels)
    for (float& x : ch)
      x = dist(rng);
  return a;
}

// Writes a file with libsndfile directly, bypassing the code under test.
void writeRaw(const std::string& path, int format, int channels, int rate, int64_t frames) {
  // Zero-initialised, so every field not set below, frames among them, reads as 0 when libsndfile
  // opens the file for writing.
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // An ASSERT in a void helper returns from the helper only, not from the calling test.
  // sf_strerror(nullptr) reports the most recent open error.
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  // Every sample is 0.25, not zero. The frames * channels interleaved values make up exactly
  // `frames` frames.
  std::vector<float> zeros(static_cast<size_t>(frames * channels), 0.25f);
  // sf_writef_float counts frames, not samples, so each call writes `channels` values per frame.
  sf_writef_float(f, zeros.data(), frames);
  sf_close(f);
}

// Reads the file as raw bytes, with no newline translation. If the file cannot be opened the
// result is an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns the message of the render Error that f throws, or "(no error)" when f returns normally.
// A call that should fail but doesn't then fails the caller's find instead of passing. Exceptions
// of any other type propagate and fail the test.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

} // namespace

// Reading a PCM file and writing it back in the same format must not change a sample:
// a bypassed render then reproduces its input bit for bit.
TEST(RenderAudioFile, PcmAndFloatSurviveARoundTripUnchanged) {
  hosttest::ScratchDir dir;
  // lsb is one quantisation step of the format: 1/32768 for 16 bits and 1/8388608 for 24. Float
  // stores each sample exactly, so its step is 0.
  const struct {
    const char* name;
    int format;
    double lsb;
  } cases[] = {
      {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0 / 32768},
      {"b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1.0 / 8388608},
      {"c.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.0},
      {"d.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1.0 / 32768},
      {"e.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1.0 / 8388608},
      {"f.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.0 / 32768},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Audio original = noise(2, 3001, 48000, 7);
    writeAudioFileAtomic(dir.file(c.name), original, c.format);
    const AudioFile first = readAudioFile(dir.file(c.name));
    // Reading reports the exact libsndfile format code it found, and the second write below reuses
    // that code.
    EXPECT_EQ(first.format, c.format);
    EXPECT_EQ(first.audio.sampleRate, 48000);
    ASSERT_EQ(first.audio.numChannels(), 2);
    ASSERT_EQ(first.audio.numFrames(), 3001);
    double worst = 0;
    for (int ch = 0; ch < 2; ++ch)
      for (size_t i = 0; i < 3001; ++i)
        worst = std::max(worst, std::fabs(double(first.audio.channels[ch][i]) - original.channels[ch][i]));
    // Rounding to the nearest step keeps each error within half a step, 1/65536 for 16 bits.
    // Truncation could err by almost a whole step. The 1e-12 absorbs the double arithmetic of the
    // comparison.
    EXPECT_LE(worst, c.lsb / 2 + 1e-12); // rounded, not truncated

    // Second pass: the decoded samples already lie on the format's grid, so writing them in the
    // same format and reading back must give equal vectors, compared float by float with ==.
    writeAudioFileAtomic(dir.file(std::string("again-") + c.name), first.audio, first.format);
    const AudioFile second = readAudioFile(dir.file(std::string("again-") + c.name));
    EXPECT_EQ(second.audio.channels, first.audio.channels);
  }
}

// Beyond full scale an integer file clips, and each finite sample that clipped is
// counted. NaN has no integer value: it is written as 0; an infinity as full scale.
TEST(RenderAudioFile, FullScaleAndBeyondClipAtTheIntegerLimits) {
  hosttest::ScratchDir dir;
  const float inf = std::numeric_limits<float>::infinity();
  // Indices 2 and 3 are beyond full scale, index 5 is NaN, and indices 6 and 7 are plus and minus
  // infinity.
  const std::vector<float> samples{1.0f, -1.0f, 1.5f, -1.5f, 0.0f, std::nanf(""), inf, -inf, 0.5f};
  const struct {
    int format;
    double fullScale;
  } cases[] = {{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 32768}, {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 8388608}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fullScale);
    // This is the largest positive integer sample read back as float, for example 32767/32768 at
    // 16 bits. Negative full scale is -32768/32768, which is exactly -1.0, so both -1.0 and -1.5
    // come back as -1.0.
    const float top = static_cast<float>((c.fullScale - 1) / c.fullScale);
    const float* channels[] = {samples.data()};
    AudioWriter writer(dir.file("clip.wav"), c.format, 44100, 1);
    EXPECT_TRUE(writer.isInteger());
    writer.write(channels, static_cast<int64_t>(samples.size()));
    // Commit comes before the checks, so the count is final and the file is complete when it is
    // read back. The expected count is 3: 1.0, 1.5 and -1.5. -1.0 fits exactly, and NaN and the
    // infinities are not finite, so they are not counted.
    writer.commit();
    // 1.0 is one step above the largest positive value, so it clips too.
    EXPECT_EQ(writer.clippedSamples(), 3);
    const AudioFile back = readAudioFile(dir.file("clip.wav"));
    // 1.0, 1.5 and +inf all read back as top, NaN as 0, and -inf as -1.0. 0.5 lies on both grids,
    // so it is unchanged.
    const std::vector<float> expected{top, -1.0f, top, -1.0f, 0.0f, 0.0f, top, -1.0f, 0.5f};
    EXPECT_EQ(back.audio.channels[0], expected);
  }

  // A float file keeps every value and clips nothing.
  const float* channels[] = {samples.data()};
  AudioWriter writer(dir.file("float.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1);
  EXPECT_FALSE(writer.isInteger());
  writer.write(channels, static_cast<int64_t>(samples.size()));
  writer.commit();
  EXPECT_EQ(writer.clippedSamples(), 0);
  const std::vector<float> back = readAudioFile(dir.file("float.wav")).audio.channels[0];
  ASSERT_EQ(back.size(), samples.size());
  // NaN never compares equal, so it is checked with isnan and the vector is compared element by
  // element rather than whole.
  EXPECT_TRUE(std::isnan(back[5]));
  EXPECT_EQ(back[6], inf);
  EXPECT_EQ(back[2], 1.5f);
}

TEST(RenderAudioFile, OutputFormatFollowsExtensionAndInputSampleType) {
  // The cases show the rules. No input (0) or a non-PCM sample type such as u-law gives 32-bit
  // float. Unsigned 8-bit widens to 16-bit. The extension is matched case-insensitively, and a dot
  // in a folder name is not taken as one. FLAC gets 24 bits whenever the input is float, 32-bit or
  // absent.
  const int wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16, wav24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  const int wavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT, aiff16 = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
  const struct {
    const char* path;
    int input;
    int expected;
  } cases[] = {
      {"x.wav", 0, wavFloat},
      {"x.WAV", wav16, wav16},
      {"x.wav", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, wav24},
      {"x.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, wav16},
      {"x.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, wavFloat},
      {"x.aiff", wav16, aiff16},
      {"x.aif", wavFloat, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
      {"x.flac", wav16, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"x.flac", wavFloat, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
      {"x.flac", 0, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
      {"x.flac", SF_FORMAT_WAV | SF_FORMAT_PCM_32, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
      {"dir.d/x.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outputFormatFor(c.path, c.input), c.expected) << c.path;

  // --float: 32-bit float whatever the input, where the container holds it.
  EXPECT_EQ(outputFormatFor("x.wav", wav24, true), wavFloat);
  EXPECT_EQ(outputFormatFor("x.aiff", wav16, true), SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
  // With float forced, FLAC is an error rather than a quiet fallback to 24 bits.
  EXPECT_NE(errorOf([&] { outputFormatFor("x.flac", wav16, true); }).find("FLAC cannot hold 32-bit float"),
            std::string::npos);

  // Lossy extensions, a missing extension, a dot only in the folder name and a trailing dot are
  // all refused.
  for (const char* path : {"x.mp3", "x.ogg", "noextension", "dir.wav/x", "x."})
    EXPECT_NE(errorOf([&] { outputFormatFor(path, 0); }).find("unsupported output format"), std::string::npos)
        << path;
}

TEST(RenderAudioFile, RefusesInputsItCannotRender) {
  hosttest::ScratchDir dir;
  // Written with libsndfile directly, so each file carries exactly the one property it tests.
  writeRaw(dir.file("three.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 44100, 10);
  writeRaw(dir.file("slow.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 16000, 10);
  writeRaw(dir.file("fast.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 192001, 10);
  writeRaw(dir.file("sun.au"), SF_FORMAT_AU | SF_FORMAT_PCM_16, 1, 44100, 10);
  // 22050 Hz and 192000 Hz are expected to load while 16000 and 192001 are refused, which brackets
  // the accepted rates. The last two lines check that these two files are read.
  writeRaw(dir.file("low.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, 10);
  writeRaw(dir.file("high.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 192000, 10);
  // Text in a file named .wav checks that reading goes by content, not by extension.
  std::ofstream(dir.file("text.wav")) << "not audio at all";

  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"three.wav", "unsupported channel count 3"},
      {"slow.wav", "unsupported sample rate 16000 Hz"},
      {"fast.wav", "unsupported sample rate 192001 Hz"},
      {"sun.au", "unsupported input format"},
      {"text.wav", "cannot read input"},
      {"missing.wav", "cannot read input"},
      {"", "cannot read input"}, // the folder itself
  };
  for (const auto& c : cases) {
    // dir.file("") yields the scratch folder's path with a trailing slash, so that case reads a
    // folder.
    const std::string message = errorOf([&] { readAudioFile(dir.file(c.name)); });
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
  }
  EXPECT_EQ(readAudioFile(dir.file("low.wav")).audio.numFrames(), 10);
  EXPECT_EQ(readAudioFile(dir.file("high.flac")).audio.sampleRate, 192000);
}

TEST(RenderAudioFile, WriteReplacesTheTargetOnlyWhenComplete) {
  hosttest::ScratchDir dir;
  const std::string target = dir.file("out.wav");
  // An existing target lets the test see that a failed write leaves the old bytes in place.
  std::ofstream(target) << "previous render";
  const Audio audio = noise(1, 100, 44100, 3);

  // A format libsndfile cannot write fails after the temporary file exists.
  const std::string message =
      errorOf([&] { writeAudioFileAtomic(target, audio, SF_FORMAT_WAV | SF_FORMAT_VORBIS); });
  EXPECT_NE(message.find("cannot write output"), std::string::npos) << message;
  EXPECT_EQ(slurp(target), "previous render");
  // A listing that holds only out.wav shows that the temporary file was removed after the failure.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.wav"});

  // A successful write replaces the target and also leaves no temporary file behind.
  writeAudioFileAtomic(target, audio, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  EXPECT_EQ(readAudioFile(target).audio.channels, audio.channels);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.wav"});

  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The umask can only be read by setting it, so it is set to 0 and restored at once. The file is
  // expected to get the mode of an ordinary new file, 0666 minus the umask, for example 0644 under
  // umask 022.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(RenderAudioFile, WriteFailsCleanlyWhereItCannotWrite) {
  hosttest::ScratchDir dir;
  const Audio audio = noise(2, 10, 44100, 1);
  // A folder that stands at the target path must be refused, not replaced.
  std::filesystem::create_directory(dir.file("folder.wav"));
  EXPECT_NE(errorOf([&] {
              writeAudioFileAtomic(dir.file("folder.wav"), audio, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
            }).find("it is a folder"),
            std::string::npos);
  // A target inside a folder that does not exist must fail with a message naming where it tried to
  // write.
  EXPECT_NE(errorOf([&] {
              writeAudioFileAtomic(dir.file("nowhere/x.wav"), audio, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
            }).find("cannot write output in"),
            std::string::npos);
  // Only the folder remains, and it is still empty, so neither failure left a temporary file.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"folder.wav"});
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder.wav")));
}

TEST(RenderAudioFile, SameFileSeesThroughLinksAndSpellings) {
  hosttest::ScratchDir dir;
  std::ofstream(dir.file("a.wav")) << "a";
  std::ofstream(dir.file("b.wav")) << "b";
  // A hard link shares the inode, a symbolic link resolves to a.wav, and "/./" is another spelling
  // of the same path. sameFile is expected to accept all three.
  ASSERT_EQ(::link(dir.file("a.wav").c_str(), dir.file("hard.wav").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("a.wav").c_str(), dir.file("soft.wav").c_str()), 0);
  EXPECT_TRUE(sameFile(dir.file("a.wav"), dir.file("a.wav")));
  EXPECT_TRUE(sameFile(dir.file("a.wav"), dir.path() + "/./a.wav"));
  EXPECT_TRUE(sameFile(dir.file("a.wav"), dir.file("hard.wav")));
  EXPECT_TRUE(sameFile(dir.file("a.wav"), dir.file("soft.wav")));
  EXPECT_FALSE(sameFile(dir.file("a.wav"), dir.file("b.wav")));
  // A missing path gives false rather than throwing, since a throw would fail this EXPECT.
  EXPECT_FALSE(sameFile(dir.file("a.wav"), dir.file("missing.wav")));
}

// The temporary file's name stays within the folder's limit whatever the target's name,
// and is cut between characters, never inside one.
TEST(RenderAudioFile, TemporaryNameFitsTheNameLimit) {
  const std::string e = "\xC3\xA9"; // é, two bytes
  std::string accented;
  // Builds 250 bytes of two-byte characters, so the case that appends "x" has 251 bytes.
  while (accented.size() < 250)
    accented += e;
  const struct {
    std::string base;
    size_t nameMax;
  } cases[] = {
      {"out.wav", 255},
      {std::string(243, 'a') + ".wav", 255},
      {std::string(251, 'a') + ".wav", 255},
      {accented, 255},
      {accented + "x", 255},
      {"out.wav", 14},
  };
  for (const auto& c : cases) {
    const std::string name = temporaryNameFor(c.base, c.nameMax);
    SCOPED_TRACE(name);
    EXPECT_LE(name.size(), c.nameMax);
    EXPECT_EQ(name.front(), '.');
    EXPECT_EQ(name.substr(name.size() - 11), ".tmp-XXXXXX");
    // kept is the base between the leading dot and the 11-byte suffix, 12 bytes of overhead in
    // all. With nameMax 255, at most 243 bytes of the base survive, so the 247-byte base is cut.
    // With nameMax 14, at most 2 bytes survive.
    const std::string kept = name.substr(1, name.size() - 12);
    EXPECT_EQ(c.base.compare(0, kept.size(), kept), 0);
    // A UTF-8 continuation byte has the form 10xxxxxx. If the first dropped byte masks to 0x80,
    // the cut split a character.
    if (kept.size() < c.base.size()) { // cut at a character boundary
      EXPECT_NE(static_cast<unsigned char>(c.base[kept.size()]) & 0xC0, 0x80);
    }
  }
  // A base short enough to fit is kept whole.
  EXPECT_EQ(temporaryNameFor("out.wav", 255), ".out.wav.tmp-XXXXXX");
}
