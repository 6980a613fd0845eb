#include "dsp/VectorMath.h"

#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// atan on |r| <= tan(pi / 8) as r + r z P(z), z = r^2: P interpolates
// (atan(r) - r) / r^3 at the Chebyshev nodes of z in [0, 0.172] (a little
// past tan(pi / 8)^2, so the choice of reduction may round either way);
// its error is below the rounding of the result.
constexpr double kAtan[] = {
    -0.3333333333333333,   0.19999999999995416,  -0.14285714284644896, 0.11111111013517383,
    -0.0909090450755384,   0.07692181553432291,  -0.06664488411798739, 0.05857949051651406,
    -0.050844051701967326, 0.03920151873355892,  -0.019140021905694568,
};
constexpr int kAtanTerms = sizeof(kAtan) / sizeof(kAtan[0]);

// sin and cos on |r| <= pi / 4 (and a little past it) by their Taylor
// series to r^15 and r^16: the next terms are below the result's rounding.
// sin(r) = r + r z S(z), cos(r) = (1 - z / 2) + z^2 C(z).
constexpr double kSin[] = {
    -1.0 / 6.0,          1.0 / 120.0,           -1.0 / 5040.0,           1.0 / 362880.0,
    -1.0 / 39916800.0,   1.0 / 6227020800.0,    -1.0 / 1307674368000.0,
};
constexpr double kCos[] = {
    1.0 / 24.0,          -1.0 / 720.0,          1.0 / 40320.0,           -1.0 / 3628800.0,
    1.0 / 479001600.0,   -1.0 / 87178291200.0,  1.0 / 20922789888000.0,
};
constexpr int kSinTerms = sizeof(kSin) / sizeof(kSin[0]);
constexpr int kCosTerms = sizeof(kCos) / sizeof(kCos[0]);

constexpr double kTanPiOver8 = 0.41421356237309515;
// pi, pi / 2 and pi / 4 as a double and the double nearest the rest.
constexpr double kPiHigh = 3.141592653589793;
constexpr double kPiLow = 1.2246467991473532e-16;
constexpr double kHalfPiHigh = 1.5707963267948966;
constexpr double kHalfPiLow = 6.123233995736766e-17;
constexpr double kQuarterPiHigh = 0.7853981633974483;
constexpr double kQuarterPiLow = 3.061616997868383e-17;
constexpr double kTwoOverPi = 0.6366197723675814;

// atan2's fast form wants |x| and |y| of ordinary size, so the reduced
// ratio neither overflows nor loses bits as a subnormal.
constexpr double kAtan2Large = 0x1p900;
constexpr double kAtan2Small = 0x1p-900;

// The portable reduction subtracts k x pi / 2 in three parts, the first two
// of 27 bits, so k x part is exact for k below 2^26 without an FMA.
constexpr double kPortableHalfPi1 = 1.570796325802803;
constexpr double kPortableHalfPi2 = 9.920935739593517e-10;
constexpr double kPortableHalfPi3 = 5.721188726109832e-18;
constexpr double kPortableSinCosLimit = 1.0e8;

template <int kTerms>
inline double Horner(const double (&c)[kTerms], double z)
{
  double p = c[kTerms - 1];
  for (int i = kTerms - 2; i >= 0; --i)
    p = p * z + c[i];
  return p;
}

double Atan2Portable(double y, double x)
{
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  const double den = ax > ay ? ax : ay;
  const double num = ax > ay ? ay : ax;
  if (!(ax <= kAtan2Large) || !(ay <= kAtan2Large) || (den < kAtan2Small && den > 0.0))
    return std::atan2(y, x);
  // atan(num / den) in [0, pi / 4]; past tan(pi / 8) it is pi / 4 plus
  // atan((num - den) / (num + den)).
  const bool reduce = num > kTanPiOver8 * den;
  const double top = reduce ? num - den : num;
  const double bottom = reduce ? num + den : (den == 0.0 ? 1.0 : den);
  const double r = top / bottom;
  const double z = r * r;
  double a = r + r * z * Horner(kAtan, z);
  if (reduce)
    a = kQuarterPiHigh + (a + kQuarterPiLow);
  if (ay > ax)
    a = kHalfPiHigh - (a - kHalfPiLow);
  if (std::signbit(x))
    a = kPiHigh - (a - kPiLow);
  return std::copysign(a, y);
}

