#pragma once
// Drives Umbergrove the way a host does: initialise, prepare, automate,
// stream blocks; plus the signal measurements the plug-in tests share.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "Umbergrove.h"

namespace test {
constexpr double kPi = 3.14159265358979323846;

struct Stereo {
  std::vector<double> l, r;
  explicit Stereo(size_t n = 0) : l(n, 0.0), r(n, 0.0) {}
  size_t size() const { return l.size(); }
};

// A fresh, initialised plug-in prepared for rate and channel count.
inline std::unique_ptr<Umbergrove> MakePlugin(double rate = 44100.0, int nChans = 2, int maxBlock = 4096) {
  auto plug = std::make_unique<Umbergrove>(iplug::InstanceInfo{});
  plug->Initialize();
  plug->Prepare(rate, maxBlock, nChans, nChans);
  return plug;
}

// Sets a parameter's real value the way the framework applies host
// automation before a block: store, then OnParamChange.
inline void SetValue(Umbergrove& plug, int paramIdx, double value) {
  plug.GetParam(paramIdx)->Set(value);
  plug.OnParamChange(paramIdx, iplug::kHost, 0);
}

// Streams in through the plug-in in blocks of blockSize (or the sizes given,
// cycled). Uses the host's channel count as prepared.
inline Stereo Run(Umbergrove& plug, const Stereo& in, const std::vector<int>& blockSizes) {
  Stereo out(in.size());
  size_t pos = 0;
  size_t k = 0;
  while (pos < in.size()) {
    const int n = static_cast<int>(
        std::min<size_t>(static_cast<size_t>(blockSizes[k++ % blockSizes.size()]), in.size() - pos));
    const double* ins[] = {in.l.data() + pos, in.r.data() + pos};
    double* outs[] = {out.l.data() + pos, out.r.data() + pos};
    plug.Process(ins, outs, n);
    pos += static_cast<size_t>(n);
  }
  return out;
}

inline Stereo Run(Umbergrove& plug, const Stereo& in, int blockSize = 512) {
  return Run(plug, in, std::vector<int>{blockSize});
}

inline Stereo Sine(size_t n, double rate, double hz, double amp, double hzR = -1.0) {
  Stereo s(n);
  for (size_t i = 0; i < n; ++i) {
    s.l[i] = amp * std::sin(2.0 * kPi * hz * static_cast<double>(i) / rate);
    s.r[i] =
        hzR < 0 ? s.l[i] : (hzR == 0 ? 0.0 : amp * std::sin(2.0 * kPi * hzR * static_cast<double>(i) / rate));
  }
  return s;
}

inline Stereo Noise(size_t n, uint32_t seed, double amp = 0.5) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-amp, amp);
  Stereo s(n);
  for (size_t i = 0; i < n; ++i) {
    s.l[i] = dist(rng);
    s.r[i] = dist(rng);
  }
  return s;
}

// Amplitude of the component at hz over x[from, to) (single-bin DFT).
inline double AmplitudeAt(const std::vector<double>& x, size_t from, size_t to, double rate, double hz) {
  double re = 0, im = 0;
  for (size_t i = from; i < to; ++i) {
    const double ph = 2.0 * kPi * hz * static_cast<double>(i) / rate;
    re += x[i] * std::cos(ph);
    im += x[i] * std::sin(ph);
  }
  return 2.0 * std::hypot(re, im) / static_cast<double>(to - from);
}

inline double Rms(const std::vector<double>& x, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i)
    sum += x[i] * x[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// Centre in time of a signal's energy, in samples.
inline double EnergyCentroid(const std::vector<double>& x) {
  double num = 0, den = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    num += static_cast<double>(i) * x[i] * x[i];
    den += x[i] * x[i];
  }
  return den > 0 ? num / den : 0.0;
}
} // namespace test
