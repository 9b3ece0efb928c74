#pragma once
// Which build of the hot loops runs: the baseline everywhere (SSE2 on
// x86-64), or AVX2 with FMA where the processor has both. The loops are one
// source, compiled once per path; both paths round alike (no contraction
// into fused multiply-adds), so they give the same results, and the choice
// is only one of speed.

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define SIMD_AVX2_PATH 1
// Marks the AVX2 entry point of a loop; what it calls with SIMD_INLINE is
// compiled into it for AVX2 too.
#define SIMD_TARGET_AVX2_FMA __attribute__((target("avx2,fma")))
#else
#define SIMD_AVX2_PATH 0
#define SIMD_TARGET_AVX2_FMA
#endif

#if defined(__GNUC__)
#define SIMD_INLINE inline __attribute__((always_inline))
#define SIMD_LAMBDA_INLINE __attribute__((always_inline))
#else
#define SIMD_INLINE inline
#define SIMD_LAMBDA_INLINE
#endif

namespace simd {

enum class Path { Baseline, Avx2Fma };

inline bool supports(Path path) noexcept {
  if (path == Path::Baseline)
    return true;
#if SIMD_AVX2_PATH
  __builtin_cpu_init(); // may run before the runtime's own constructors
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

// The fastest path this processor runs.
inline Path bestPath() noexcept {
  static const Path best = supports(Path::Avx2Fma) ? Path::Avx2Fma : Path::Baseline;
  return best;
}

inline const char* name(Path path) noexcept { return path == Path::Avx2Fma ? "avx2+fma" : "baseline"; }

} // namespace simd
