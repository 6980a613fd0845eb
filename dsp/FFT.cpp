#include "dsp/FFT.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Twiddles exp(-2 pi i k / m) for k = 0 .. m / 2 - 1 of every span m = 4 ..
// kTableSize, one run per span starting at index m / 2 - 2 (complex
// values, interleaved re, im). Built by static initialisation: exact sin and
// cos values, no recurrence error.
class CTwiddleTable {
public:
  CTwiddleTable()
  {
    for (int m = 4; m <= CFFT::kTableSize; m *= 2) {
      double* run = Run(m);
      for (int k = 0; k < m / 2; ++k) {
        const double angle = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(m);
        run[2 * k] = std::cos(angle);
        run[2 * k + 1] = std::sin(angle);
      }
    }
    BuildReversed();
  }
  double* Run(int m) { return m_Values + 2 * (m / 2 - 2); }

  // i with its 16 low bits in reverse order.
  uint16_t Reversed(int i) const { return m_Reversed[i]; }

  void BuildReversed()
  {
    for (int i = 0; i < CFFT::kTableSize; ++i) {
      unsigned r = 0;
      for (int b = 0; b < 16; ++b)
        if (i & (1 << b))
          r |= 1u << (15 - b);
      m_Reversed[i] = static_cast<uint16_t>(r);
    }
  }

private:
  double m_Values[2 * CFFT::kTableSize];
  uint16_t m_Reversed[CFFT::kTableSize];
};
static_assert(CFFT::kTableSize == 65536, "the bit-reversal table holds 16-bit indices");

CTwiddleTable g_Twiddles;

