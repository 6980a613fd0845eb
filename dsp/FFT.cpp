#include "dsp/FFT.h"

#include <cmath>
#include <numbers>
#include <utility>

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
  // Span 2: twiddle 1.
  for (int g = 0; g < n; g += 2) {
    double* a = data + 2 * g;
    const double br = a[2];
    const double bi = a[3];
    a[2] = a[0] - br;
    a[3] = a[1] - bi;
    a[0] += br;
    a[1] += bi;
  }
  for (int m = 4; m <= n; m *= 2) {
    if (m <= kTableSize) {
      if (sign > 0)
        Stage<true>(data, n, m, g_Twiddles.Run(m));
      else
        Stage<false>(data, n, m, g_Twiddles.Run(m));
    } else {
      LargeStage(data, n, m, sign > 0 ? 1 : -1);
    }
  }
  return true;
}