void SinCosPortable(double angle, double* sine, double* cosine)
{
  if (!(std::fabs(angle) <= kPortableSinCosLimit)) {
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    *sine = s;
    *cosine = c;
    return;
  }
  if (angle == 0.0) {
    // The reduction would turn -0 into +0.
    *sine = angle;
    *cosine = 1.0;
    return;
  }
  const double k = std::nearbyint(angle * kTwoOverPi);
  const double r = ((angle - k * kPortableHalfPi1) - k * kPortableHalfPi2) - k * kPortableHalfPi3;
  const double z = r * r;
  const double s = r + r * z * Horner(kSin, z);
  const double c = (1.0 - 0.5 * z) + z * z * Horner(kCos, z);
  const int quadrant = static_cast<int>(static_cast<int64_t>(k) & 3);
  const double sa = (quadrant & 1) ? c : s;
  const double ca = (quadrant & 1) ? s : c;
  *sine = (quadrant & 2) ? -sa : sa;
  *cosine = ((quadrant + 1) & 2) ? -ca : ca;
}

void Atan2Portable(const double* y, const double* x, double* angle, int count)
{
  for (int i = 0; i < count; ++i)
    angle[i] = Atan2Portable(y[i], x[i]);
}

void SinCosPortable(const double* angle, double* sine, double* cosine, int count)
{
  for (int i = 0; i < count; ++i)
    SinCosPortable(angle[i], sine + i, cosine + i);
}

#if defined(__x86_64__)
// With an FMA the reduction's first product is exact for any k, so the full
// double pi / 2 serves and the fast form holds to 2^40.
constexpr double kFmaHalfPi1 = 1.5707963267948966;
constexpr double kFmaHalfPi2 = 6.123233995736766e-17;
constexpr double kFmaHalfPi3 = -1.4973849048591698e-33;
constexpr double kFmaSinCosLimit = 0x1p40;
// Adding 1.5 x 2^52 rounds to an integer and leaves it in the low bits.
constexpr double kRoundingBias = 0x1.8p52;

template <int kTerms>
__attribute__((target("avx2,fma"))) inline __m256d HornerAvx2(const double (&c)[kTerms], __m256d z)
{
  __m256d p = _mm256_set1_pd(c[kTerms - 1]);
  for (int i = kTerms - 2; i >= 0; --i)
    p = _mm256_fmadd_pd(p, z, _mm256_set1_pd(c[i]));
  return p;
}

__attribute__((target("avx2,fma"))) void Atan2Avx2(const double* y, const double* x, double* angle, int count)
{
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d large = _mm256_set1_pd(kAtan2Large);
  const __m256d small = _mm256_set1_pd(kAtan2Small);
  const __m256d zero = _mm256_setzero_pd();
  const __m256d one = _mm256_set1_pd(1.0);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d vy = _mm256_loadu_pd(y + i);
    const __m256d vx = _mm256_loadu_pd(x + i);
    const __m256d ax = _mm256_andnot_pd(sign, vx);
    const __m256d ay = _mm256_andnot_pd(sign, vy);
    const __m256d den = _mm256_max_pd(ax, ay);
    const __m256d num = _mm256_min_pd(ax, ay);
    // Ordered compares: a NaN fails "ordinary".
    const __m256d ordinary =
        _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(ax, large, _CMP_LE_OQ), _mm256_cmp_pd(ay, large, _CMP_LE_OQ)),
                      _mm256_or_pd(_mm256_cmp_pd(den, small, _CMP_GE_OQ), _mm256_cmp_pd(den, zero, _CMP_EQ_OQ)));
    if (_mm256_movemask_pd(ordinary) != 0xF) {
      Atan2Portable(y + i, x + i, angle + i, 4);
      continue;
    }
    const __m256d reduce = _mm256_cmp_pd(num, _mm256_mul_pd(den, _mm256_set1_pd(kTanPiOver8)), _CMP_GT_OQ);
    const __m256d top = _mm256_blendv_pd(num, _mm256_sub_pd(num, den), reduce);
    __m256d bottom = _mm256_blendv_pd(den, _mm256_add_pd(num, den), reduce);
    bottom = _mm256_blendv_pd(bottom, one, _mm256_cmp_pd(bottom, zero, _CMP_EQ_OQ));
    const __m256d r = _mm256_div_pd(top, bottom);
    const __m256d z = _mm256_mul_pd(r, r);
    __m256d a = _mm256_fmadd_pd(_mm256_mul_pd(r, z), HornerAvx2(kAtan, z), r);
    const __m256d quarter = _mm256_add_pd(_mm256_set1_pd(kQuarterPiHigh),
                                          _mm256_add_pd(a, _mm256_set1_pd(kQuarterPiLow)));
    a = _mm256_blendv_pd(a, quarter, reduce);
    const __m256d swapped = _mm256_sub_pd(_mm256_set1_pd(kHalfPiHigh), _mm256_sub_pd(a, _mm256_set1_pd(kHalfPiLow)));
    a = _mm256_blendv_pd(a, swapped, _mm256_cmp_pd(ay, ax, _CMP_GT_OQ));
    // blendv looks at the sign bit only: x's own sign (-0 included).
    const __m256d left = _mm256_sub_pd(_mm256_set1_pd(kPiHigh), _mm256_sub_pd(a, _mm256_set1_pd(kPiLow)));
    a = _mm256_blendv_pd(a, left, vx);
    _mm256_storeu_pd(angle + i, _mm256_or_pd(a, _mm256_and_pd(sign, vy)));
  }
  Atan2Portable(y + i, x + i, angle + i, count - i);
}

