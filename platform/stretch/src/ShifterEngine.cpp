#include "signalsmith-stretch.h"

#include "AudioFFT.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Timing. Each processBlock() appends one block (N samples, N = window) to a
// history of 2N samples and completes the output for the block before it.
// History index i holds the input of time T - 2N + 1 + i, T being the newest
// sample. Frames are centred on a grid of spacing H (hop); a frame centred at
// index c reads [c - N/2, c + N/2] (the last sample feeds the one-sample-offset
// analysis) and adds N samples to [c - N/2, c + N/2) of the output
// accumulator, which shares the history's indexing. The newest frame centre
// is 1.5N - 1, so output indices [0, N) are complete: they carry the input of
// the previous block, N samples ago. That is the whole delay.
//
// Per frame and channel: one forward FFT of the unwindowed frame, from which
// the Hann-windowed spectrum and, at peaks, the spectrum one sample later are
// derived by three-tap sums; one inverse FFT of the synthesised spectrum.

namespace signalsmith {
namespace stretch {
namespace detail {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kInvTwoPi = 0.15915494309189533577f;

// Four-term Blackman-Harris, centred: g(n) = sum c_r cos(2 pi r n / N). Its
// overlap-add is flat for a hop of N/4 or less (N a multiple of the hop), and
// its spectrum is negligible (< -92 dB) beyond +-4 bins, so a short kernel
// synthesises a sinusoid exactly.
constexpr double kSynthCoeffs[4] = {0.35875, 0.48829, 0.14128, 0.01168};
constexpr double kHannCoeffs[4] = {0.5, 0.5, 0.0, 0.0};
constexpr int kKernelRadius = 6;  // bins on each side of a synthesised peak
constexpr int kTableSteps = 512;  // table points per bin

inline float wrapPhase(float x) noexcept {
  const float k = x * kInvTwoPi;
  const float r = static_cast<float>(static_cast<int>(k + (k >= 0.f ? 0.5f : -0.5f)));
  return x - r * kTwoPi;
}

// sum_{n=-(N/2-1)}^{N/2-1} cos(2 pi y n / N)
double symmetricDirichlet(double y, int n) {
  const double s = std::sin(kPi * y / n);
  if (std::fabs(s) < 1e-12) {
    // y a multiple of N: every term is +-1.
    const long long k = std::llround(y / n);
    return (k % 2 == 0) ? double(n - 1) : -double(n - 1);
  }
  return std::sin(kPi * y * (n - 1) / n) / s;
}

// Spectrum at fractional bin x of the centred window sum c_r cos(2 pi r n/N)
// taken over n in [-N/2, N/2); the odd sample n = -N/2 gives its real part.
double windowResponse(const double* c, double x, int n) {
  double sum = c[0] * symmetricDirichlet(x, n);
  double edge = c[0];
  for (int r = 1; r < 4; ++r) {
    if (c[r] == 0.0) continue;
    sum += 0.5 * c[r] * (symmetricDirichlet(x - r, n) + symmetricDirichlet(x + r, n));
    edge += c[r] * ((r % 2) ? -1.0 : 1.0);
  }
  return sum + edge * std::cos(kPi * x);
}

}  // namespace

struct ShifterEngine::State {
  struct Channel {
    std::vector<float> history;  // 2N
    std::vector<float> accum;    // 2N
    std::vector<float> output;   // N
    // Peaks of the previous frame, ascending in frequency.
    std::vector<float> prevBin, prevInPhase, prevOutPhase;
    int prevCount = 0;
  };

  int n = 0, hop = 0;
  int nextCentre = 0;   // history index of the next frame centre
  int centreMod = 0;    // absolute frame centre modulo N (for the shift region)
  float factor = 1.f, tonalityLimit = 0.f;
  int limitBin = 0;     // first bin handled by shifting (> N/2: none)
  int shiftBins = 0;
  float synthScale = 0.f, shiftScale = 0.f;

  audiofft::AudioFFT fft;
  std::vector<Channel> channels;

  std::vector<float> frame, specRe, specIm, hannRe, hannIm, power, outRe, outIm;
  std::vector<float> cosBin, sinBin;  // cos, sin of 2 pi k / N
  std::vector<float> hannTable, synthTable;

  // Current frame's peaks.
  std::vector<int> peakBin;
  std::vector<float> peakFreq, peakAmp, peakPhase, peakOutPhase;

  int firstCentre() const noexcept {
    int c = 3 * n / 2 - 1;
    while (c - hop >= n / 2) c -= hop;
    return c;
  }

