#pragma once
// Signals for the tests and measurements on them: test tones, the level and
// frequency of a tone (single bin, Goertzel, or a windowed DTFT maximised over
// frequency), RMS, the energy centre in time, and the energy of everything
// else in a band.

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace measure {

constexpr double kPi = 3.14159265358979323846;

// amp * sin(2 pi hz (i - start) / rate) for i in [start, n), silence before.
template <typename T>
std::vector<T> SineWave(size_t n, double rate, double hz, double amp, size_t start = 0) {
  std::vector<T> x(n, T(0));
  for (size_t i = start; i < n; ++i)
    x[i] = static_cast<T>(amp * std::sin(2 * kPi * hz * static_cast<double>(i - start) / rate));
  return x;
}

// Amplitude of the component at hz over x[from, to) (single-bin DFT).
double AmplitudeAt(const std::vector<double>& x, size_t from, size_t to, double rate, double hz);

// Power of one frequency in x[begin, end) relative to a full-scale sine, in dB (Goertzel).
double ToneDb(const std::vector<float>& x, size_t begin, size_t end, double hz, double rate);

double Rms(const std::vector<double>& x, size_t from, size_t to);

// Centre in time of a signal's energy, in samples.
double EnergyCentroid(const std::vector<double>& x);

// Four-term Blackman-Harris: side lobes below -92 dB, main lobe +-4 bins.
std::vector<double> BlackmanHarris(int len);

// The windowed DTFT of x[0, w.size()) at one frequency.
std::complex<double> Dtft(const float* x, const std::vector<double>& w, double hz, double rate);

struct Tone {
  double freqHz = 0;
  double amplitude = 0;
};

// The strongest tone within [loHz, hiHz] of x[0, len).
Tone FitTone(const float* x, int len, double loHz, double hiHz, double rate);

double Cents(double measured, double expected);

// Energy in [loHz, hiHz] outside +-5 bins of every tone in `tones`, relative
// to the energy within +-4 bins of the weakest tone, in dB.
double RestDb(const float* x, int len, const std::vector<double>& tones, double loHz, double hiHz,
              double rate);

// The strongest spectral line in [loHz, hiHz] of x[0, len) more than 5 bins
// from every tone in `tones`, in dB relative to the strongest of those tones.
double OtherLineDb(const float* x, int len, const std::vector<double>& tones, double loHz, double hiHz,
                   double rate);

} // namespace measure