__attribute__((target("avx2,fma"))) void SinCosAvx2(const double* angle, double* sine, double* cosine, int count)
{
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d limit = _mm256_set1_pd(kFmaSinCosLimit);
  const __m256d bias = _mm256_set1_pd(kRoundingBias);
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256i two = _mm256_set1_epi64x(2);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d v = _mm256_loadu_pd(angle + i);
    if (_mm256_movemask_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, v), limit, _CMP_LE_OQ)) != 0xF) {
      SinCosPortable(angle + i, sine + i, cosine + i, 4);
      continue;
    }
    const __m256d biased = _mm256_fmadd_pd(v, _mm256_set1_pd(kTwoOverPi), bias);
    const __m256d k = _mm256_sub_pd(biased, bias);
    __m256d r = _mm256_fnmadd_pd(k, _mm256_set1_pd(kFmaHalfPi1), v);
    r = _mm256_fnmadd_pd(k, _mm256_set1_pd(kFmaHalfPi2), r);
    r = _mm256_fnmadd_pd(k, _mm256_set1_pd(kFmaHalfPi3), r);
    const __m256d z = _mm256_mul_pd(r, r);
    // r + r z S(z) is +0 for r = -0: sin(-0) keeps its sign.
    __m256d s = _mm256_fmadd_pd(_mm256_mul_pd(r, z), HornerAvx2(kSin, z), r);
    s = _mm256_blendv_pd(s, v, _mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_EQ_OQ));
    const __m256d c = _mm256_fmadd_pd(_mm256_mul_pd(z, z), HornerAvx2(kCos, z),
                                      _mm256_fnmadd_pd(_mm256_set1_pd(0.5), z, _mm256_set1_pd(1.0)));
    // The quadrant k mod 4 from the low bits: odd swaps sin and cos, bit 1
    // of k negates the sine, bit 1 of k + 1 the cosine.
    const __m256i bits = _mm256_castpd_si256(biased);
    const __m256d odd = _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(bits, one), one));
    const __m256d sineSign = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(bits, two), 62));
    const __m256d cosineSign =
        _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(_mm256_add_epi64(bits, one), two), 62));
    _mm256_storeu_pd(sine + i, _mm256_xor_pd(_mm256_blendv_pd(s, c, odd), sineSign));
    _mm256_storeu_pd(cosine + i, _mm256_xor_pd(_mm256_blendv_pd(c, s, odd), cosineSign));
  }
  SinCosPortable(angle + i, sine + i, cosine + i, count - i);
}
#endif

using Atan2Function = void (*)(const double*, const double*, double*, int);
using SinCosFunction = void (*)(const double*, double*, double*, int);
struct CMathTable {
  Atan2Function atan2;
  SinCosFunction sinCos;
};

// Chosen once while the program loads: no check per call.
CMathTable ChooseMath()
{
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
    return {&Atan2Avx2, &SinCosAvx2};
#endif
  return {static_cast<Atan2Function>(&Atan2Portable), static_cast<SinCosFunction>(&SinCosPortable)};
}

const CMathTable g_Math = ChooseMath();

}  // namespace

void CVectorMath::Atan2(const double* y, const double* x, double* angle, int count)
{
  g_Math.atan2(y, x, angle, count);
}

void CVectorMath::SinCos(const double* angle, double* sine, double* cosine, int count)
{
  g_Math.sinCos(angle, sine, cosine, count);
}