void BitReverse(double* data, int n)
{
  if (n <= CFFT::kTableSize) {
    const int shift = 16 - std::countr_zero(static_cast<unsigned>(n));
    for (int i = 1; i < n - 1; ++i) {
      const int j = g_Twiddles.Reversed(i) >> shift;
      if (i < j) {
        std::swap(data[2 * i], data[2 * j]);
        std::swap(data[2 * i + 1], data[2 * j + 1]);
      }
    }
    return;
  }
  int j = 0;
  for (int i = 0; i < n - 1; ++i) {
    if (i < j) {
      std::swap(data[2 * i], data[2 * j]);
      std::swap(data[2 * i + 1], data[2 * j + 1]);
    }
    int bit = n >> 1;
    while (j & bit) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
}

// One butterfly stage of span m with its twiddles (interleaved, the forward
// ones; conj flips their imaginary parts for the inverse).
template <bool kConj>
void Stage(double* data, int n, int m, const double* twiddles)
{
  const int half = m / 2;
  for (int g = 0; g < n; g += m) {
    double* a = data + 2 * g;
    double* b = a + 2 * half;
    for (int k = 0; k < half; ++k) {
      const double wr = twiddles[2 * k];
      const double wi = kConj ? -twiddles[2 * k + 1] : twiddles[2 * k + 1];
      const double br = b[2 * k];
      const double bi = b[2 * k + 1];
      const double tr = wr * br - wi * bi;
      const double ti = wr * bi + wi * br;
      const double ar = a[2 * k];
      const double ai = a[2 * k + 1];
      b[2 * k] = ar - tr;
      b[2 * k + 1] = ai - ti;
      a[2 * k] = ar + tr;
      a[2 * k + 1] = ai + ti;
    }
  }
}

#if defined(__x86_64__)
// The same stage two complex values at a time with AVX2 and FMA (spans of 4
// and more: half is even).
template <bool kConj>
__attribute__((target("avx2,fma"))) void StageAvx2(double* data, int n, int m, const double* twiddles)
{
  const int half = m / 2;
  const __m256d flip = _mm256_set1_pd(kConj ? -1.0 : 1.0);
  for (int g = 0; g < n; g += m) {
    double* a = data + 2 * g;
    double* b = a + 2 * half;
    for (int k = 0; k < half; k += 2) {
      const __m256d w = _mm256_loadu_pd(twiddles + 2 * k);
      const __m256d wr = _mm256_movedup_pd(w);
      const __m256d wi = _mm256_mul_pd(_mm256_permute_pd(w, 0xF), flip);
      const __m256d bv = _mm256_loadu_pd(b + 2 * k);
      const __m256d swapped = _mm256_permute_pd(bv, 0x5);
      // (wr br - wi bi, wr bi + wi br)
      const __m256d t = _mm256_fmaddsub_pd(wr, bv, _mm256_mul_pd(wi, swapped));
      const __m256d av = _mm256_loadu_pd(a + 2 * k);
      _mm256_storeu_pd(b + 2 * k, _mm256_sub_pd(av, t));
      _mm256_storeu_pd(a + 2 * k, _mm256_add_pd(av, t));
    }
  }
}

__attribute__((target("avx2,fma"))) inline __m256d MulAvx2(__m256d w, __m256d x, __m256d flip)
{
  const __m256d wr = _mm256_movedup_pd(w);
  const __m256d wi = _mm256_mul_pd(_mm256_permute_pd(w, 0xF), flip);
  return _mm256_fmaddsub_pd(wr, x, _mm256_mul_pd(wi, _mm256_permute_pd(x, 0x5)));
}

// Spans m and 2m in one pass (m >= 4): the four quarters of each group of 2m
// values go through both butterflies while they are in registers. The
// second stage's twiddle for the upper half is the lower one's times -i
// (forward) or +i (inverse), a swap and a sign.
template <bool kConj>
__attribute__((target("avx2,fma"))) void StagePairAvx2(double* data, int n, int m, const double* first,
                                                       const double* second)
{
  const int h = m / 2;
  const __m256d flip = _mm256_set1_pd(kConj ? -1.0 : 1.0);
  // x (-i): (r, i) -> (i, -r); x (+i): (r, i) -> (-i, r).
  const __m256d quarter = kConj ? _mm256_setr_pd(-1.0, 1.0, -1.0, 1.0) : _mm256_setr_pd(1.0, -1.0, 1.0, -1.0);
  for (int g = 0; g < n; g += 2 * m) {
    double* q0 = data + 2 * g;
    double* q1 = q0 + 2 * h;
    double* q2 = q0 + 2 * m;
    double* q3 = q2 + 2 * h;
    for (int k = 0; k < h; k += 2) {
      const __m256d w1 = _mm256_loadu_pd(first + 2 * k);
      const __m256d w2 = _mm256_loadu_pd(second + 2 * k);
      const __m256d x0 = _mm256_loadu_pd(q0 + 2 * k);
      const __m256d x1 = _mm256_loadu_pd(q1 + 2 * k);
      const __m256d x2 = _mm256_loadu_pd(q2 + 2 * k);
      const __m256d x3 = _mm256_loadu_pd(q3 + 2 * k);
      const __m256d t1 = MulAvx2(w1, x1, flip);
      const __m256d t3 = MulAvx2(w1, x3, flip);
      const __m256d y0 = _mm256_add_pd(x0, t1);
      const __m256d y1 = _mm256_sub_pd(x0, t1);
      const __m256d y2 = _mm256_add_pd(x2, t3);
      const __m256d y3 = _mm256_sub_pd(x2, t3);
      const __m256d t2 = MulAvx2(w2, y2, flip);
      const __m256d u = MulAvx2(w2, y3, flip);
      const __m256d t4 = _mm256_mul_pd(_mm256_permute_pd(u, 0x5), quarter);
      _mm256_storeu_pd(q0 + 2 * k, _mm256_add_pd(y0, t2));
      _mm256_storeu_pd(q2 + 2 * k, _mm256_sub_pd(y0, t2));
      _mm256_storeu_pd(q1 + 2 * k, _mm256_add_pd(y1, t4));
      _mm256_storeu_pd(q3 + 2 * k, _mm256_sub_pd(y1, t4));
    }
  }
}
#endif

using StageFunction = void (*)(double*, int, int, const double*);
using StagePairFunction = void (*)(double*, int, int, const double*, const double*);
struct CStageTable {
  StageFunction forward;
  StageFunction inverse;
  StagePairFunction forwardPair;  // null: no paired stages
  StagePairFunction inversePair;
};

// Chosen once while the program loads: no check per call.
CStageTable ChooseStages()
{
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
    return {&StageAvx2<false>, &StageAvx2<true>, &StagePairAvx2<false>, &StagePairAvx2<true>};
#endif
  return {&Stage<false>, &Stage<true>, nullptr, nullptr};
}

const CStageTable g_Stages = ChooseStages();

// Spans 2 and 4 together: twiddles 1 and -i (forward) or +i (inverse), no
// multiplication.
void FirstTwoStages(double* data, int n, int sign)
{
  const double s = sign > 0 ? 1.0 : -1.0;
  for (int g = 0; g < n; g += 4) {
    double* x = data + 2 * g;
    const double r0 = x[0] + x[2], i0 = x[1] + x[3];
    const double r1 = x[0] - x[2], i1 = x[1] - x[3];
    const double r2 = x[4] + x[6], i2 = x[5] + x[7];
    const double r3 = x[4] - x[6], i3 = x[5] - x[7];
    // The second value of the second pair turns by -i (forward): (r, i) -> (i, -r).
    const double tr = -s * i3;
    const double ti = s * r3;
    x[0] = r0 + r2;
    x[1] = i0 + i2;
    x[4] = r0 - r2;
    x[5] = i0 - i2;
    x[2] = r1 + tr;
    x[3] = i1 + ti;
    x[6] = r1 - tr;
    x[7] = i1 - ti;
  }
}

// A span above the table: its twiddles computed directly, one group of
// butterflies per k across all groups (few groups at these sizes).
void LargeStage(double* data, int n, int m, int sign)
{
  const int half = m / 2;
  for (int k = 0; k < half; ++k) {
    const double angle = static_cast<double>(sign) * 2.0 * std::numbers::pi * static_cast<double>(k) /
                         static_cast<double>(m);
    const double wr = std::cos(angle);
    const double wi = std::sin(angle);
    for (int g = k; g < n; g += m) {
      double* a = data + 2 * g;
      double* b = data + 2 * (g + half);
      const double tr = wr * b[0] - wi * b[1];
      const double ti = wr * b[1] + wi * b[0];
      b[0] = a[0] - tr;
      b[1] = a[1] - ti;
      a[0] += tr;
      a[1] += ti;
    }
  }
}

}  // namespace

bool CFFT::FftDouble(double* data, int n, int sign)
{
  if (data == nullptr || n < 2 || n > (1 << 30) || (n & (n - 1)) != 0)
    return false;
  BitReverse(data, n);
  int m = 2;
  if (n >= 4) {
    FirstTwoStages(data, n, sign);
    m = 8;
  } else {
    // n = 2: one butterfly.
    const double br = data[2];
    const double bi = data[3];
    data[2] = data[0] - br;
    data[3] = data[1] - bi;
    data[0] += br;
    data[1] += bi;
    return true;
  }
  const StageFunction stage = sign > 0 ? g_Stages.inverse : g_Stages.forward;
  const StagePairFunction pair = sign > 0 ? g_Stages.inversePair : g_Stages.forwardPair;
  if (pair) {
    for (; 2 * m <= n && 2 * m <= kTableSize; m *= 4)
      pair(data, n, m, g_Twiddles.Run(m), g_Twiddles.Run(2 * m));
  }
  for (; m <= n; m *= 2) {
    if (m <= kTableSize)
      stage(data, n, m, g_Twiddles.Run(m));
    else
      LargeStage(data, n, m, sign > 0 ? 1 : -1);
  }
  return true;
}
