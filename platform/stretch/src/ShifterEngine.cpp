#include "signalsmith-stretch.h"

#include "AudioFFT.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

// Analysis window: Hann over the whole block. Synthesis window: Hann of two
// hops, whose overlap-add is flat and which keeps each frame's output within
// one hop of its centre (short pre-echo). Its spectrum, sampled on the
// block's bins, is the synthesis kernel.
constexpr double kHannCoeffs[4] = {0.5, 0.5, 0.0, 0.0};
constexpr int kTableSteps = 512;  // table points per bin
constexpr int kOnsetSteps = 4096; // onset table points over |tau| / (N/2) in [0, 1]
// Steps rebuilt in shape per frame and channel (the lowest strong peaks);
// bounds the cost on dense, noisy spectra.
constexpr int kMaxStepsPerFrame = 4;
// Close peaks: a component's model covers kModelRadius bins on each side of
// it (Hann side lobes there are below -60 dB); its frequency is fitted on
// kFitRadius bins each side; a lobe holds at most kMaxFit components.
constexpr int kModelRadius = 6;
constexpr int kFitRadius = 4;
constexpr int kMaxFit = 4;
constexpr int kMaxFitBins = 24;
constexpr int kFitIterations = 12;
constexpr int kPolishIterations = 4; // for a component tried on top of a usable fit
// Fit steps per lobe: what a steady chord needs with a wide margin, so that
// only fits that would fail anyway run out; with kMaxLobeFits, a bound on
// the cost where nothing fits (noise).
constexpr int kFitBudget = 12;
// A component stronger than this many times the lobe's top (in amplitude)
// is two near-cancelling ones fitted to noise, not a note.
constexpr float kMaxComponentGain = 2.f;
constexpr double kFitTolerance = 1e-2; // a step gaining less than this share ends a fit
// Unexplained share of a lobe's energy that calls for a joint fit, that ends
// adding components, and that a joint fit must reach to be used.
constexpr float kLobeFlagged = 1e-5f;
constexpr float kLobeExplained = 1e-5f;
constexpr float kLobeAccepted = 1e-3f;
constexpr float kMinSeparation = 0.7f; // bins between fitted components
constexpr float kAdditionGain = 4.f;   // least factor an added component cuts the remainder by
constexpr float kLobeEdge = 1e-3f;     // a lobe's extent: down to 30 dB below its top
constexpr float kRunGap = 4.f;         // bins between peaks of one lobe
constexpr int kFitBand = 48;           // bins (about 700 Hz) where notes are fitted jointly
constexpr float kFitFloor = 1e-3f;     // lobes weaker than this share of the strongest are left
constexpr int kMaxLobeFits = 4;        // joint fits per frame and channel
// A lobe is worth fitting only when it stands this far (in power) above the
// band's median: noise lobes rarely reach 10 dB above it, and fits on them
// fail at full cost.
constexpr float kTonalOverMedian = 100.f;
// Fourier sine series of theta * (1 + cos theta) / 2 on [-pi, pi): the Hann
// window weighted by time, from four spectrum taps on each side.
constexpr double kTimeSeries[4] = {0.75, 1.0 / 6.0, -1.0 / 24.0, 1.0 / 60.0};

SIMD_INLINE float wrapPhase(float x) noexcept {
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
    if (c[r] == 0.0)
      continue;
    sum += 0.5 * c[r] * (symmetricDirichlet(x - r, n) + symmetricDirichlet(x + r, n));
    edge += c[r] * ((r % 2) ? -1.0 : 1.0);
  }
  return sum + edge * std::cos(kPi * x);
}

// Bin loops as functions with restrict parameters, so they vectorise.

// Hann spectrum for 0 < k < half: 0.5 X[k] + 0.25 (X[k-1] + X[k+1]).
SIMD_INLINE void hannFromRect(int half, const float* __restrict xr, const float* __restrict xi,
                              float* __restrict hr, float* __restrict hi) noexcept {
  for (int k = 1; k < half; ++k) {
    hr[k] = 0.5f * xr[k] + 0.25f * (xr[k - 1] + xr[k + 1]);
    hi[k] = 0.5f * xi[k] + 0.25f * (xi[k - 1] + xi[k + 1]);
  }
}

SIMD_INLINE void powerOf(int count, const float* __restrict re, const float* __restrict im,
                         float* __restrict power) noexcept {
  for (int k = 0; k < count; ++k)
    power[k] = re[k] * re[k] + im[k] * im[k];
}

// y += x * (rr + i ri)
SIMD_INLINE void addRotated(int count, const float* __restrict xr, const float* __restrict xi, float rr,
                            float ri, float* __restrict yr, float* __restrict yi) noexcept {
  for (int k = 0; k < count; ++k) {
    yr[k] += xr[k] * rr - xi[k] * ri;
    yi[k] += xr[k] * ri + xi[k] * rr;
  }
}

SIMD_INLINE void addTo(int count, const float* __restrict x, float* __restrict y) noexcept {
  for (int i = 0; i < count; ++i)
    y[i] += x[i];
}

// True when no sample is infinite or NaN: an exponent of all ones carries
// into the top bit. Four samples a step where SSE2 is there.
bool allFinite(const float* x, size_t count) noexcept {
  uint32_t carry = 0;
  size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i exponent = _mm_set1_epi32(0x7f800000), one = _mm_set1_epi32(0x00800000);
  __m128i carries = _mm_setzero_si128();
  for (; i + 4 <= count; i += 4) {
    const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
    carries = _mm_or_si128(carries, _mm_add_epi32(_mm_and_si128(bits, exponent), one));
  }
  carry = static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(carries)));
#endif
  for (; i < count; ++i) {
    uint32_t bits;
    std::memcpy(&bits, x + i, sizeof bits);
    carry |= ((bits & 0x7f800000u) + 0x00800000u) >> 31;
  }
  return carry == 0;
}

// True when every sample is +0 (digital silence).
bool allZero(const float* x, size_t count) noexcept {
  uint32_t bits = 0;
  for (size_t i = 0; i < count; ++i) {
    uint32_t b;
    std::memcpy(&b, x + i, sizeof b);
    bits |= b;
  }
  return bits == 0;
}

// A symmetric kernel laid out by phase: row p holds kernel(d - p / steps)
// for d in [-radius, radius], the same points a table over |x| with `steps`
// points per bin holds. A component at fractional bin mu weighs the bins
// floor(mu) + d by one interpolation between two rows, in bin order, so the
// loops that add it vectorise.
struct PhaseRows {
  int radius = 0, stride = 0;
  std::vector<float> rows;

  // table[i] = kernel(i / kTableSteps) for x >= 0; an odd kernel takes the
  // sign of x. Beyond the table and the radius, 0.
  void build(const std::vector<float>& table, int r, bool odd) {
    radius = r;
    stride = 2 * r + 1;
    rows.assign(size_t(kTableSteps + 1) * size_t(stride), 0.f);
    for (int p = 0; p <= kTableSteps; ++p)
      for (int d = -r; d <= r; ++d) {
        const size_t i = size_t(std::abs(d * kTableSteps - p));
        if (i <= size_t(r) * kTableSteps && i < table.size())
          rows[size_t(p) * size_t(stride) + size_t(d + r)] =
              odd && d * kTableSteps < p ? -table[i] : table[i];
      }
  }
  // Rows for fractional part `frac` in [0, 1), centred (index 0 = d 0), and
  // the weight of the second.
  void at(float frac, const float*& row0, const float*& row1, float& w) const noexcept {
    const float pos = frac * kTableSteps;
    const int p = std::clamp(static_cast<int>(pos), 0, kTableSteps - 1);
    w = pos - static_cast<float>(p);
    row0 = rows.data() + size_t(p) * size_t(stride) + size_t(radius);
    row1 = row0 + stride;
  }
};

// y += c * (r0 + w (r1 - r0)) over `count` bins, c = cr + i ci; the
// conjugate image takes sign -1 on the imaginary part.
SIMD_INLINE void addKernel(int count, const float* __restrict r0, const float* __restrict r1, float w,
                           float cr, float ci, float* __restrict yr, float* __restrict yi) noexcept {
  for (int d = 0; d < count; ++d) {
    const float g = r0[d] + w * (r1[d] - r0[d]);
    yr[d] += cr * g;
    yi[d] += ci * g;
  }
}

