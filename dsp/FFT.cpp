#include "dsp/FFT.h"

#include <cmath>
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
  }
  double* Run(int m) { return m_Values + 2 * (m / 2 - 2); }

private:
  double m_Values[2 * CFFT::kTableSize];
};

CTwiddleTable g_Twiddles;

void BitReverse(double* data, int n)
{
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

using StageFunction = void (*)(double*, int, int, const double*);
struct CStageTable {
  StageFunction forward;
  StageFunction inverse;
};

// Chosen once while the program loads: no check per call.
CStageTable ChooseStages()
{
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
    return {&StageAvx2<false>, &StageAvx2<true>};
  return {&Stage<false>, &Stage<true>};
}
#else
using StageFunction = void (*)(double*, int, int, const double*);
struct CStageTable {
  StageFunction forward;
  StageFunction inverse;
};
CStageTable ChooseStages()
{
  return {&Stage<false>, &Stage<true>};
}
#endif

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
  for (; m <= n; m *= 2) {
    if (m <= kTableSize)
      stage(data, n, m, g_Twiddles.Run(m));
    else
      LargeStage(data, n, m, sign > 0 ? 1 : -1);
  }
  return true;
}
