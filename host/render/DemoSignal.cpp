#include "DemoSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace render {

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

// Eighth notes, one row per bar, in Hz (E2 G2 A2 B2 C3 D3).
constexpr double E2 = 82.41, G2 = 98.00, A2 = 110.00, B2 = 123.47, C3 = 130.81, D3 = 146.83;
constexpr double kBassLine[kDemoBars][8] = {
    {E2, E2, B2, E2, G2, E2, D3, B2},
    {G2, G2, D3, G2, A2, G2, B2, D3},
    {A2, A2, C3, A2, E2, A2, B2, C3},
    {B2, B2, D3, B2, A2, G2, E2, B2},
};

// A kick: a sine gliding from about 155 Hz down to 45 Hz with a short decay.
void addKick(std::vector<float>& left, std::vector<float>& right, size_t start, double rate) {
  const size_t length = static_cast<size_t>(0.45 * rate);
  double phase = 0.0;
  for (size_t i = 0; i < length && start + i < left.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double freq = 45.0 + 110.0 * std::exp(-t / 0.03);
    phase += kTwoPi * freq / rate;
    const double attack = std::min(1.0, t / 0.002);
    const double x = 0.9 * attack * std::exp(-t / 0.18) * std::sin(phase);
    left[start + i] += static_cast<float>(x);
    right[start + i] += static_cast<float>(x);
  }
}

// A bass note: six harmonics falling as 1/k, gated at 90 % of the note.
void addBassNote(std::vector<float>& left, std::vector<float>& right, size_t start, size_t length,
                 double freq, double rate) {
  const size_t gate = length * 9 / 10;
  const size_t release = static_cast<size_t>(0.02 * rate);
  for (size_t i = 0; i < gate + release && start + i < left.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double env = std::min(1.0, t / 0.005) * (0.6 + 0.4 * std::exp(-t / 0.08));
    if (i >= gate)
      env *= 1.0 - static_cast<double>(i - gate) / static_cast<double>(release);
    double x = 0.0;
    for (int k = 1; k <= 6; ++k)
      x += std::sin(kTwoPi * freq * k * t) / k;
    x *= 0.22 * env;
    left[start + i] += static_cast<float>(0.95 * x);
    right[start + i] += static_cast<float>(0.85 * x);
  }
}

// A closed hat: high-passed noise from a fixed-seed generator, slightly right.
void addHat(std::vector<float>& left, std::vector<float>& right, size_t start, double rate, uint32_t& seed) {
  const size_t length = static_cast<size_t>(0.05 * rate);
  double previous = 0.0;
  for (size_t i = 0; i < length && start + i < left.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
    const double x = 0.05 * std::exp(-static_cast<double>(i) / (0.012 * rate)) * (noise - previous);
    previous = noise;
    left[start + i] += static_cast<float>(0.7 * x);
    right[start + i] += static_cast<float>(x);
  }
}

} // namespace

Audio makeDemoSignal() {
  const double rate = kDemoSampleRate;
  const double beatSeconds = 60.0 / kDemoTempoBpm;
  const size_t beat = static_cast<size_t>(beatSeconds * rate);
  const size_t eighth = beat / 2;
  // It ends on the last bass note, so an editor picture taken at the end of a
  // render shows the music rather than its decay into silence.
  const size_t frames = beat * 4 * kDemoBars;

  Audio audio;
  audio.sampleRate = rate;
  audio.channels.assign(2, std::vector<float>(frames, 0.0f));
  auto& left = audio.channels[0];
  auto& right = audio.channels[1];

  uint32_t seed = 20240611u;
  for (int bar = 0; bar < kDemoBars; ++bar) {
    for (int n = 0; n < 8; ++n) {
      const size_t start = (static_cast<size_t>(bar) * 8 + n) * eighth;
      if (n % 2 == 0)
        addKick(left, right, start, rate);
      else
        addHat(left, right, start, rate, seed);
      addBassNote(left, right, start, eighth, kBassLine[bar][n], rate);
    }
  }

  float peak = 0.0f;
  for (const auto& channel : audio.channels)
    for (float x : channel)
      peak = std::max(peak, std::fabs(x));
  const float gain = peak > 0.0f ? 0.5f / peak : 1.0f; // -6 dBFS leaves room for the added sub
  for (auto& channel : audio.channels)
    for (float& x : channel)
      x *= gain;
  return audio;
}

} // namespace render