// y += c K(k - x) + conj(c) K(k + x) on bins k in [0, half] within
// `radius` of x, K the kernel `rows` holds: a component at x >= 0 and its
// negative-frequency image, which reaches only the bins near DC.
SIMD_INLINE void addComponent(const PhaseRows& rows, int radius, int half, float x, float cr, float ci,
                              float* yr, float* yi) noexcept {
  const int centre = static_cast<int>(x);
  const float *r0, *r1;
  float w;
  rows.at(x - static_cast<float>(centre), r0, r1, w);
  const int dLo = std::max(-radius, -centre), dHi = std::min(radius, half - centre);
  addKernel(dHi - dLo + 1, r0 + dLo, r1 + dLo, w, cr, ci, yr + centre + dLo, yi + centre + dLo);
  // Bin k reads the image at -(k + x).
  const int imageHi = std::min(half, static_cast<int>(std::floor(static_cast<float>(radius) - x)));
  for (int k = 0; k <= imageHi; ++k) {
    const int d = -(k + centre);
    const float g = r0[d] + w * (r1[d] - r0[d]);
    yr[k] += cr * g;
    yi[k] -= ci * g;
  }
}

} // namespace

struct ShifterEngine::State {
  struct Channel {
    std::vector<float> history; // 2N
    std::vector<float> accum;   // 2N
    std::vector<float> output;  // N
    // Peaks of the previous frame, ascending in frequency.
    std::vector<float> prevBin, prevInPhase, prevOutPhase;
    int prevCount = 0;
    // Whole blocks of digital silence in a row in the history (2: all of it).
    // Frames of a silent history add nothing and are skipped.
    int silentBlocks = 2;
  };

  int n = 0, hop = 0;
  int nextCentre = 0; // history index of the next frame centre
  int centreMod = 0;  // absolute frame centre modulo N (for the shift region)
  float factor = 1.f, tonalityLimit = 0.f;
  int limitBin = 0; // first bin handled by shifting (> N/2: none)
  int shiftBins = 0;
  float synthScale = 0.f, shiftScale = 0.f;
  int kernelRadius = 0; // bins on each side of a synthesised peak

  audiofft::AudioFFT fft;
  simd::Path path = simd::bestPath();
  std::vector<Channel> channels;

  std::vector<float> frame, specRe, specIm, hannRe, hannIm, power, outRe, outIm;
  std::vector<float> cosBin, sinBin; // cos, sin of 2 pi k / N
  std::vector<float> hannTable;      // Hann response over |x| bins
  // The Hann response (to one bin past the model's radius, for the fits),
  // its slope and the synthesis kernel, laid out by phase.
  PhaseRows hannRows, slopeRows, synthRows;
  // From a peak's energy-centre time |tau| / (N/2): where a step onset (or
  // end) lies, relative to the centre, and 1 / the window weight it leaves.
  std::vector<float> onsetPos, onsetInvFrac;
  std::vector<float> synthWindow; // the synthesis window over [-hop, hop)
  float rampSamples = 0.f;        // rise time given to a rebuilt step

  // Current frame's peaks.
  std::vector<int> peakBin;
  std::vector<float> peakFreq, peakAmp, peakPhase, peakOutPhase, peakEdge;
  std::vector<char> peakRising, peakStepped;

  // Joint fit of close peaks: the spectrum less every modelled peak, and the
  // components of the lobe being fitted (complex amplitude c: the sinusoid
  // reads c W(k - f) + conj(c) W(k + f) on bin k).
  std::vector<float> resRe, resIm;
  float notePower = 0.f;        // least power of a note: well above the low band's median
  int fitBudget = 0;            // fit steps left for this lobe
  std::vector<int> lobeBin;     // lobes of the band; negative where unexplained
  std::vector<float> bandPower; // scratch for the band's median
  float fitFreq[kMaxFit] = {}, fitRe[kMaxFit] = {}, fitIm[kMaxFit] = {};

  int firstCentre() const noexcept {
    int c = 3 * n / 2 - 1;
    while (c - hop >= n / 2)
      c -= hop;
    return c;
  }

  void clear() noexcept {
    for (auto& ch : channels) {
      std::fill(ch.history.begin(), ch.history.end(), 0.f);
      std::fill(ch.accum.begin(), ch.accum.end(), 0.f);
      std::fill(ch.output.begin(), ch.output.end(), 0.f);
      ch.prevCount = 0;
      ch.silentBlocks = 2;
    }
    nextCentre = firstCentre();
    centreMod = 0;
  }

