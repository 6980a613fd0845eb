// The FFT against FFTW on random complex data of every power-of-two size
// from 2 to 2^19, both directions.

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/FFT.h"
#include "tests/dsp/DspFixtures.h"

// Neither library scales its result, so the spectra are compared directly. FFTW_FORWARD has the
// negative exponent and so corresponds to sign -1.
TEST(FftReference, MatchesFftwForEverySizeAndBothSigns)
{
  for (int bits = 1; bits <= 19; ++bits) {
    const int n = 1 << bits;
    for (int sign : {-1, 1}) {
      const std::vector<float> noise = dsptest::Noise(2 * n, static_cast<uint32_t>(bits * 7 + sign));
      std::vector<double> ours(noise.begin(), noise.end());
      fftw_complex* data = fftw_alloc_complex(n);
      ASSERT_NE(data, nullptr);
      // The plan is made before the data is copied in. FFTW_ESTIMATE leaves the arrays alone, but
      // the measuring planner flags overwrite them, so this order stays correct if the flag
      // changes.
      fftw_plan plan = fftw_plan_dft_1d(n, data, data, sign < 0 ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
      for (int k = 0; k < n; ++k) {
        data[k][0] = ours[2 * k];
        data[k][1] = ours[2 * k + 1];
      }
      fftw_execute(plan);
      ASSERT_TRUE(CFFT::FftDouble(ours.data(), n, sign));
      double num = 0.0;
      double den = 0.0;
      for (int k = 0; k < n; ++k) {
        const double dr = ours[2 * k] - data[k][0];
        const double di = ours[2 * k + 1] - data[k][1];
        num += dr * dr + di * di;
        den += data[k][0] * data[k][0] + data[k][1] * data[k][1];
      }
      fftw_destroy_plan(plan);
      fftw_free(data);
      // Rounding errors grow with the number of passes, so sizes above 2^16 get ten times the
      // tolerance.
      const double limit = n <= 65536 ? 1e-12 : 1e-11;
      EXPECT_LE(std::sqrt(num / den), limit) << "n " << n << " sign " << sign;
    }
  }
}