  void clear() noexcept {
    for (auto& ch : channels) {
      std::fill(ch.history.begin(), ch.history.end(), 0.f);
      std::fill(ch.accum.begin(), ch.accum.end(), 0.f);
      std::fill(ch.output.begin(), ch.output.end(), 0.f);
      ch.prevCount = 0;
    }
    nextCentre = firstCentre();
    centreMod = 0;
  }

  void updateTransposition() noexcept {
    if (n <= 0) return;
    const int half = n / 2;
    limitBin = half + 1;
    shiftBins = 0;
    if (tonalityLimit > 0.f && factor < 1.f && factor > 0.f) {
      const int k = static_cast<int>(std::ceil(double(tonalityLimit) * n));
      if (k >= 2 && k <= half) {
        limitBin = k;
        shiftBins = static_cast<int>(std::lround(double(k) * (1.0 - factor)));
      }
    }
  }

  static float lookup(const std::vector<float>& table, float x) noexcept {
    const float pos = std::fabs(x) * kTableSteps;
    const int i = static_cast<int>(pos);
    if (i + 1 >= static_cast<int>(table.size())) return 0.f;
    const float f = pos - static_cast<float>(i);
    return table[i] + f * (table[i + 1] - table[i]);
  }

  void processFrame(Channel& ch, int centre) noexcept;
};

void ShifterEngine::State::processFrame(Channel& ch, int centre) noexcept {
  const int half = n / 2;
  const float* hist = ch.history.data();

  // Centred frame: sample `centre` at index 0.
  std::memcpy(frame.data(), hist + centre, sizeof(float) * half);
  std::memcpy(frame.data() + half, hist + centre - half, sizeof(float) * half);
  const float edgeStep = hist[centre + half] - hist[centre - half];

  float* xr = specRe.data();
  float* xi = specIm.data();
  fft.fft(frame.data(), xr, xi);

  // Hann spectrum: 0.5 X[k] + 0.25 (X[k-1] + X[k+1]), X[-1] = conj X[1].
  float* hr = hannRe.data();
  float* hi = hannIm.data();
  hr[0] = 0.5f * xr[0] + 0.5f * xr[1];
  hi[0] = 0.f;
  for (int k = 1; k < half; ++k) {
    hr[k] = 0.5f * xr[k] + 0.25f * (xr[k - 1] + xr[k + 1]);
    hi[k] = 0.5f * xi[k] + 0.25f * (xi[k - 1] + xi[k + 1]);
  }
  hr[half] = 0.5f * xr[half] + 0.5f * xr[half - 1];
  hi[half] = 0.f;

  // Peaks below the tonality limit.
  const int peakEnd = std::min(limitBin, half - 1);
  float* pw = power.data();
  float maxPower = 0.f;
  for (int k = 0; k <= peakEnd; ++k) {
    pw[k] = hr[k] * hr[k] + hi[k] * hi[k];
    maxPower = std::max(maxPower, pw[k]);
  }
  const float floorPower = std::max(maxPower * 1e-10f, 1e-24f * float(n) * float(n));

  const float cosStep = cosBin[1] - 1.f, sinStep = sinBin[1];
  const float binPerRad = static_cast<float>(n / (2.0 * kPi));
  int count = 0;
  for (int k = 1; k < peakEnd; ++k) {
    const float p = pw[k];
    if (!(p > pw[k - 1] && p >= pw[k + 1] && p > floorPower)) continue;
    // Spectrum one sample later, relative to this one: 1 + q.
    const float sign = (k & 1) ? -1.f : 1.f;
    const float dr = -0.5f * cosStep * edgeStep * sign + 0.25f * cosStep * (xr[k - 1] + xr[k + 1]) -
                     0.25f * sinStep * (xi[k + 1] - xi[k - 1]);
    const float di = 0.25f * cosStep * (xi[k - 1] + xi[k + 1]) + 0.25f * sinStep * (xr[k + 1] - xr[k - 1]);
    // q = d / h
    const float qr = (dr * hr[k] + di * hi[k]) / p;
    const float qi = (di * hr[k] - dr * hi[k]) / p;
    const float offset = qi / (1.f + qr) * binPerRad;
    if (!(std::fabs(offset) <= 0.75f)) continue;  // a side lobe or noise
    const float freq = static_cast<float>(k) + offset;
    const float resp = lookup(hannTable, offset);
    if (resp <= 0.f) continue;
    peakBin[count] = k;
    peakFreq[count] = freq;
    peakAmp[count] = 2.f * std::sqrt(p) / resp;
    peakPhase[count] = std::atan2(hi[k], hr[k]);
    ++count;
  }

  // Phase: continue the nearest peak of the previous frame, advancing by
  // `factor` times the measured (unwrapped) phase advance.
  const float advPerBin = static_cast<float>(kPi * hop / n);  // half the advance per bin
  int j = 0;
  for (int i = 0; i < count; ++i) {
    const float f = peakFreq[i];
    while (j + 1 < ch.prevCount && ch.prevBin[j + 1] <= f) ++j;
    int best = -1;
    float bestDist = 2.f;
    for (int cand = j; cand <= j + 1 && cand < ch.prevCount; ++cand) {
      const float dist = std::fabs(ch.prevBin[cand] - f);
      if (dist < bestDist) {
        bestDist = dist;
        best = cand;
      }
    }
    if (best >= 0) {
      const float expected = advPerBin * (ch.prevBin[best] + f);
      const float expectedWrapped = wrapPhase(expected);
      const float dev = wrapPhase(peakPhase[i] - ch.prevInPhase[best] - expectedWrapped);
      // factor * expected, reduced without losing precision for large advances
      const float expectedTurns = expected * kInvTwoPi;
      const float whole = static_cast<float>(static_cast<int>(expectedTurns));
      const float scaledWhole = wrapPhase(factor * whole * kTwoPi);
      const float scaledFrac = factor * (expectedTurns - whole) * kTwoPi;
      peakOutPhase[i] = wrapPhase(ch.prevOutPhase[best] + scaledWhole + scaledFrac + factor * dev);
    } else {
      peakOutPhase[i] = wrapPhase(factor * peakPhase[i]);
    }
  }
  for (int i = 0; i < count; ++i) {
    ch.prevBin[i] = peakFreq[i];
    ch.prevInPhase[i] = peakPhase[i];
    ch.prevOutPhase[i] = peakOutPhase[i];
  }
  ch.prevCount = count;

  // Synthesis spectrum.
  float* yr = outRe.data();
  float* yi = outIm.data();
  std::fill(yr, yr + half + 1, 0.f);
  std::fill(yi, yi + half + 1, 0.f);
  for (int i = 0; i < count; ++i) {
    const float mu = factor * peakFreq[i];
    if (mu >= static_cast<float>(half)) continue;
    const float amp = 0.5f * peakAmp[i] * synthScale;
    const float cr = amp * std::cos(peakOutPhase[i]);
    const float ci = amp * std::sin(peakOutPhase[i]);
    const int lo = std::max(0, static_cast<int>(std::ceil(mu - kKernelRadius)));
    const int hiBin = std::min(half, static_cast<int>(std::floor(mu + kKernelRadius)));
    for (int b = lo; b <= hiBin; ++b) {
      const float g = lookup(synthTable, static_cast<float>(b) - mu);
      yr[b] += cr * g;
      yi[b] += ci * g;
    }
    // Negative-frequency image near DC.
    const int imageHi = std::min(half, static_cast<int>(std::floor(kKernelRadius - mu)));
    for (int b = 0; b <= imageHi; ++b) {
      const float g = lookup(synthTable, static_cast<float>(b) + mu);
      yr[b] += cr * g;
      yi[b] -= ci * g;
    }
  }

  // Above the limit: shift by whole bins, rotated to stay coherent across frames.
  if (limitBin <= half) {
    const double a = -2.0 * kPi * double(shiftBins) * double(centreMod) / double(n);
    const float rr = static_cast<float>(std::cos(a)) * shiftScale;
    const float ri = static_cast<float>(std::sin(a)) * shiftScale;
    for (int k = limitBin; k <= half; ++k) {
      const int b = k - shiftBins;
      yr[b] += hr[k] * rr - hi[k] * ri;
      yi[b] += hr[k] * ri + hi[k] * rr;
    }
  }

  fft.ifft(frame.data(), yr, yi);
  float* acc = ch.accum.data();
  const float* fr = frame.data();
  float* accHead = acc + centre;
  for (int i = 0; i < half; ++i) accHead[i] += fr[i];
  float* accTail = acc + centre - half;
  for (int i = 0; i < half; ++i) accTail[i] += fr[half + i];
}

ShifterEngine::ShifterEngine() : state_(new State) {}
ShifterEngine::~ShifterEngine() = default;

void ShifterEngine::reset() noexcept {
  if (block_ <= 0) return;
  state_->clear();
}

void ShifterEngine::configure(int channels, int blockSamples, int intervalSamples) {
  State& s = *state_;
  channels = std::max(channels, 0);
  // Window sizes the FFT supports, even.
  if (blockSamples < 16 || !audiofft::AudioFFT::isSupportedSize(size_t(blockSamples))) {
    int size = 16;
    while (size < blockSamples) size *= 2;
    blockSamples = size;
  }
  intervalSamples = std::clamp(intervalSamples, 1, blockSamples / 2);
  const bool sameShape = (blockSamples == block_ && intervalSamples == interval_);
  channels_ = channels;
  block_ = blockSamples;
  interval_ = intervalSamples;
  const int n = blockSamples;
  const int half = n / 2;
  const size_t wanted = size_t(std::max(channels, 2));

  if (!sameShape) {
    s.n = n;
    s.hop = intervalSamples;
    s.fft.init(size_t(n));
    s.frame.assign(n, 0.f);
    for (auto* v : {&s.specRe, &s.specIm, &s.hannRe, &s.hannIm, &s.power, &s.outRe, &s.outIm})
      v->assign(half + 1, 0.f);
    s.cosBin.resize(half + 1);
    s.sinBin.resize(half + 1);
    for (int k = 0; k <= half; ++k) {
      s.cosBin[k] = static_cast<float>(std::cos(2.0 * kPi * k / n));
      s.sinBin[k] = static_cast<float>(std::sin(2.0 * kPi * k / n));
    }
    const int peakCap = half / 2 + 2;
    s.peakBin.assign(peakCap, 0);
    for (auto* v : {&s.peakFreq, &s.peakAmp, &s.peakPhase, &s.peakOutPhase}) v->assign(peakCap, 0.f);

    // Window responses, normalised so that a sinusoid's amplitude reads
    // directly (Hann) and so that the overlap-add sums to one (synthesis).
    const bool fourTerm = (n % intervalSamples == 0) && (n / intervalSamples >= 4);
    const double* synth = fourTerm ? kSynthCoeffs : kHannCoeffs;
    s.hannTable.resize(2 * kTableSteps + 2);
    for (size_t i = 0; i < s.hannTable.size(); ++i)
      s.hannTable[i] = static_cast<float>(windowResponse(kHannCoeffs, double(i) / kTableSteps, n));
    s.synthTable.resize((kKernelRadius + 1) * kTableSteps + 2);
    for (size_t i = 0; i < s.synthTable.size(); ++i)
      s.synthTable[i] = static_cast<float>(windowResponse(synth, double(i) / kTableSteps, n));
    // Overlap-add gain of the synthesis window: c0 * N / hop.
    s.synthScale = static_cast<float>(double(intervalSamples) / (synth[0] * n));
    s.shiftScale = static_cast<float>(double(intervalSamples) / (kHannCoeffs[0] * n));
    s.channels.clear();
  }
  if (s.channels.size() < wanted) {
    const size_t peakCap = size_t(half / 2 + 2);
    s.channels.resize(wanted);
    for (auto& ch : s.channels) {
      ch.history.assign(2 * size_t(n), 0.f);
      ch.accum.assign(2 * size_t(n), 0.f);
      ch.output.assign(size_t(n), 0.f);
      ch.prevBin.assign(peakCap, 0.f);
      ch.prevInPhase.assign(peakCap, 0.f);
      ch.prevOutPhase.assign(peakCap, 0.f);
    }
  }
  s.updateTransposition();
  s.clear();
}

void ShifterEngine::setTransposeFactor(float factor, float tonalityLimit) noexcept {
  State& s = *state_;
  s.factor = (factor > 0.f && std::isfinite(factor)) ? factor : 1.f;
  s.tonalityLimit = (tonalityLimit > 0.f && std::isfinite(tonalityLimit)) ? tonalityLimit : 0.f;
  s.updateTransposition();
}

float* ShifterEngine::inputBlock(int channel) noexcept {
  return state_->channels[size_t(channel)].history.data() + block_;
}

const float* ShifterEngine::outputBlock(int channel) const noexcept {
  return state_->channels[size_t(channel)].output.data();
}

void ShifterEngine::processBlock() noexcept {
  State& s = *state_;
  const int n = block_;
  if (n <= 0) return;
  const int last = 3 * n / 2 - 1;
  int centre = s.nextCentre;
  int frames = 0;
  for (; centre <= last; centre += s.hop) {
    for (int c = 0; c < channels_; ++c) s.processFrame(s.channels[size_t(c)], centre);
    s.centreMod = (s.centreMod + s.hop) % n;
    ++frames;
  }
  s.nextCentre = centre - n;
  for (int c = 0; c < channels_; ++c) {
    auto& ch = s.channels[size_t(c)];
    float* acc = ch.accum.data();
    std::memcpy(ch.output.data(), acc, sizeof(float) * size_t(n));
    std::memmove(acc, acc + n, sizeof(float) * size_t(n));
    std::fill(acc + n, acc + 2 * n, 0.f);
    float* hist = ch.history.data();
    std::memmove(hist, hist + n, sizeof(float) * size_t(n));
  }
  (void)frames;
}

}  // namespace detail
}  // namespace stretch
}  // namespace signalsmith