  void updateTransposition() noexcept {
    if (n <= 0)
      return;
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

  float timeSeries[4] = {}; // kTimeSeries scaled to |tau| / (N/2) table units

  // False when the step lies beyond the synthesis span (nothing to output).
  SIMD_INLINE bool lookupOnset(float t, float& edge, float& invFrac) const noexcept {
    const float pos = t * kOnsetSteps;
    if (!(pos < float(kOnsetSteps)))
      return false;
    const int i = static_cast<int>(pos);
    const float f = pos - static_cast<float>(i);
    const size_t u = size_t(i);
    if (!(onsetInvFrac[u + 1] > 0.f))
      return false;
    edge = onsetPos[u] + f * (onsetPos[u + 1] - onsetPos[u]);
    invFrac = onsetInvFrac[u] + f * (onsetInvFrac[u + 1] - onsetInvFrac[u]);
    return true;
  }

  SIMD_INLINE static float lookup(const std::vector<float>& table, float x) noexcept {
    const float pos = std::fabs(x) * kTableSteps;
    const int i = static_cast<int>(pos);
    if (i + 1 >= static_cast<int>(table.size()))
      return 0.f;
    const float f = pos - static_cast<float>(i);
    return table[i] + f * (table[i + 1] - table[i]);
  }

  // Hann window response at `offset` bins over [step, N/2) (rising) or
  // [-N/2, step] (falling): sum of w(n) e^{i 2 pi offset n / N}.
  std::complex<float> partialResponse(float offset, bool rising, float step) const noexcept {
    const int half = n / 2;
    const int first = rising ? std::clamp(static_cast<int>(std::lround(step)), -half, half) : -half;
    const int last = rising ? half - 1 : std::clamp(static_cast<int>(std::lround(step)), -half - 1, half - 1);
    const int count = last - first + 1;
    if (count <= 0)
      return {0.f, 0.f};
    // sum_{m=first}^{last} e^{i g m} = e^{i g c} D(g), c the middle of the
    // part and D(g) = sin(g count / 2) / sin(g / 2); the window's three
    // terms share c, so one rotation by d c and one by base c serve them all.
    const double base = 2.0 * kPi / n;
    const double middle = 0.5 * (first + last);
    auto dirichlet = [&](double g) {
      const double s = std::sin(0.5 * g);
      return std::fabs(s) < 1e-12 ? double(count) : std::sin(0.5 * g * count) / s;
    };
    const double d = base * offset;
    const double below = dirichlet(d - base), at = dirichlet(d), above = dirichlet(d + base);
    const double re = 0.5 * at + 0.25 * std::cos(base * middle) * (above + below);
    const double im = 0.25 * std::sin(base * middle) * (above - below);
    const double cr = std::cos(d * middle), ci = std::sin(d * middle);
    return {static_cast<float>(cr * re - ci * im), static_cast<float>(ci * re + cr * im)};
  }

  // w(m) e^{i 2 pi offset m / N} at the sample that a one-sample shift adds
  // to (rising) or removes from (falling) the part partialResponse covers.
  std::complex<float> edgeSample(float offset, bool rising, float step) const noexcept {
    const int half = n / 2;
    const int m = rising ? std::clamp(static_cast<int>(std::lround(step)), -half, half) - 1
                         : std::clamp(static_cast<int>(std::lround(step)), -half - 1, half - 1);
    const double w = 0.5 + 0.5 * std::cos(2.0 * kPi * m / n);
    const double a = 2.0 * kPi * offset * m / n;
    return {static_cast<float>(w * std::cos(a)), static_cast<float>(w * std::sin(a))};
  }

  // One frame of one channel, in these steps.
  // One frame through the steps below, built once per code path.
  void processFrame(Channel& ch, int centre) noexcept;
  void processFrameBaseline(Channel& ch, int centre) noexcept;
  SIMD_TARGET_AVX2_FMA void processFrameAvx2(Channel& ch, int centre) noexcept;
  void processFrameOnPath(Channel& ch, int centre) noexcept {
#if SIMD_AVX2_PATH
    if (path == simd::Path::Avx2Fma)
      return processFrameAvx2(ch, centre);
#endif
    processFrameBaseline(ch, centre);
  }
  float analyseFrame(const Channel& ch, int centre) noexcept;
  int findPeaks(float edgeStep) noexcept;
  void modelPeak(float f, float cr, float ci, float sign) noexcept;
  float fitJointly(int m, int lo, int hiBin, int iterations = kFitIterations) noexcept;
  int resolveClose(const Channel& ch, int count) noexcept;
  int fitLobe(int first, int last, int m, int count) noexcept;
  void sortFit(int m) noexcept {
    for (int a = 1; a < m; ++a)
      for (int c = a; c > 0 && fitFreq[c] < fitFreq[c - 1]; --c) {
        std::swap(fitFreq[c], fitFreq[c - 1]);
        std::swap(fitRe[c], fitRe[c - 1]);
        std::swap(fitIm[c], fitIm[c - 1]);
      }
  }
  bool measureStep(int k, float p, float offset, bool rising, float step, float& freq, float& amp,
                   float& phase) const noexcept;
  void continuePhases(Channel& ch, int count) noexcept;
  void synthesisePeaks(Channel& ch, int centre, int count) noexcept;
  void synthesiseStep(float* acc, int centre, int i, float mu) const noexcept;
  void addPeak(int i, float mu, float* yr, float* yi) const noexcept;
  void shiftAboveLimit() noexcept;
  void overlapAdd(Channel& ch, int centre) noexcept;
  void buildOnsetTable();
};

// Centred frame (sample `centre` at index 0), its spectrum and the Hann
// spectrum derived from it. Returns the step across the frame's edge that the
// one-sample-later reading needs.
SIMD_INLINE float ShifterEngine::State::analyseFrame(const Channel& ch, int centre) noexcept {
  const int half = n / 2;
  const float* hist = ch.history.data();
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
  hannFromRect(half, xr, xi, hr, hi);
  hr[half] = 0.5f * xr[half] + 0.5f * xr[half - 1];
  hi[half] = 0.f;
  return edgeStep;
}

// A step inside this frame's output: amplitude and centre phase from the
// window's exact response over the part it covers. One sample later that part
// gains (or loses) the sample at its edge, which the one-sample-offset
// frequency reading also saw; take it out. False when nothing is left.
SIMD_INLINE bool ShifterEngine::State::measureStep(int k, float p, float offset, bool rising, float step,
                                                   float& freq, float& amp, float& phase) const noexcept {
  const float* hr = hannRe.data();
  const float* hi = hannIm.data();
  const float radPerBin = static_cast<float>(2.0 * kPi / n);
  const float measured = offset * radPerBin;
  float off = offset;
  std::complex<float> part;
  for (int it = 0; it < 3; ++it) {
    part = partialResponse(off, rising, step);
    const std::complex<float> edgeTerm = edgeSample(off, rising, step) * std::conj(part) / std::norm(part);
    const float skew = std::arg(rising ? 1.f + edgeTerm : 1.f - edgeTerm);
    off = std::clamp((measured - skew) / radPerBin, -1.f, 1.f);
  }
  part = partialResponse(off, rising, step);
  freq = static_cast<float>(k) + off;
  const float mag = std::abs(part);
  if (!(mag > 0.f))
    return false;
  amp = 2.f * std::sqrt(p) / mag;
  phase = std::atan2(hi[k], hr[k]) - std::arg(part);
  return true;
}

// Peaks below the tonality limit, ascending: frequency, amplitude, phase at
// the centre, and where a component starts or ends inside the frame.
// Returns their count.
SIMD_INLINE int ShifterEngine::State::findPeaks(float edgeStep) noexcept {
  const int half = n / 2;
  const float* xr = specRe.data();
  const float* xi = specIm.data();
  const float* hr = hannRe.data();
  const float* hi = hannIm.data();
  const int peakEnd = std::min(limitBin, half - 1);
  float* pw = power.data();
  powerOf(peakEnd + 1, hr, hi, pw);
  float maxPower = 0.f;
  for (int k = 0; k <= peakEnd; ++k)
    maxPower = std::max(maxPower, pw[k]);
  const float floorPower = std::max(maxPower * 1e-10f, 1e-24f * float(n) * float(n));

  const float cosStep = cosBin[1] - 1.f, sinStep = sinBin[1];
  // A step at edge (distance past the centre, either way) shows in this
  // frame's output when edge > spanLo.
  const float spanLo = -static_cast<float>(hop) - 0.5f * rampSamples;
  int stepCount = 0;
  // Notes stand well above the low band's median; the rest is noise, whose
  // peaks read as onsets at random times and are not worth a step.
  const int bandBins = std::min({limitBin, half - 1, kFitBand}) - 1;
  notePower = 0.f;
  if (bandBins > 0) {
    std::memcpy(bandPower.data(), pw + 1, sizeof(float) * size_t(bandBins));
    std::nth_element(bandPower.begin(), bandPower.begin() + bandBins / 2, bandPower.begin() + bandBins);
    notePower = kTonalOverMedian * bandPower[size_t(bandBins / 2)];
  }
  // Steps: within 30 dB of the strongest, and notes.
  const float stepPower = std::max(maxPower * 1e-3f, notePower);
  const float binPerRad = static_cast<float>(n / (2.0 * kPi));
  int count = 0;
  for (int k = 1; k < peakEnd; ++k) {
    const float p = pw[k];
    if (!(p > pw[k - 1] && p >= pw[k + 1] && p > floorPower))
      continue;
    // Spectrum one sample later, relative to this one: 1 + q.
    const float sign = (k & 1) ? -1.f : 1.f;
    const float dr = -0.5f * cosStep * edgeStep * sign + 0.25f * cosStep * (xr[k - 1] + xr[k + 1]) -
                     0.25f * sinStep * (xi[k + 1] - xi[k - 1]);
    const float di = 0.25f * cosStep * (xi[k - 1] + xi[k + 1]) + 0.25f * sinStep * (xr[k + 1] - xr[k - 1]);
    // q = d / h
    const float qr = (dr * hr[k] + di * hi[k]) / p;
    const float qi = (di * hr[k] - dr * hi[k]) / p;
    const float offset = qi / (1.f + qr) * binPerRad;
    if (!(std::fabs(offset) <= 0.75f))
      continue; // a side lobe or noise
    float freq = static_cast<float>(k) + offset;
    const float resp = lookup(hannTable, offset);
    if (resp <= 0.f)
      continue;
    // Energy-centre time of this component within the window.
    float tr = 0.f, ti = 0.f;
    for (int r = 1; r <= 4; ++r) {
      const int lo = k - r, up = k + r;
      const float lr = xr[lo < 0 ? -lo : lo], li = lo < 0 ? -xi[-lo] : xi[lo];
      const float ur = xr[up > half ? n - up : up], ui = up > half ? -xi[n - up] : xi[up];
      tr += timeSeries[r - 1] * (lr - ur);
      ti += timeSeries[r - 1] * (li - ui);
    }
    // X_t = (tr + i ti) / (2i) = (ti - i tr) / 2, scaled into the table's units.
    const float tau = 0.5f * (ti * hr[k] - tr * hi[k]) / p;
    float edge = 0.f, invFrac = 1.f;
    if (!lookupOnset(std::fabs(tau), edge, invFrac))
      continue;
    const bool rising = tau >= 0.f;
    const float step = rising ? edge : -edge; // where the component starts / ends
    float amp = 2.f * std::sqrt(p) / resp * invFrac;
    // Phase at the centre: a component off-centre in time reads rotated by
    // its frequency offset times its time offset.
    float phase = std::atan2(hi[k], hr[k]) - static_cast<float>(kPi) * offset * tau;
    bool stepped = false;
    if (edge > spanLo) {
      if (stepCount < kMaxStepsPerFrame && p > stepPower) {
        if (!measureStep(k, p, offset, rising, step, freq, amp, phase))
          continue;
        stepped = true;
        ++stepCount;
      } else {
        // Over budget: the step's level at the centre, without its shape.
        amp *= std::clamp(0.5f - edge / rampSamples, 0.f, 1.f);
        if (!(amp > 0.f))
          continue;
      }
    }
    peakBin[count] = k;
    peakFreq[count] = freq;
    peakAmp[count] = amp;
    peakEdge[count] = step;
    peakRising[count] = rising;
    peakStepped[count] = stepped;
    peakPhase[count] = phase;
    ++count;
  }
  return count;
}

// Close peaks. A single peak's estimate assumes its lobe is alone; two or
// three notes within a couple of bins merge into one lobe and read as one
// wrong note. Where the spectrum less the modelled peaks leaves much of a
// lobe unexplained, the lobe's components are fitted jointly: each in turn
// against the spectrum less all the others (its frequency by maximising the
// energy it explains, its amplitude and phase by least squares, the
// negative-frequency image included), adding a component at the largest
// remainder while one is left.

// resRe/resIm += sign * the spectrum of one component.
SIMD_INLINE void ShifterEngine::State::modelPeak(float f, float cr, float ci, float sign) noexcept {
  addComponent(hannRows, kModelRadius, n / 2, f, sign * cr, sign * ci, resRe.data(), resIm.data());
}

// Small dense systems of the fits (n <= kMaxFit), symmetric positive
// definite. A matrix is kMaxFit x kMaxFit; a block of right-hand sides
// holds kMaxFit + 1 columns.
using Square = double[kMaxFit][kMaxFit];
using Columns = double[kMaxFit][kMaxFit + 1];

// a = L L^T, L in place of a's lower triangle, its diagonal inverted. False
// when a is not positive definite (components that coincide).
SIMD_INLINE bool cholesky(Square& a, int n) noexcept {
  for (int c = 0; c < n; ++c) {
    double d = a[c][c];
    for (int k = 0; k < c; ++k)
      d -= a[c][k] * a[c][k];
    if (!(d > 0))
      return false;
    const double inv = 1.0 / std::sqrt(d);
    a[c][c] = inv;
    for (int r = c + 1; r < n; ++r) {
      double sum = a[r][c];
      for (int k = 0; k < c; ++k)
        sum -= a[r][k] * a[c][k];
      a[r][c] = sum * inv;
    }
  }
  return true;
}

// b = L^-1 b for `cols` columns at once.
SIMD_INLINE void lowerSolve(const Square& l, int n, Columns& b, int cols) noexcept {
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < cols; ++c) {
      double sum = b[r][c];
      for (int k = 0; k < r; ++k)
        sum -= l[r][k] * b[k][c];
      b[r][c] = sum * l[r][r];
    }
}

