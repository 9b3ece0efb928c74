#include "AudioFFT.h"

#include <cmath>

// Complex transform of N/2 points in split (re, im) arrays by Stockham
// autosort stages of radix 4, 3 and 2, then the usual split of a real
// transform into a half-length complex one. Loops are kept simple so that the
// compiler vectorises them.

namespace audiofft {

namespace {

constexpr double kPi = 3.14159265358979323846;

// One stage: inputs x[q + s*(p + j*m)], outputs y[q + s*(r*p + j)] times
// w^(j*p), w = e^{-2 pi i / n}. `tr`, `ti` hold w^(j*p) at [(j-1)*m + p].
template <int R>
void stage(int n, int s, const float* tr, const float* ti, const float* __restrict xr,
           const float* __restrict xi, float* __restrict yr, float* __restrict yi) noexcept {
  const int m = n / R;
  auto butterfly = [&](int p, int q, float w1r, float w1i, float w2r, float w2i, float w3r,
                       float w3i) {
    if constexpr (R == 4) {
      const float a0r = xr[q + s * p], a0i = xi[q + s * p];
      const float a1r = xr[q + s * (p + m)], a1i = xi[q + s * (p + m)];
      const float a2r = xr[q + s * (p + 2 * m)], a2i = xi[q + s * (p + 2 * m)];
      const float a3r = xr[q + s * (p + 3 * m)], a3i = xi[q + s * (p + 3 * m)];
      const float t0r = a0r + a2r, t0i = a0i + a2i;
      const float t1r = a0r - a2r, t1i = a0i - a2i;
      const float t2r = a1r + a3r, t2i = a1i + a3i;
      const float t3r = a1r - a3r, t3i = a1i - a3i;
      const float y0r = t0r + t2r, y0i = t0i + t2i;
      const float y2r = t0r - t2r, y2i = t0i - t2i;
      const float y1r = t1r + t3i, y1i = t1i - t3r;
      const float y3r = t1r - t3i, y3i = t1i + t3r;
      const int o = q + s * (4 * p);
      yr[o] = y0r;
      yi[o] = y0i;
      yr[o + s] = y1r * w1r - y1i * w1i;
      yi[o + s] = y1r * w1i + y1i * w1r;
      yr[o + 2 * s] = y2r * w2r - y2i * w2i;
      yi[o + 2 * s] = y2r * w2i + y2i * w2r;
      yr[o + 3 * s] = y3r * w3r - y3i * w3i;
      yi[o + 3 * s] = y3r * w3i + y3i * w3r;
    } else if constexpr (R == 3) {
      constexpr float c = 0.86602540378443864676f;  // sqrt(3)/2
      const float a0r = xr[q + s * p], a0i = xi[q + s * p];
      const float a1r = xr[q + s * (p + m)], a1i = xi[q + s * (p + m)];
      const float a2r = xr[q + s * (p + 2 * m)], a2i = xi[q + s * (p + 2 * m)];
      const float tr_ = a1r + a2r, ti_ = a1i + a2i;
      const float ur = (a1r - a2r) * c, ui = (a1i - a2i) * c;
      const float mr = a0r - 0.5f * tr_, mi = a0i - 0.5f * ti_;
      const float y1r = mr + ui, y1i = mi - ur;
      const float y2r = mr - ui, y2i = mi + ur;
      const int o = q + s * (3 * p);
      yr[o] = a0r + tr_;
      yi[o] = a0i + ti_;
      yr[o + s] = y1r * w1r - y1i * w1i;
      yi[o + s] = y1r * w1i + y1i * w1r;
      yr[o + 2 * s] = y2r * w2r - y2i * w2i;
      yi[o + 2 * s] = y2r * w2i + y2i * w2r;
      (void)w3r;
      (void)w3i;
    } else {
      const float a0r = xr[q + s * p], a0i = xi[q + s * p];
      const float a1r = xr[q + s * (p + m)], a1i = xi[q + s * (p + m)];
      const float dr = a0r - a1r, di = a0i - a1i;
      const int o = q + s * (2 * p);
      yr[o] = a0r + a1r;
      yi[o] = a0i + a1i;
      yr[o + s] = dr * w1r - di * w1i;
      yi[o + s] = dr * w1i + di * w1r;
      (void)w2r;
      (void)w2i;
      (void)w3r;
      (void)w3i;
    }
  };
  auto tw = [&](int j, int p, float& wr, float& wi) {
    if (j < R) {
      wr = tr[(j - 1) * m + p];
      wi = ti[(j - 1) * m + p];
    } else {
      wr = 1.f;
      wi = 0.f;
    }
  };
  if (s == 1) {
    for (int p = 0; p < m; ++p) {
      float w1r, w1i, w2r, w2i, w3r, w3i;
      tw(1, p, w1r, w1i);
      tw(2, p, w2r, w2i);
      tw(3, p, w3r, w3i);
      butterfly(p, 0, w1r, w1i, w2r, w2i, w3r, w3i);
    }
  } else {
    for (int p = 0; p < m; ++p) {
      float w1r, w1i, w2r, w2i, w3r, w3i;
      tw(1, p, w1r, w1i);
      tw(2, p, w2r, w2i);
      tw(3, p, w3r, w3i);
      for (int q = 0; q < s; ++q) butterfly(p, q, w1r, w1i, w2r, w2i, w3r, w3i);
    }
  }
}

}  // namespace

AudioFFT::AudioFFT() = default;
AudioFFT::~AudioFFT() = default;

bool AudioFFT::isSupportedSize(size_t size) noexcept {
  if (size < 4 || size > (size_t(1) << 28)) return false;
  if (size % 3 == 0) size /= 3;
  return size >= 2 && (size & (size - 1)) == 0;
}

void AudioFFT::init(size_t size) {
  if (size == size_ && size_ != 0) return;
  stages_.clear();
  size_ = 0;
  half_ = 0;
  if (!isSupportedSize(size)) return;
  size_ = size;
  half_ = size / 2;

  // Radices: a 3 first, then fours, then a two if needed.
  size_t rest = half_;
  std::vector<int> radices;
  if (rest % 3 == 0) {
    radices.push_back(3);
    rest /= 3;
  }
  while (rest % 4 == 0) {
    radices.push_back(4);
    rest /= 4;
  }
  if (rest == 2) radices.push_back(2);

  twRe_.clear();
  twIm_.clear();
  int n = static_cast<int>(half_), s = 1;
  for (int r : radices) {
    Stage st{r, n, s, twRe_.size()};
    const int m = n / r;
    for (int j = 1; j < r; ++j) {
      for (int p = 0; p < m; ++p) {
        const double a = -2.0 * kPi * double(j) * double(p) / double(n);
        twRe_.push_back(static_cast<float>(std::cos(a)));
        twIm_.push_back(static_cast<float>(std::sin(a)));
      }
    }
    stages_.push_back(st);
    n /= r;
    s *= r;
  }

  splitRe_.resize(half_ + 1);
  splitIm_.resize(half_ + 1);
  for (size_t k = 0; k <= half_; ++k) {
    const double a = -2.0 * kPi * double(k) / double(size_);
    splitRe_[k] = static_cast<float>(std::cos(a));
    splitIm_[k] = static_cast<float>(std::sin(a));
  }
  bufRe_.assign(half_, 0.f);
  bufIm_.assign(half_, 0.f);
  workRe_.assign(half_, 0.f);
  workIm_.assign(half_, 0.f);
}

// Runs every stage on (re, im), using (workRe, workIm) as the other buffer;
// the result always ends in (re, im).
void AudioFFT::forwardComplex(float* re, float* im, float* workRe, float* workIm) const noexcept {
  float *xr = re, *xi = im, *yr = workRe, *yi = workIm;
  for (const Stage& st : stages_) {
    const float* tr = twRe_.data() + st.twiddleOffset;
    const float* ti = twIm_.data() + st.twiddleOffset;
    switch (st.radix) {
      case 4: stage<4>(st.n, st.stride, tr, ti, xr, xi, yr, yi); break;
      case 3: stage<3>(st.n, st.stride, tr, ti, xr, xi, yr, yi); break;
      default: stage<2>(st.n, st.stride, tr, ti, xr, xi, yr, yi); break;
    }
    float* t = xr;
    xr = yr;
    yr = t;
    t = xi;
    xi = yi;
    yi = t;
  }
  if (xr != re) {
    for (size_t i = 0; i < half_; ++i) {
      re[i] = xr[i];
      im[i] = xi[i];
    }
  }
}

void AudioFFT::fft(const float* data, float* re, float* im) noexcept {
  if (size_ == 0) return;
  const size_t m = half_;
  float* zr = bufRe_.data();
  float* zi = bufIm_.data();
  for (size_t i = 0; i < m; ++i) {
    zr[i] = data[2 * i];
    zi[i] = data[2 * i + 1];
  }
  forwardComplex(zr, zi, workRe_.data(), workIm_.data());
  // X[k] = E[k] + W^k O[k]; E, O from Z[k] and conj Z[m-k].
  re[0] = zr[0] + zi[0];
  im[0] = 0.f;
  re[m] = zr[0] - zi[0];
  im[m] = 0.f;
  const float* wr = splitRe_.data();
  const float* wi = splitIm_.data();
  for (size_t k = 1; k < m; ++k) {
    const float ar = zr[k], ai = zi[k];
    const float br = zr[m - k], bi = -zi[m - k];
    const float er = 0.5f * (ar + br), ei = 0.5f * (ai + bi);
    const float orr = 0.5f * (ai - bi), oi = -0.5f * (ar - br);
    re[k] = er + wr[k] * orr - wi[k] * oi;
    im[k] = ei + wr[k] * oi + wi[k] * orr;
  }
}

void AudioFFT::ifft(float* data, const float* re, const float* im) noexcept {
  if (size_ == 0) return;
  const size_t m = half_;
  // Z[k] = E[k] + i O[k]; stored swapped (re <-> im) so that the forward
  // stages compute the inverse transform.
  float* zr = bufRe_.data();
  float* zi = bufIm_.data();
  const float* wr = splitRe_.data();
  const float* wi = splitIm_.data();
  const float scale = 1.f / static_cast<float>(size_);
  {
    // k = 0 pairs with k = m.
    const float er = re[0] + re[m], orr = re[0] - re[m];
    zi[0] = er * scale;  // real part of Z, swapped
    zr[0] = orr * scale;
  }
  for (size_t k = 1; k < m; ++k) {
    const float ar = re[k], ai = im[k];
    const float br = re[m - k], bi = -im[m - k];
    const float er = ar + br, ei = ai + bi;
    const float dr = ar - br, di = ai - bi;
    // O = d * conj(W^k)
    const float orr = dr * wr[k] + di * wi[k];
    const float oi = di * wr[k] - dr * wi[k];
    // Z = E + i O
    zi[k] = (er - oi) * scale;
    zr[k] = (ei + orr) * scale;
  }
  forwardComplex(zr, zi, workRe_.data(), workIm_.data());
  for (size_t i = 0; i < m; ++i) {
    data[2 * i] = zi[i];
    data[2 * i + 1] = zr[i];
  }
}

}  // namespace audiofft
