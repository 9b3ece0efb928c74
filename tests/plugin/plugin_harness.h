#pragma once
// Drives Umbergrove the way a host does: initialise, prepare, automate,
// stream blocks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "Umbergrove.h"
#include "signal_measure.h"

namespace test {
using measure::AmplitudeAt;
using measure::EnergyCentroid;
using measure::kPi;
using measure::Rms;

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

} // namespace test