// x = L^-T y.
SIMD_INLINE void upperSolve(const Square& l, int n, const double* y, double* x) noexcept {
  for (int r = n - 1; r >= 0; --r) {
    double sum = y[r];
    for (int k = r + 1; k < n; ++k)
      sum -= l[k][r] * x[k];
    x[r] = sum * l[r][r];
  }
}

// x = a^-1 b (b in column 0 of `rhs`).
SIMD_INLINE bool solve(Square& a, int n, Columns& rhs, double* x) noexcept {
  if (!cholesky(a, n))
    return false;
  lowerSolve(a, n, rhs, 1);
  double y[kMaxFit];
  for (int r = 0; r < n; ++r)
    y[r] = rhs[r][0];
  upperSolve(a, n, y, x);
  return true;
}

// sum of x[i] y[i] over [0, count), in four interleaved partial sums: no
// chain of dependent adds, and the same order on every code path.
SIMD_INLINE double dot(const double* __restrict x, const double* __restrict y, int count) noexcept {
  double s[4] = {0, 0, 0, 0};
  int i = 0;
  for (; i + 4 <= count; i += 4)
    for (int l = 0; l < 4; ++l)
      s[l] += x[i + l] * y[i + l];
  for (; i < count; ++i)
    s[0] += x[i] * y[i];
  return (s[0] + s[1]) + (s[2] + s[3]);
}

// Gauss-Newton (damped) on the components' amplitudes and frequencies
// jointly, against the spectrum less every other peak on bins [lo, hi].
// The components' models are out of resRe/resIm on entry and on return.
// Returns the energy left on [lo, hi].
SIMD_INLINE float ShifterEngine::State::fitJointly(int m, int lo, int hiBin, int iterations) noexcept {
  const int bins = hiBin - lo + 1;
  for (int j = 0; j < m; ++j)
    modelPeak(fitFreq[j], fitRe[j], fitIm[j], 1.f);
  // Rows: the real parts of the bins, then (at kMaxFitBins) the imaginary.
  double target[2 * kMaxFitBins];
  for (int b = 0; b < bins; ++b) {
    target[b] = resRe[size_t(lo + b)];
    target[kMaxFitBins + b] = resIm[size_t(lo + b)];
  }
  // A component's negative-frequency image reaches the bins only near DC.
  const bool image = static_cast<float>(lo) < static_cast<float>(kModelRadius + 1);
  // The window's response to component j on the rows: u + v on the real
  // parts, u - v on the imaginary (u at k - f, v at k + f, its image), and
  // their slopes in f.
  double shape[kMaxFit][2 * kMaxFitBins], slopes[kMaxFit][2 * kMaxFitBins];
  auto responses = [&](const double* x, bool withSlopes) SIMD_LAMBDA_INLINE {
    const int reach = hannRows.radius;
    for (int j = 0; j < m; ++j) {
      const float f = static_cast<float>(x[3 * j + 2]);
      const float whole = std::floor(f);
      const int centre = static_cast<int>(whole);
      const float *h0, *h1, *s0, *s1;
      float w;
      hannRows.at(f - whole, h0, h1, w);
      slopeRows.at(f - whole, s0, s1, w);
      // Bins within reach of the component; the rest read zero.
      const int first = std::clamp(centre - reach - lo, 0, bins),
                end = std::clamp(centre + reach + 1 - lo, 0, bins);
      double* re = shape[j];
      double* im = shape[j] + kMaxFitBins;
      double* dre = slopes[j];
      double* dim = slopes[j] + kMaxFitBins;
      std::fill(re, re + bins, 0.0);
      std::fill(im, im + bins, 0.0);
      if (withSlopes) {
        std::fill(dre, dre + bins, 0.0);
        std::fill(dim, dim + bins, 0.0);
      }
      for (int b = first; b < end; ++b) {
        const int d = lo + b - centre;
        const double u = h0[d] + w * (h1[d] - h0[d]);
        re[b] = u;
        im[b] = u;
        if (withSlopes) {
          const double du = s0[d] + w * (s1[d] - s0[d]);
          dre[b] = -du;
          dim[b] = -du;
        }
      }
      // The image at k + f: the kernel at -(k + centre), the slope negated.
      if (image)
        for (int b = 0; b < bins && lo + b + centre <= reach; ++b) {
          const int d = -(lo + b + centre);
          if (d > reach)
            continue;
          const double v = h0[d] + w * (h1[d] - h0[d]);
          re[b] += v;
          im[b] -= v;
          if (withSlopes) {
            const double dv = -(s0[d] + w * (s1[d] - s0[d]));
            dre[b] += dv;
            dim[b] -= dv;
          }
        }
    }
  };

  const int np = 3 * m;
  double par[3 * kMaxFit], trial[3 * kMaxFit];
  for (int j = 0; j < m; ++j)
    par[3 * j + 2] = fitFreq[j];
  // Dot products of the responses and slopes over one half of the rows.
  auto dotHalf = [&](const double* x, const double* y, int half)
                     SIMD_LAMBDA_INLINE { return dot(x + half * kMaxFitBins, y + half * kMaxFitBins, bins); };
  // gram[half][j][k]: responses j and k over a half; the amplitudes'
  // normal equations, and part of the joint ones.
  double gram[2][kMaxFit][kMaxFit];
  auto gramOf = [&]() SIMD_LAMBDA_INLINE {
    for (int half = 0; half < 2; ++half)
      for (int j = 0; j < m; ++j)
        for (int k = 0; k <= j; ++k)
          gram[half][j][k] = gram[half][k][j] = dotHalf(shape[j], shape[k], half);
  };
  // Amplitudes first, by linear least squares at the seeds' frequencies:
  // the real parts through u + v, the imaginary through u - v. Left to the
  // joint steps, a poor amplitude seed also throws the frequencies off.
  responses(par, true);
  gramOf();
  for (int half = 0; half < 2; ++half) {
    Square a;
    Columns rhs;
    double x[kMaxFit];
    for (int j = 0; j < m; ++j) {
      for (int k = 0; k < m; ++k)
        a[j][k] = gram[half][j][k];
      a[j][j] += 1e-12;
      rhs[j][0] = dotHalf(shape[j], target, half);
    }
    const bool solved = solve(a, m, rhs, x);
    for (int j = 0; j < m; ++j)
      par[3 * j + half] = solved ? x[j] : (half == 0 ? fitRe[j] : fitIm[j]);
  }

  // Residual at parameters x, from the responses at x's frequencies.
  auto residual = [&](const double* x, double* resid) SIMD_LAMBDA_INLINE {
    double cost = 0;
    for (int half = 0; half < 2; ++half) {
      for (int b = half * kMaxFitBins; b < half * kMaxFitBins + bins; ++b) {
        double model = 0;
        for (int j = 0; j < m; ++j)
          model += x[3 * j + half] * shape[j][b];
        resid[b] = target[b] - model;
        cost += resid[b] * resid[b];
      }
    }
    return cost;
  };
  // Gauss-Newton normal equations J^T J d = J^T r at par, from the
  // responses and slopes there, in blocks. A real part reaches only the
  // real rows, an imaginary part only the imaginary ones, so their blocks
  // are decoupled (gram[0], gram[1]); a frequency reaches both, as the slope
  // times the part's amplitude: cross[half][j][k] couples part j with
  // frequency k, freq[j][k] the frequencies. grad: J^T r, by block.
  double cross[2][kMaxFit][kMaxFit], freq[kMaxFit][kMaxFit], grad[3][kMaxFit];
  auto normalEquations = [&](const double* resid) SIMD_LAMBDA_INLINE {
    for (int k = 0; k < m; ++k) {
      const double ampK[2] = {par[3 * k], par[3 * k + 1]};
      for (int j = 0; j < m; ++j)
        for (int half = 0; half < 2; ++half)
          cross[half][j][k] = ampK[half] * dotHalf(slopes[k], shape[j], half);
      for (int j = 0; j <= k; ++j) {
        double ff = 0;
        for (int half = 0; half < 2; ++half)
          ff += ampK[half] * par[3 * j + half] * dotHalf(slopes[k], slopes[j], half);
        freq[j][k] = freq[k][j] = ff;
      }
      grad[0][k] = dotHalf(shape[k], resid, 0);
      grad[1][k] = dotHalf(shape[k], resid, 1);
      grad[2][k] = ampK[0] * dotHalf(slopes[k], resid, 0) + ampK[1] * dotHalf(slopes[k], resid, 1);
    }
  };
  // The damped system by elimination of the parts: each part's block
  // factored (Lp), Y = Lp^-1 [cross | grad]; then the frequencies' Schur
  // complement F - sum Y^T Y with right-hand side g - sum Y^T y; then the
  // parts back from Lp^-T (y - Y df). Returns the step (par order) or false.
  auto dampedStep = [&](double lambda, double* step) SIMD_LAMBDA_INLINE {
    Square parts[2], schur;
    Columns y[2], f;
    for (int half = 0; half < 2; ++half) {
      for (int j = 0; j < m; ++j) {
        for (int k = 0; k < m; ++k) {
          parts[half][j][k] = gram[half][j][k];
          y[half][j][k] = cross[half][j][k];
        }
        parts[half][j][j] = parts[half][j][j] * (1.0 + lambda) + 1e-12;
        y[half][j][m] = grad[half][j];
      }
      if (!cholesky(parts[half], m))
        return false;
      lowerSolve(parts[half], m, y[half], m + 1);
    }
    for (int j = 0; j < m; ++j) {
      for (int k = 0; k <= j; ++k) {
        double sum = freq[j][k];
        for (int half = 0; half < 2; ++half)
          for (int r = 0; r < m; ++r)
            sum -= y[half][r][j] * y[half][r][k];
        schur[j][k] = schur[k][j] = sum;
      }
      schur[j][j] += lambda * freq[j][j] + 1e-12;
      double g = grad[2][j];
      for (int half = 0; half < 2; ++half)
        for (int r = 0; r < m; ++r)
          g -= y[half][r][j] * y[half][r][m];
      f[j][0] = g;
    }
    double df[kMaxFit];
    if (!solve(schur, m, f, df))
      return false;
    for (int half = 0; half < 2; ++half) {
      double rest[kMaxFit], dp[kMaxFit];
      for (int r = 0; r < m; ++r) {
        double sum = y[half][r][m];
        for (int k = 0; k < m; ++k)
          sum -= y[half][r][k] * df[k];
        rest[r] = sum;
      }
      upperSolve(parts[half], m, rest, dp);
      for (int j = 0; j < m; ++j)
        step[3 * j + half] = dp[j];
    }
    for (int j = 0; j < m; ++j)
      step[3 * j + 2] = df[j];
    return true;
  };
  // The residual at par and at a trial, which becomes par's when taken.
  double residSets[2][2 * kMaxFitBins];
  int current = 0;
  double cost = residual(par, residSets[0]);
  bool stale = false; // shape and slopes no longer hold par's responses
  bool haveSystem = false;
  double lambda = 1e-3;
  for (int it = 0; it < iterations && fitBudget > 0; ++it) {
    --fitBudget;
    if (!haveSystem) {
      if (stale) {
        responses(par, true);
        gramOf();
      }
      normalEquations(residSets[current]);
      haveSystem = true;
    }
    if (!dampedStep(lambda, trial))
      break;
    bool finite = true;
    for (int r = 0; r < np; ++r) {
      double step = trial[r];
      if (r % 3 == 2)
        step = std::clamp(step, -1.0, 1.0);
      trial[r] = par[r] + step;
      finite = finite && std::isfinite(trial[r]);
    }
    if (!finite)
      break;
    // The trial's residual needs its responses, not their slopes; par's
    // system stays for a retry with more damping.
    responses(trial, false);
    stale = true;
    const int next = 1 - current;
    const double trialCost = residual(trial, residSets[next]);
    if (trialCost < cost) {
      const bool settled = cost - trialCost < kFitTolerance * cost;
      std::memcpy(par, trial, sizeof(double) * size_t(np));
      cost = trialCost;
      current = next;
      haveSystem = false;
      lambda = std::max(lambda * 0.3, 1e-9);
      if (settled)
        break;
    } else if (trialCost - cost < kFitTolerance * cost) {
      break; // no better by a hair: at the floor of what the model explains
    } else {
      lambda *= 10;
    }
  }
  for (int j = 0; j < m; ++j) {
    fitRe[j] = static_cast<float>(par[3 * j]);
    fitIm[j] = static_cast<float>(par[3 * j + 1]);
    fitFreq[j] = static_cast<float>(std::max(par[3 * j + 2], 0.0));
    modelPeak(fitFreq[j], fitRe[j], fitIm[j], -1.f);
  }
  float left = 0.f;
  for (int k = lo; k <= hiBin; ++k)
    left += resRe[size_t(k)] * resRe[size_t(k)] + resIm[size_t(k)] * resIm[size_t(k)];
  return left;
}

