#include <gtest/gtest.h>

#include <cmath>

#include "render/DemoSignal.h"
#include "render/Measure.h"
#include "signal_measure.h"

using namespace render;

namespace {

Audio sine(double freq, double amplitude, double rate, int64_t frames, int channels = 1) {
  Audio a;
  a.sampleRate = rate;
  a.channels.assign(channels, measure::SineWave<float>(static_cast<size_t>(frames), rate, freq, amplitude));
  return a;
}

} // namespace

TEST(RenderMeasure, LevelsOfASine) {
  const Levels l = measureLevels(sine(1000, 0.5, 48000, 48000, 2));
  EXPECT_NEAR(l.peakDb, -6.02, 0.01);
  EXPECT_NEAR(l.rmsDb, -9.03, 0.01);
  EXPECT_TRUE(std::isinf(measureLevels(sine(1000, 0.0, 48000, 100)).peakDb));
}

TEST(RenderMeasure, AddedSubBandSeesOnlyWhatLiesBelowTheBandEdge) {
  const double rate = 44100;
  const int64_t n = 2 * 44100;
  const Audio dry = sine(440, 0.5, rate, n);
  auto plus = [&](double freq, double amplitude) {
    Audio out = dry;
    const Audio extra = sine(freq, amplitude, rate, n);
    for (size_t i = 0; i < out.channels[0].size(); ++i)
      out.channels[0][i] += extra.channels[0][i];
    return out;
  };
  // A 55 Hz layer of amplitude 0.1 has an RMS of -23 dBFS.
  EXPECT_NEAR(addedSubBandRmsDb(plus(55, 0.1), dry, 0), -23.0, 0.3);
  // A 2 kHz addition is far above the band.
  EXPECT_LT(addedSubBandRmsDb(plus(2000, 0.1), dry, 0), -70.0);
  // A delayed copy of the dry signal is recognised as dry when the delay is given.
  Audio delayed = dry;
  const int64_t d = 1234;
  for (int64_t i = n - 1; i >= 0; --i)
    delayed.channels[0][static_cast<size_t>(i)] = i >= d ? dry.channels[0][static_cast<size_t>(i - d)] : 0.0f;
  EXPECT_LT(addedSubBandRmsDb(delayed, dry, d), -120.0);
  EXPECT_GT(addedSubBandRmsDb(delayed, dry, 0), -40.0);
}

TEST(RenderDemoSignal, IsFourBarsOfStereoAt44100) {
  const Audio demo = makeDemoSignal();
  EXPECT_EQ(demo.sampleRate, 44100);
  ASSERT_EQ(demo.numChannels(), 2);
  const double seconds = static_cast<double>(demo.numFrames()) / demo.sampleRate;
  EXPECT_GE(seconds, 8.0); // 16 beats at 120 bpm
  EXPECT_LE(seconds, 9.0);
  EXPECT_NEAR(measureLevels(demo).peakDb, -6.02, 0.01);
  EXPECT_NE(demo.channels[0], demo.channels[1]);
  EXPECT_EQ(makeDemoSignal().channels, demo.channels); // deterministic
}

TEST(RenderDemoSignal, HasAKickOnEveryBeatAndABassLineInItsRange) {
  const Audio demo = makeDemoSignal();
  const auto& left = demo.channels[0];
  const size_t beat = 22050;
  for (size_t b = 0; b < 16; ++b) {
    SCOPED_TRACE(b);
    // The kick's 50 Hz tail dominates the first 100 ms after the beat and is gone
    // by the end of the beat.
    const size_t start = b * beat;
    EXPECT_GT(measure::ToneDb(left, start, start + 4410, 50, 44100),
              measure::ToneDb(left, start + 17640, start + beat, 50, 44100) + 12);
  }
  // Bar 1, second eighth note: E2 at 82.4 Hz, louder than the neighbouring notes' pitches.
  const size_t note = 11025, from = note + 2205, to = 2 * note;
  const double e2 = measure::ToneDb(left, from, to, 82.41, 44100);
  EXPECT_GT(e2, -30.0);
  EXPECT_GT(e2, measure::ToneDb(left, from, to, 110.0, 44100) + 10);
  EXPECT_GT(e2, measure::ToneDb(left, from, to, 146.83, 44100) + 10);
}
