/*
 * Forward: packs pairs of real samples into N/2 complex values, runs the plan's stages on them,
 * then splits the result into the N/2 + 1 bins of the real spectrum. Inverse: rebuilds the packed
 * complex spectrum from the bins, stores it with real and imaginary parts swapped so that the same
 * forward stages compute the inverse transform, and unpacks the samples from the swapped result.
 * init() builds the stage list, the twiddle tables and four scratch buffers in the plan. Every
 * transform reuses those buffers. fft() and ifft() pick the baseline or AVX2 entry point per call;
 * both run the same inlined bodies.
 */
#include "AudioFFT.h"

#include <algorithm>
#include <cmath>

// Complex transform of N/2 points in split (re, im) arrays by Stockham
// autosort stages of radix 4, 3 and 2, then the usual split of a real
// transform into a half-length complex one. Loops are kept simple so that the
// compiler vectorises them.

namespace audiofft {

namespace {

// Twiddle angles are computed in double and rounded to float only when stored.
constexpr double kPi = 3.14159265358979323846;

// One stage: inputs x[q + s*(p + j*m)], outputs y[q + s*(r*p + j)] times
// w^(j*p), w = e^{-2 pi i / n}. `tr`, `ti` hold w^(j*p) at [(j-1)*m + p].
// The inner loop runs over q (contiguous), except in the first stage (s = 1)
// where it runs over p.
// Butterflies over q for one p. Separate restrict parameters let the
// compiler vectorise the loop.
SIMD_INLINE void radix4Run(int s, const float* __restrict x0r, const float* __restrict x0i,
                           const float* __restrict x1r, const float* __restrict x1i,
                           const float* __restrict x2r, const float* __restrict x2i,
                           const float* __restrict x3r, const float* __restrict x3i, float* __restrict y0r,
                           float* __restrict y0i, float* __restrict y1pr, float* __restrict y1pi,
                           float* __restrict y2pr, float* __restrict y2pi, float* __restrict y3pr,
                           float* __restrict y3pi, float w1r, float w1i, float w2r, float w2i, float w3r,
                           float w3i) noexcept {
  for (int q = 0; q < s; ++q) {
    const float t0r = x0r[q] + x2r[q], t0i = x0i[q] + x2i[q];
    const float t1r = x0r[q] - x2r[q], t1i = x0i[q] - x2i[q];
    const float t2r = x1r[q] + x3r[q], t2i = x1i[q] + x3i[q];
    const float t3r = x1r[q] - x3r[q], t3i = x1i[q] - x3i[q];
    // y1 = t1 - i·t3 and y3 = t1 + i·t3: multiplying by -i gives the forward sign of e^{-2 pi i /
    // 4}; y2 needs no i.
    const float y1r = t1r + t3i, y1i = t1i - t3r, y2r = t0r - t2r, y2i = t0i - t2i;
    const float y3r = t1r - t3i, y3i = t1i + t3r;
    y0r[q] = t0r + t2r;
    y0i[q] = t0i + t2i;
    // Complex product with w^(j·p), j = 1, 2, 3; y0 takes no twiddle because w^0 = 1.
    y1pr[q] = y1r * w1r - y1i * w1i;
    y1pi[q] = y1r * w1i + y1i * w1r;
    y2pr[q] = y2r * w2r - y2i * w2i;
    y2pi[q] = y2r * w2i + y2i * w2r;
    y3pr[q] = y3r * w3r - y3i * w3i;
    y3pi[q] = y3r * w3i + y3i * w3r;
  }
}

SIMD_INLINE void radix4(int n, int s, const float* __restrict tr, const float* __restrict ti,
                        const float* __restrict xr, const float* __restrict xi, float* __restrict yr,
                        float* __restrict yi) noexcept {
  // With s == 1 the q loop would have a single pass, so this branch loops over p instead and
  // writes each group of four outputs to 4p..4p+3. Twiddles w^(j·p) sit at (j-1)·m + p: w1 at p,
  // w2 at m + p, w3 at 2m + p.
  const int m = n / 4;
  if (s == 1) {
    for (int p = 0; p < m; ++p) {
      const float a0r = xr[p], a0i = xi[p];
      const float a1r = xr[p + m], a1i = xi[p + m];
      const float a2r = xr[p + 2 * m], a2i = xi[p + 2 * m];
      const float a3r = xr[p + 3 * m], a3i = xi[p + 3 * m];
      const float t0r = a0r + a2r, t0i = a0i + a2i, t1r = a0r - a2r, t1i = a0i - a2i;
      const float t2r = a1r + a3r, t2i = a1i + a3i, t3r = a1r - a3r, t3i = a1i - a3i;
      const float y1r = t1r + t3i, y1i = t1i - t3r, y2r = t0r - t2r, y2i = t0i - t2i;
      const float y3r = t1r - t3i, y3i = t1i + t3r;
      const float w1r = tr[p], w1i = ti[p], w2r = tr[m + p], w2i = ti[m + p];
      const float w3r = tr[2 * m + p], w3i = ti[2 * m + p];
      yr[4 * p] = t0r + t2r;
      yi[4 * p] = t0i + t2i;
      yr[4 * p + 1] = y1r * w1r - y1i * w1i;
      yi[4 * p + 1] = y1r * w1i + y1i * w1r;
      yr[4 * p + 2] = y2r * w2r - y2i * w2i;
      yi[4 * p + 2] = y2r * w2i + y2i * w2r;
      yr[4 * p + 3] = y3r * w3r - y3i * w3i;
      yi[4 * p + 3] = y3r * w3i + y3i * w3r;
    }
    return;
  }
  for (int p = 0; p < m; ++p) {
    // a is the first input of block p, sm the distance between its four inputs, o the first
    // output; the four outputs lie s apart.
    const int a = s * p, sm = s * m, o = 4 * s * p;
    radix4Run(s,
              xr + a,
              xi + a,
              xr + a + sm,
              xi + a + sm,
              xr + a + 2 * sm,
              xi + a + 2 * sm,
              xr + a + 3 * sm,
              xi + a + 3 * sm,
              yr + o,
              yi + o,
              yr + o + s,
              yi + o + s,
              yr + o + 2 * s,
              yi + o + 2 * s,
              yr + o + 3 * s,
              yi + o + 3 * s,
              tr[p],
              ti[p],
              tr[m + p],
              ti[m + p],
              tr[2 * m + p],
              ti[2 * m + p]);
  }
}

SIMD_INLINE void radix3(int n, int s, const float* __restrict tr, const float* __restrict ti,
                        const float* __restrict xr, const float* __restrict xi, float* __restrict yr,
                        float* __restrict yi) noexcept {
  constexpr float c = 0.86602540378443864676f; // sqrt(3)/2
  const int m = n / 3;
  for (int p = 0; p < m; ++p) {
    const float w1r = tr[p], w1i = ti[p], w2r = tr[m + p], w2i = ti[m + p];
    const float* __restrict x0r = xr + s * p;
    const float* __restrict x0i = xi + s * p;
    const float* __restrict x1r = x0r + s * m;
    const float* __restrict x1i = x0i + s * m;
    const float* __restrict x2r = x1r + s * m;
    const float* __restrict x2i = x1i + s * m;
    float* __restrict y0r = yr + 3 * s * p;
    float* __restrict y0i = yi + 3 * s * p;
    float* __restrict y1pr = y0r + s;
    float* __restrict y1pi = y0i + s;
    float* __restrict y2pr = y0r + 2 * s;
    float* __restrict y2pi = y0i + 2 * s;
    for (int q = 0; q < s; ++q) {
      // With w = e^{-2 pi i / 3} = -1/2 - i·c: y0 = x0 + x1 + x2, y1 = x0 - (x1+x2)/2 -
      // i·c·(x1-x2), and y2 is the same with +i. y1 and y2 are then multiplied by their twiddles.
      const float sr = x1r[q] + x2r[q], si = x1i[q] + x2i[q];
      const float ur = (x1r[q] - x2r[q]) * c, ui = (x1i[q] - x2i[q]) * c;
      const float mr = x0r[q] - 0.5f * sr, mi = x0i[q] - 0.5f * si;
      const float y1r = mr + ui, y1i = mi - ur, y2r = mr - ui, y2i = mi + ur;
      y0r[q] = x0r[q] + sr;
      y0i[q] = x0i[q] + si;
      y1pr[q] = y1r * w1r - y1i * w1i;
      y1pi[q] = y1r * w1i + y1i * w1r;
      y2pr[q] = y2r * w2r - y2i * w2i;
      y2pi[q] = y2r * w2i + y2i * w2r;
    }
  }
}

SIMD_INLINE void radix2(int n, int s, const float* __restrict tr, const float* __restrict ti,
                        const float* __restrict xr, const float* __restrict xi, float* __restrict yr,
                        float* __restrict yi) noexcept {
  const int m = n / 2;
  for (int p = 0; p < m; ++p) {
    const float wr = tr[p], wi = ti[p];
    const float* __restrict x0r = xr + s * p;
    const float* __restrict x0i = xi + s * p;
    const float* __restrict x1r = x0r + s * m;
    const float* __restrict x1i = x0i + s * m;
    float* __restrict y0r = yr + 2 * s * p;
    float* __restrict y0i = yi + 2 * s * p;
    float* __restrict y1pr = y0r + s;
    float* __restrict y1pi = y0i + s;
    for (int q = 0; q < s; ++q) {
      // y0 = x0 + x1; y1 = (x0 - x1)·w^p.
      const float dr = x0r[q] - x1r[q], di = x0i[q] - x1i[q];
      y0r[q] = x0r[q] + x1r[q];
      y0i[q] = x0i[q] + x1i[q];
      y1pr[q] = dr * wr - di * wi;
      y1pi[q] = dr * wi + di * wr;
    }
  }
}

// X[k] = E[k] + W^k O[k] for 0 < k < m, E and O from Z[k] and conj Z[m-k].
SIMD_INLINE void splitForward(int m, const float* __restrict zr, const float* __restrict zi,
                              const float* __restrict wr, const float* __restrict wi, float* __restrict re,
                              float* __restrict im) noexcept {
  // Starts at 1 because m - k would be m at k = 0; forwardReal fills bins 0 and m. O = (Z[k] -
  // conj Z[m-k]) / (2i), hence orr = d_im/2 and oi = -d_re/2.
  for (int k = 1; k < m; ++k) {
    const float ar = zr[k], ai = zi[k];
    const float br = zr[m - k], bi = -zi[m - k];
    const float er = 0.5f * (ar + br), ei = 0.5f * (ai + bi);
    const float orr = 0.5f * (ai - bi), oi = -0.5f * (ar - br);
    re[k] = er + wr[k] * orr - wi[k] * oi;
    im[k] = ei + wr[k] * oi + wi[k] * orr;
  }
}

// Z[k] = E[k] + i O[k] for 0 < k < m, scaled, stored swapped (re <-> im).
SIMD_INLINE void splitInverse(int m, const float* __restrict re, const float* __restrict im,
                              const float* __restrict wr, const float* __restrict wi, float scale,
                              float* __restrict zr, float* __restrict zi) noexcept {
  for (int k = 1; k < m; ++k) {
    const float ar = re[k], ai = im[k];
    const float br = re[m - k], bi = -im[m - k];
    // E and O are left doubled; the length-m transform adds a factor m, and 2·m = N is cancelled
    // by scale = 1/N.
    const float er = ar + br, ei = ai + bi;
    const float dr = ar - br, di = ai - bi;
    // O = d * conj(W^k)
    const float orr = dr * wr[k] + di * wi[k];
    const float oi = di * wr[k] - dr * wi[k];
    // Real part of E + iO is er - oi and goes to zi; the imaginary part ei + orr goes to zr.
    zi[k] = (er - oi) * scale;
    zr[k] = (ei + orr) * scale;
  }
}

// Runs every stage on (re, im), using (workRe, workIm) as the other buffer;
// the result always ends in (re, im).
SIMD_INLINE void forwardComplex(const detail::Plan& plan, float* re, float* im, float* workRe,
                                float* workIm) noexcept {
  // Stages alternate between the two buffer pairs: each reads x, writes y, then the roles swap.
  float *xr = re, *xi = im, *yr = workRe, *yi = workIm;
  for (const auto& st : plan.stages) {
    const float* tr = plan.twRe.data() + st.twiddleOffset;
    const float* ti = plan.twIm.data() + st.twiddleOffset;
    // init() produces only radices 4, 3 and 2, so default serves radix 2.
    switch (st.radix) {
    case 4:
      radix4(st.n, st.stride, tr, ti, xr, xi, yr, yi);
      break;
    case 3:
      radix3(st.n, st.stride, tr, ti, xr, xi, yr, yi);
      break;
    default:
      radix2(st.n, st.stride, tr, ti, xr, xi, yr, yi);
      break;
    }
    std::swap(xr, yr);
    std::swap(xi, yi);
  }
  // After an odd number of stages the result sits in the work buffers and is copied back. Size 512
  // (half 256, four radix-4 stages) ends in (re, im); size 1024 (half 512: 4, 4, 4, 4, 2) needs
  // the copy.
  if (xr != re) {
    for (size_t i = 0; i < plan.half; ++i) {
      re[i] = xr[i];
      im[i] = xi[i];
    }
  }
}

SIMD_INLINE void forwardReal(detail::Plan& plan, const float* data, float* re, float* im) noexcept {
  const size_t m = plan.half;
  float* zr = plan.bufRe.data();
  float* zi = plan.bufIm.data();
  // z[i] = x[2i] + i·x[2i+1]: even samples form the real part, odd samples the imaginary part.
  for (size_t i = 0; i < m; ++i) {
    zr[i] = data[2 * i];
    zi[i] = data[2 * i + 1];
  }
  forwardComplex(plan, zr, zi, plan.workRe.data(), plan.workIm.data());
  // X[k] = E[k] + W^k O[k]; E, O from Z[k] and conj Z[m-k].
  re[0] = zr[0] + zi[0];
  im[0] = 0.f;
  re[m] = zr[0] - zi[0];
  im[m] = 0.f;
  splitForward(int(m), zr, zi, plan.splitRe.data(), plan.splitIm.data(), re, im);
}

SIMD_INLINE void inverseReal(detail::Plan& plan, float* data, const float* re, const float* im) noexcept {
  const size_t m = plan.half;
  // Z[k] = E[k] + i O[k]; stored swapped (re <-> im) so that the forward
  // stages compute the inverse transform.
  float* zr = plan.bufRe.data();
  float* zi = plan.bufIm.data();
  const float scale = 1.f / static_cast<float>(plan.size);
  {
    // k = 0 pairs with k = m.
    const float er = re[0] + re[m], orr = re[0] - re[m];
    zi[0] = er * scale; // real part of Z, swapped
    zr[0] = orr * scale;
  }
  splitInverse(int(m), re, im, plan.splitRe.data(), plan.splitIm.data(), scale, zr, zi);
  forwardComplex(plan, zr, zi, plan.workRe.data(), plan.workIm.data());
  // Swapping back: the real part, which is in zi, holds the even samples; the imaginary part, in
  // zr, holds the odd ones.
  for (size_t i = 0; i < m; ++i) {
    data[2 * i] = zi[i];
    data[2 * i + 1] = zr[i];
  }
}

// The entry points of each path.
void forwardBaseline(detail::Plan& plan, const float* data, float* re, float* im) noexcept {
  forwardReal(plan, data, re, im);
}
void inverseBaseline(detail::Plan& plan, float* data, const float* re, const float* im) noexcept {
  inverseReal(plan, data, re, im);
}
#if SIMD_AVX2_PATH
// The same inlined body as the baseline, built under the AVX2/FMA target macro.
SIMD_TARGET_AVX2_FMA void forwardAvx2(detail::Plan& plan, const float* data, float* re, float* im) noexcept {
  forwardReal(plan, data, re, im);
}
SIMD_TARGET_AVX2_FMA void inverseAvx2(detail::Plan& plan, float* data, const float* re,
                                      const float* im) noexcept {
  inverseReal(plan, data, re, im);
}
#endif

} // namespace

AudioFFT::AudioFFT() = default;
AudioFFT::~AudioFFT() = default;

bool AudioFFT::isSupportedSize(size_t size) noexcept {
  // The upper bound keeps half and the stage lengths, which init() casts to int, within range.
  if (size < 4 || size > (size_t(1) << 28))
    return false;
  // Divides by 3 at most once: 48 becomes 16 (accepted), 18 becomes 6 (rejected), 20 stays 20
  // (rejected).
  if (size % 3 == 0)
    size /= 3;
  return size >= 2 && (size & (size - 1)) == 0;
}

bool AudioFFT::setPath(simd::Path path) noexcept {
  if (!simd::supports(path))
    return false;
  path_ = path;
  return true;
}

void AudioFFT::init(size_t size) {
  detail::Plan& p = plan_;
  // A repeated size keeps the tables; a size of 0 never matches because p.size != 0 is required.
  if (size == p.size && p.size != 0)
    return;
  // Clearing first means a rejected size leaves size() == 0, and fft() and ifft() then return at
  // once.
  p.stages.clear();
  p.size = 0;
  p.half = 0;
  if (!isSupportedSize(size))
    return;
  p.size = size;
  p.half = size / 2;

  // Radices: fours first, so that every later stage runs its inner loop
  // over a stride that is a multiple of four; then a three and a two.
  size_t rest = p.half;
  std::vector<int> radices;
  const bool three = (rest % 3 == 0);
  if (three)
    rest /= 3;
  // Example, size 3072: half 1536, the 3 leaves 512, four 4s leave 2, giving radices 4, 4, 4, 4,
  // 3, 2 (256 · 6 = 1536).
  while (rest % 4 == 0) {
    radices.push_back(4);
    rest /= 4;
  }
  if (three)
    radices.push_back(3);
  if (rest == 2)
    radices.push_back(2);

  p.twRe.clear();
  p.twIm.clear();
  // Each stage gets (r-1)·m twiddles e^{-2 pi i j q / n} at (j-1)·m + q, from twiddleOffset on. n
  // shrinks by r and s grows by r per stage: for half 1536 the first stage has n = 1536, s = 1, m
  // = 384 and 1152 twiddles, the second n = 384, s = 4.
  int n = static_cast<int>(p.half), s = 1;
  for (int r : radices) {
    detail::Plan::Stage st{r, n, s, p.twRe.size()};
    const int m = n / r;
    for (int j = 1; j < r; ++j) {
      for (int q = 0; q < m; ++q) {
        const double a = -2.0 * kPi * double(j) * double(q) / double(n);
        p.twRe.push_back(static_cast<float>(std::cos(a)));
        p.twIm.push_back(static_cast<float>(std::sin(a)));
      }
    }
    p.stages.push_back(st);
    n /= r;
    s *= r;
  }

  // W^k for k = 0..half (half + 1 values); the split loops read k = 1..half-1.
  p.splitRe.resize(p.half + 1);
  p.splitIm.resize(p.half + 1);
  for (size_t k = 0; k <= p.half; ++k) {
    const double a = -2.0 * kPi * double(k) / double(p.size);
    p.splitRe[k] = static_cast<float>(std::cos(a));
    p.splitIm[k] = static_cast<float>(std::sin(a));
  }
  // Each scratch buffer holds half floats, the complex length that every stage reads and writes.
  p.bufRe.assign(p.half, 0.f);
  p.bufIm.assign(p.half, 0.f);
  p.workRe.assign(p.half, 0.f);
  p.workIm.assign(p.half, 0.f);
}

void AudioFFT::fft(const float* data, float* re, float* im) noexcept {
  // When unprepared, re and im are left untouched.
  if (plan_.size == 0)
    return;
#if SIMD_AVX2_PATH
  // The AVX2 branch exists only when SIMD_AVX2_PATH is set; otherwise every call takes the
  // baseline.
  if (path_ == simd::Path::Avx2Fma)
    return forwardAvx2(plan_, data, re, im);
#endif
  forwardBaseline(plan_, data, re, im);
}

void AudioFFT::ifft(float* data, const float* re, const float* im) noexcept {
  // When unprepared, data is left untouched.
  if (plan_.size == 0)
    return;
#if SIMD_AVX2_PATH
  if (path_ == simd::Path::Avx2Fma)
    return inverseAvx2(plan_, data, re, im);
#endif
  inverseBaseline(plan_, data, re, im);
}

} // namespace audiofft