// Fits the components fitFreq/fitRe/fitIm[0, m) (ascending, their models
// out of the remainder) jointly to their lobe, adding components while much
// of it is left; where the fit explains the lobe, its components replace
// peaks [first, last] (none when last < first). Returns the new peak count.
SIMD_INLINE int ShifterEngine::State::fitLobe(int first, int last, int m, int count) noexcept {
  const int half = n / 2;
  const int kept = last - first + 1;
  // The lobe's extent: down to 30 dB below its top on either side.
  int a = std::clamp(static_cast<int>(std::lround(fitFreq[0])), 0, half);
  int b = std::clamp(static_cast<int>(std::lround(fitFreq[m - 1])), 0, half);
  float lobeTop = 0.f;
  for (int k = a; k <= b; ++k)
    lobeTop = std::max(lobeTop, power[size_t(k)]);
  while (a > 0 && power[size_t(a - 1)] > kLobeEdge * lobeTop && a > b - kMaxFitBins / 2)
    --a;
  while (b < half && power[size_t(b + 1)] > kLobeEdge * lobeTop && b < a + kMaxFitBins / 2)
    ++b;
  const int lo = std::max(0, std::min(a - 1, static_cast<int>(std::floor(fitFreq[0])) - kFitRadius));
  const int hiBin = std::min({half,
                              std::max(b + 1, static_cast<int>(std::ceil(fitFreq[m - 1])) + kFitRadius),
                              lo + kMaxFitBins - 1});
  float total = 0.f;
  for (int k = lo; k <= hiBin; ++k)
    total += power[size_t(k)];
  fitBudget = kFitBudget;
  float left = 0.f;
  float beforeAdding = -1.f; // energy left before the last component added
  bool merged = false;
  // A fit good enough to use, kept while a component is tried on top of it.
  int keptM = 0;
  float keptFreq[kMaxFit], keptRe[kMaxFit], keptIm[kMaxFit], keptLeft = 0.f;
  for (int round = 0; round < 2 * kMaxFit && fitBudget > 0; ++round) {
    left = fitJointly(m, lo, hiBin, keptM > 0 ? kPolishIterations : kFitIterations);
    sortFit(m);
    // A missing note, once added, explains most of what was left; where it
    // does not, the lobe is no few steady notes (a sweep, a drum), and more
    // components would not make it one.
    if (beforeAdding >= 0.f && left > beforeAdding * (1.f / kAdditionGain))
      break;
    // Two components on one note: merge them and fit again.
    int close = -1;
    for (int j = 1; j < m && close < 0; ++j)
      if (fitFreq[j] - fitFreq[j - 1] < kMinSeparation)
        close = j;
    if (close > 0) {
      const int j = close;
      const float wa = std::hypot(fitRe[j - 1], fitIm[j - 1]), wb = std::hypot(fitRe[j], fitIm[j]);
      modelPeak(fitFreq[j - 1], fitRe[j - 1], fitIm[j - 1], 1.f);
      modelPeak(fitFreq[j], fitRe[j], fitIm[j], 1.f);
      fitFreq[j - 1] = (wa + wb > 0.f) ? (wa * fitFreq[j - 1] + wb * fitFreq[j]) / (wa + wb) : fitFreq[j];
      fitRe[j - 1] += fitRe[j];
      fitIm[j - 1] += fitIm[j];
      modelPeak(fitFreq[j - 1], fitRe[j - 1], fitIm[j - 1], -1.f);
      for (int t = j; t + 1 < m; ++t) {
        fitFreq[t] = fitFreq[t + 1];
        fitRe[t] = fitRe[t + 1];
        fitIm[t] = fitIm[t + 1];
      }
      --m;
      merged = true;
      continue;
    }
    // After a merge, adding the component back would only merge again.
    if (left < kLobeExplained * total || m == kMaxFit || merged)
      break;
    // A new component at the largest remainder away from the others, its
    // amplitude as read there.
    int worst = -1;
    float worstPower = 0.f;
    for (int k = lo; k <= hiBin; ++k) {
      bool away = true;
      for (int j = 0; j < m && away; ++j)
        away = std::fabs(fitFreq[j] - static_cast<float>(k)) >= kMinSeparation;
      const float r = resRe[size_t(k)] * resRe[size_t(k)] + resIm[size_t(k)] * resIm[size_t(k)];
      if (away && r > worstPower) {
        worstPower = r;
        worst = k;
      }
    }
    if (worst < 0 || !(worstPower > notePower))
      break; // what is left is noise
    if (left < kLobeAccepted * total && keptM == 0) {
      keptM = m;
      keptLeft = left;
      std::copy(fitFreq, fitFreq + m, keptFreq);
      std::copy(fitRe, fitRe + m, keptRe);
      std::copy(fitIm, fitIm + m, keptIm);
    }
    const float w0 = lookup(hannTable, 0.f);
    fitFreq[m] = static_cast<float>(worst);
    fitRe[m] = resRe[size_t(worst)] / w0;
    fitIm[m] = resIm[size_t(worst)] / w0;
    modelPeak(fitFreq[m], fitRe[m], fitIm[m], -1.f);
    ++m;
    sortFit(m);
    beforeAdding = left;
  }
  // The component tried on top did not make a better fit: back to the kept one.
  bool separated = true;
  for (int j = 1; j < m && separated; ++j)
    separated = fitFreq[j] - fitFreq[j - 1] > kMinSeparation;
  if (keptM > 0 && !(separated && left < keptLeft)) {
    for (int j = 0; j < m; ++j)
      modelPeak(fitFreq[j], fitRe[j], fitIm[j], 1.f);
    m = keptM;
    std::copy(keptFreq, keptFreq + m, fitFreq);
    std::copy(keptRe, keptRe + m, fitRe);
    std::copy(keptIm, keptIm + m, fitIm);
    for (int j = 0; j < m; ++j)
      modelPeak(fitFreq[j], fitRe[j], fitIm[j], -1.f);
    left = keptLeft;
  }
  bool accept = left < kLobeAccepted * total;
  for (int j = 1; j < m && accept; ++j)
    accept = fitFreq[j] - fitFreq[j - 1] > kMinSeparation;
  const float w0 = lookup(hannTable, 0.f);
  const float maxComponent = kMaxComponentGain * kMaxComponentGain * lobeTop / (w0 * w0);
  for (int j = 0; j < m && accept; ++j)
    accept = fitRe[j] * fitRe[j] + fitIm[j] * fitIm[j] <= maxComponent;
  if (!accept) {
    for (int j = 0; j < m; ++j)
      modelPeak(fitFreq[j], fitRe[j], fitIm[j], 1.f);
    for (int i = first; i <= last; ++i)
      modelPeak(peakFreq[i],
                0.5f * peakAmp[i] * std::cos(peakPhase[i]),
                0.5f * peakAmp[i] * std::sin(peakPhase[i]),
                -1.f);
    return count;
  }
  const int grow = m - kept;
  if (grow != 0) {
    const int tail = count - last - 1;
    auto shift = [&](auto& v) {
      std::memmove(v.data() + last + 1 + grow, v.data() + last + 1, sizeof(v[0]) * size_t(tail));
    };
    shift(peakBin);
    shift(peakFreq);
    shift(peakAmp);
    shift(peakPhase);
    shift(peakEdge);
    shift(peakRising);
    shift(peakStepped);
  }
  for (int j = 0; j < m; ++j) {
    const int i = first + j;
    peakBin[i] = static_cast<int>(std::lround(fitFreq[j]));
    peakFreq[i] = fitFreq[j];
    peakAmp[i] = 2.f * std::hypot(fitRe[j], fitIm[j]);
    peakPhase[i] = std::atan2(fitIm[j], fitRe[j]);
    peakEdge[i] = -static_cast<float>(half);
    peakRising[i] = 1;
    peakStepped[i] = 0;
  }
  return count + grow;
}

// Models every peak, then fits jointly each lobe (with the lobes within
// kRunGap bins of it) that the peaks leave largely unexplained, strongest
// region first, within a band and a budget that bound the cost on noise.
SIMD_INLINE int ShifterEngine::State::resolveClose(const Channel& ch, int count) noexcept {
  const int half = n / 2;
  const int end = std::min({limitBin, half - 1, kFitBand});
  std::memcpy(resRe.data(), hannRe.data(), sizeof(float) * size_t(half + 1));
  std::memcpy(resIm.data(), hannIm.data(), sizeof(float) * size_t(half + 1));
  float top = 0.f;
  for (int k = 0; k <= end; ++k)
    top = std::max(top, power[size_t(k)]);
  if (!(top > 0.f))
    return count;
  for (int i = 0; i < count && peakFreq[i] < static_cast<float>(end + kModelRadius); ++i)
    modelPeak(peakFreq[i],
              0.5f * peakAmp[i] * std::cos(peakPhase[i]),
              0.5f * peakAmp[i] * std::sin(peakPhase[i]),
              -1.f);
  const float* pw = power.data();
  // Only lobes well above the band's median are notes; the rest is noise.
  const float floorPower = std::max(top * kFitFloor, notePower);
  // Lobes (local maxima) of the band, and whether the peaks leave much of
  // each unexplained.
  int lobes = 0;
  for (int k = 1; k < end; ++k) {
    if (!(pw[k] > floorPower && pw[k] > pw[k - 1] && pw[k] >= pw[k + 1]))
      continue;
    float left = 0.f, lobe = 0.f;
    for (int b = std::max(0, k - 2); b <= std::min(half, k + 2); ++b) {
      left += resRe[size_t(b)] * resRe[size_t(b)] + resIm[size_t(b)] * resIm[size_t(b)];
      lobe += pw[b];
    }
    lobeBin[size_t(lobes)] = left > kLobeFlagged * lobe ? -k : k;
    ++lobes;
  }
  // Runs of lobes within kRunGap bins of each other holding an unexplained
  // one, from the top down so that the peak indices below stay valid.
  int fits = 0;
  int upper = count - 1;
  for (int r = lobes - 1; r >= 0 && fits < kMaxLobeFits;) {
    int first = r;
    bool flagged = lobeBin[size_t(r)] < 0;
    while (first > 0 && std::abs(lobeBin[size_t(first)]) - std::abs(lobeBin[size_t(first - 1)]) <= kRunGap) {
      --first;
      flagged = flagged || lobeBin[size_t(first)] < 0;
    }
    const int last = r;
    r = first - 1;
    if (!flagged || last - first + 1 > kMaxFit)
      continue;
    const float regionLo = static_cast<float>(std::abs(lobeBin[size_t(first)])) - 1.f;
    const float regionHi = static_cast<float>(std::abs(lobeBin[size_t(last)])) + 1.f;
    // Notes of the run lie inside its extent down to 30 dB below its top.
    int extentLo = std::abs(lobeBin[size_t(first)]), extentHi = std::abs(lobeBin[size_t(last)]);
    float runTop = 0.f;
    for (int l = first; l <= last; ++l)
      runTop = std::max(runTop, pw[std::abs(lobeBin[size_t(l)])]);
    while (extentLo > 0 && pw[extentLo - 1] > kLobeEdge * runTop && extentLo > regionLo - kRunGap)
      --extentLo;
    while (extentHi < end && pw[extentHi + 1] > kLobeEdge * runTop && extentHi < regionHi + kRunGap)
      ++extentHi;
    const float seedLo = std::min(regionLo, static_cast<float>(extentLo) + 1.f);
    const float seedHi = std::max(regionHi, static_cast<float>(extentHi) - 1.f);
    while (upper >= 0 && peakFreq[upper] > regionHi)
      --upper;
    int peakFirst = upper + 1;
    while (peakFirst > 0 && peakFreq[peakFirst - 1] >= regionLo)
      --peakFirst;
    const int peakLast = upper;
    upper = peakFirst - 1;
    if (peakLast - peakFirst + 1 > kMaxFit)
      continue;
    // Seeds: the components the last frame found there (a steady chord
    // fits again in a step or two), the peaks no such component stands for,
    // and the lobes neither stands for.
    int m = 0;
    const float w0 = lookup(hannTable, 0.f);
    for (int j = 0; j < ch.prevCount && m < kMaxFit; ++j) {
      const float f = ch.prevBin[j];
      if (f < seedLo || f > seedHi)
        continue;
      const int k = std::clamp(static_cast<int>(std::lround(f)), 0, half);
      fitFreq[m] = f;
      fitRe[m] = 0.5f * resRe[size_t(k)] / w0;
      fitIm[m] = 0.5f * resIm[size_t(k)] / w0;
      modelPeak(fitFreq[m], fitRe[m], fitIm[m], -1.f);
      ++m;
    }
    const int previous = m;
    for (int i = peakFirst; i <= peakLast; ++i) {
      bool covered = m == kMaxFit;
      for (int j = 0; j < previous && !covered; ++j)
        covered = std::fabs(fitFreq[j] - peakFreq[i]) < 1.f;
      const float cr = 0.5f * peakAmp[i] * std::cos(peakPhase[i]),
                  ci = 0.5f * peakAmp[i] * std::sin(peakPhase[i]);
      if (covered) {
        modelPeak(peakFreq[i], cr, ci, 1.f); // the seeds stand for it
        continue;
      }
      fitFreq[m] = peakFreq[i];
      fitRe[m] = cr;
      fitIm[m] = ci;
      ++m;
    }
    const int peaksThere = m;
    for (int l = first; l <= last && m < kMaxFit; ++l) {
      const int k = std::abs(lobeBin[size_t(l)]);
      bool covered = false;
      for (int j = 0; j < peaksThere && !covered; ++j)
        covered = std::fabs(fitFreq[j] - static_cast<float>(k)) < 1.f;
      if (covered)
        continue;
      fitFreq[m] = static_cast<float>(k);
      fitRe[m] = resRe[size_t(k)] / w0;
      fitIm[m] = resIm[size_t(k)] / w0;
      modelPeak(fitFreq[m], fitRe[m], fitIm[m], -1.f);
      ++m;
    }
    sortFit(m);
    count = fitLobe(peakFirst, peakLast, m, count);
    ++fits;
  }
  return count;
}

// Phase: continue the nearest peak of the previous frame, advancing by
// `factor` times the measured (unwrapped) phase advance.
SIMD_INLINE void ShifterEngine::State::continuePhases(Channel& ch, int count) noexcept {
  const float advPerBin = static_cast<float>(kPi * hop / n); // half the advance per bin
  int j = 0;
  for (int i = 0; i < count; ++i) {
    const float f = peakFreq[i];
    while (j + 1 < ch.prevCount && ch.prevBin[j + 1] <= f)
      ++j;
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
}

// A step inside the span: this frame's part of it, synthesised directly into
// the output accumulator.
SIMD_INLINE void ShifterEngine::State::synthesiseStep(float* acc, int centre, int i,
                                                      float mu) const noexcept {
  const float edge = peakEdge[i];
  const bool rising = peakRising[i] != 0;
  const float invRamp = 1.f / rampSamples;
  const float slopeEnv = rising ? invRamp : -invRamp;
  // Only where the envelope is above zero: after the ramp's foot of an
  // onset, before that of an end.
  const int span = 2 * hop;
  const float foot = static_cast<float>(hop) + edge - 0.5f * rampSamples;
  const float head = static_cast<float>(hop) + edge + 0.5f * rampSamples;
  const int first = rising ? std::clamp(static_cast<int>(std::floor(foot)), 0, span) : 0;
  const int end = rising ? span : std::clamp(static_cast<int>(std::ceil(head)) + 1, 0, span);
  const float w = static_cast<float>(2.0 * kPi / n) * mu;
  const float phase = peakOutPhase[i] + w * static_cast<float>(first - hop);
  float* out = acc + centre - hop;
  const float* win = synthWindow.data();
  // Eight rotators a sample apart, each turned eight samples a step: no
  // long chain of dependent multiplies, and one vector of them.
  constexpr int kLanes = 8;
  using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));
  Lanes lr, li;
  for (int l = 0; l < kLanes; ++l) {
    lr[l] = peakAmp[i] * std::cos(phase + w * static_cast<float>(l));
    li[l] = peakAmp[i] * std::sin(phase + w * static_cast<float>(l));
  }
  const float rotR = std::cos(kLanes * w), rotI = std::sin(kLanes * w);
  const Lanes zero = {}, one = zero + 1.f;
  // Sample positions from the centre, whole numbers (exact in float).
  Lanes position = {0.f, 1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f};
  position += static_cast<float>(first - hop);
  int s = first;
  for (; s + kLanes <= end; s += kLanes, position += static_cast<float>(kLanes)) {
    Lanes env = 0.5f + (position - edge) * slopeEnv;
    env = env < zero ? zero : env;
    env = env > one ? one : env;
    Lanes o, wv;
    std::memcpy(&o, out + s, sizeof o);
    std::memcpy(&wv, win + s, sizeof wv);
    o += wv * env * lr;
    std::memcpy(out + s, &o, sizeof o);
    const Lanes nr = lr * rotR - li * rotI;
    li = lr * rotI + li * rotR;
    lr = nr;
  }
  for (int l = 0; s < end; ++s, ++l) {
    const float t = static_cast<float>(s - hop) - edge;
    float env = 0.5f + t * slopeEnv;
    env = env < 0.f ? 0.f : (env > 1.f ? 1.f : env);
    out[s] += win[s] * env * lr[l];
  }
}

// A steady peak: the synthesis kernel at factor x its frequency, and its
// negative-frequency image near DC.
SIMD_INLINE void ShifterEngine::State::addPeak(int i, float mu, float* yr, float* yi) const noexcept {
  const float amp = 0.5f * peakAmp[i] * synthScale;
  addComponent(synthRows,
               kernelRadius,
               n / 2,
               mu,
               amp * std::cos(peakOutPhase[i]),
               amp * std::sin(peakOutPhase[i]),
               yr,
               yi);
}

// Synthesis spectrum of this frame's peaks (steps go straight to the output).
SIMD_INLINE void ShifterEngine::State::synthesisePeaks(Channel& ch, int centre, int count) noexcept {
  const int half = n / 2;
  float* yr = outRe.data();
  float* yi = outIm.data();
  std::fill(yr, yr + half + 1, 0.f);
  std::fill(yi, yi + half + 1, 0.f);
  float* acc = ch.accum.data();
  for (int i = 0; i < count; ++i) {
    const float mu = factor * peakFreq[i];
    if (mu >= static_cast<float>(half))
      continue;
    if (peakStepped[i])
      synthesiseStep(acc, centre, i, mu);
    else
      addPeak(i, mu, yr, yi);
  }
}

// Above the limit: shift by whole bins, rotated to stay coherent across frames.
SIMD_INLINE void ShifterEngine::State::shiftAboveLimit() noexcept {
  const int half = n / 2;
  if (limitBin <= half) {
    const double a = -2.0 * kPi * double(shiftBins) * double(centreMod) / double(n);
    const float rr = static_cast<float>(std::cos(a)) * shiftScale;
    const float ri = static_cast<float>(std::sin(a)) * shiftScale;
    addRotated(half + 1 - limitBin,
               hannRe.data() + limitBin,
               hannIm.data() + limitBin,
               rr,
               ri,
               outRe.data() + limitBin - shiftBins,
               outIm.data() + limitBin - shiftBins);
  }
}

// The frame back to time and into the output accumulator. Whole frame: the
// shifted region carries the analysis window's span.
SIMD_INLINE void ShifterEngine::State::overlapAdd(Channel& ch, int centre) noexcept {
  const int half = n / 2;
  fft.ifft(frame.data(), outRe.data(), outIm.data());
  float* acc = ch.accum.data();
  const float* fr = frame.data();
  addTo(half, fr, acc + centre);
  addTo(half, fr + half, acc + centre - half);
}

SIMD_INLINE void ShifterEngine::State::processFrame(Channel& ch, int centre) noexcept {
  const float edgeStep = analyseFrame(ch, centre);
  const int count = resolveClose(ch, findPeaks(edgeStep));
  continuePhases(ch, count);
  synthesisePeaks(ch, centre, count);
  shiftAboveLimit();
  overlapAdd(ch, centre);
}

void ShifterEngine::State::processFrameBaseline(Channel& ch, int centre) noexcept {
  processFrame(ch, centre);
}

#if SIMD_AVX2_PATH
SIMD_TARGET_AVX2_FMA void ShifterEngine::State::processFrameAvx2(Channel& ch, int centre) noexcept {
  processFrame(ch, centre);
}
#endif

// A component that starts at n0 (window-relative) and then holds steady
// reads, over the Hann window, as amplitude A * f(n0) with energy centre
// tau(n0). Inverting tau gives n0, hence A. Frames whose synthesis span holds
// n0 output the step itself (a short ramp at n0), so the overlapping frames
// rebuild the onset in place instead of smearing it over the whole window,
// which would lead it by up to a block. An end mirrors it. A steady component
// has tau = 0 and n0 = -N/2: amplitude as read.
void ShifterEngine::State::buildOnsetTable() {
  const size_t len = static_cast<size_t>(n);
  std::vector<double> w(len), tw(len);
  double total = 0;
  for (int i = 0; i < n; ++i) {
    const double theta = 2.0 * kPi * (i - n / 2) / n;
    w[size_t(i)] = 0.5 + 0.5 * std::cos(theta);
    double t = 0;
    for (int r = 1; r <= 4; ++r)
      t += kTimeSeries[r - 1] * std::sin(r * theta);
    tw[size_t(i)] = t * n / (2.0 * kPi);
    total += w[size_t(i)];
  }
  // Walk the onset from the left edge rightwards; tau rises monotonically
  // over the range that matters (onsets up to half a hop past the centre).
  std::vector<double> onsetAt(len), tauAt(len), fracAt(len);
  double sw = 0, st = 0;
  for (int i = n - 1; i >= 0; --i) {
    sw += w[size_t(i)];
    st += tw[size_t(i)];
    onsetAt[size_t(i)] = i - n / 2;
    tauAt[size_t(i)] = sw > 0 ? st / sw / (n / 2) : 0.0;
    fracAt[size_t(i)] = sw / total;
  }
  onsetPos.assign(kOnsetSteps + 2, 0.f);
  onsetInvFrac.assign(kOnsetSteps + 2, 0.f);
  const double last = hop + 0.5 * rampSamples;
  int i = 0;
  for (int j = 0; j <= kOnsetSteps + 1; ++j) {
    const double t = double(j) / kOnsetSteps;
    while (i + 1 < n && tauAt[size_t(i) + 1] <= t && onsetAt[size_t(i) + 1] < last)
      ++i;
    if (i + 1 >= n || onsetAt[size_t(i)] >= last)
      break;
    // Interpolate the onset between grid samples.
    const double t0 = tauAt[size_t(i)], t1 = tauAt[size_t(i) + 1];
    const double a = (t1 > t0) ? std::clamp((t - t0) / (t1 - t0), 0.0, 1.0) : 0.0;
    const double onset = onsetAt[size_t(i)] + a;
    const double frac = fracAt[size_t(i)] + a * (fracAt[size_t(i) + 1] - fracAt[size_t(i)]);
    onsetPos[size_t(j)] = static_cast<float>(onset);
    onsetInvFrac[size_t(j)] = static_cast<float>(frac > 0 ? 1.0 / frac : 0.0);
  }
  for (int r = 0; r < 4; ++r)
    timeSeries[r] = static_cast<float>(kTimeSeries[r] / kPi);
}

ShifterEngine::ShifterEngine() : state_(new State) {}
ShifterEngine::~ShifterEngine() = default;

void ShifterEngine::reset() noexcept {
  if (block_ <= 0)
    return;
  state_->clear();
}

void ShifterEngine::configure(int channels, int blockSamples, int intervalSamples) {
  State& s = *state_;
  channels = std::max(channels, 0);
  // Window sizes the FFT supports, even.
  if (blockSamples < 16 || !audiofft::AudioFFT::isSupportedSize(size_t(blockSamples))) {
    int size = 16;
    while (size < blockSamples)
      size *= 2;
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
    const int peakCap = half + 2;
    s.resRe.assign(half + 1, 0.f);
    s.lobeBin.assign(half + 1, 0);
    s.bandPower.assign(half + 1, 0.f);
    s.resIm.assign(half + 1, 0.f);
    s.peakBin.assign(peakCap, 0);
    for (auto* v : {&s.peakFreq, &s.peakAmp, &s.peakPhase, &s.peakOutPhase, &s.peakEdge})
      v->assign(peakCap, 0.f);
    s.peakRising.assign(peakCap, 0);
    s.peakStepped.assign(peakCap, 0);

    // Window responses, normalised so that a sinusoid's amplitude reads
    // directly (Hann) and so that the overlap-add sums to one (synthesis).
    s.hannTable.resize(size_t(kModelRadius + 1) * kTableSteps + 2);
    for (size_t i = 0; i < s.hannTable.size(); ++i)
      s.hannTable[i] = static_cast<float>(windowResponse(kHannCoeffs, double(i) / kTableSteps, n));
    std::vector<float> hannSlope(s.hannTable.size());
    for (size_t i = 0; i < hannSlope.size(); ++i) {
      const double x = double(i) / kTableSteps, h = 1e-4;
      hannSlope[i] = static_cast<float>(
          (windowResponse(kHannCoeffs, x + h, n) - windowResponse(kHannCoeffs, x - h, n)) / (2 * h));
    }
    // Hann of 2 hops: its main lobe spans +-2N/hop bins; side lobes fall by
    // 18 dB per octave, so four main-lobe widths keep the rest below -60 dB.
    const int span = 2 * intervalSamples;
    s.kernelRadius = std::min(half / 2, 4 * n / intervalSamples);
    std::vector<float> synthTable(size_t(s.kernelRadius + 1) * kTableSteps + 2);
    for (size_t i = 0; i < synthTable.size(); ++i)
      synthTable[i] =
          static_cast<float>(windowResponse(kHannCoeffs, double(i) / kTableSteps * span / n, span));
    // Overlap-add gain of the synthesis window: 0.5 * span / hop = 1.
    s.synthScale = 1.f;
    s.rampSamples = 0.5f * static_cast<float>(intervalSamples);
    s.synthWindow.resize(size_t(span));
    for (int j = 0; j < span; ++j)
      s.synthWindow[size_t(j)] =
          static_cast<float>(0.5 + 0.5 * std::cos(kPi * (j - intervalSamples) / intervalSamples));
    s.hannRows.build(s.hannTable, kModelRadius + 1, false);
    s.slopeRows.build(hannSlope, kModelRadius + 1, true);
    s.synthRows.build(synthTable, s.kernelRadius, false);
    s.buildOnsetTable();
    s.shiftScale = static_cast<float>(double(intervalSamples) / (kHannCoeffs[0] * n));
    s.channels.clear();
  }
  if (s.channels.size() < wanted) {
    const size_t peakCap = size_t(half + 2);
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

simd::Path ShifterEngine::path() const noexcept { return state_->path; }

bool ShifterEngine::setPath(simd::Path path) noexcept {
  State& s = *state_;
  if (!s.fft.setPath(path))
    return false;
  s.path = path;
  return true;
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
  if (n <= 0)
    return;
  for (int c = 0; c < channels_; ++c) {
    auto& ch = s.channels[size_t(c)];
    const bool silent = allZero(ch.history.data() + n, size_t(n));
    ch.silentBlocks = silent ? std::min(ch.silentBlocks + 1, 2) : 0;
    if (ch.silentBlocks == 2)
      ch.prevCount = 0; // what the skipped frames would have found
  }
  const int last = 3 * n / 2 - 1;
  int centre = s.nextCentre;
  for (; centre <= last; centre += s.hop) {
    for (int c = 0; c < channels_; ++c)
      if (s.channels[size_t(c)].silentBlocks < 2)
        s.processFrameOnPath(s.channels[size_t(c)], centre);
    s.centreMod = (s.centreMod + s.hop) % n;
  }
  s.nextCentre = centre - n;
  // A huge input can overflow the analysis. Then the shifter starts again
  // from silence rather than carrying infinities or NaN from block to block.
  bool finite = true;
  for (int c = 0; c < channels_; ++c)
    finite = allFinite(s.channels[size_t(c)].accum.data(), 2 * size_t(n)) && finite;
  if (!finite) {
    s.clear();
    return;
  }
  for (int c = 0; c < channels_; ++c) {
    auto& ch = s.channels[size_t(c)];
    float* acc = ch.accum.data();
    std::memcpy(ch.output.data(), acc, sizeof(float) * size_t(n));
    std::memmove(acc, acc + n, sizeof(float) * size_t(n));
    std::fill(acc + n, acc + 2 * n, 0.f);
    float* hist = ch.history.data();
    std::memmove(hist, hist + n, sizeof(float) * size_t(n));
  }
}

} // namespace detail
} // namespace stretch
} // namespace signalsmith
