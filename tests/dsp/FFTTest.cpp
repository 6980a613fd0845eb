/*
 * Checks the in-place complex FFT and the window shape generator against values found by other
 * means. The transform works on interleaved real and imaginary doubles and applies no scaling. Its
 * output is held against spectra worked out by hand, a plain long double sum, and its own inverse,
 * with a relative RMS error as the measure for random data. The window checks compare generated
 * shapes with written-out values and fix the results for unknown types, single-value lengths and
 * empty or null requests.
 */
#include "dsp/FFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "dsp/WindowFunction.h"
#include "tests/dsp/DspFixtures.h"

namespace {

std::vector<double> RandomComplex(int n, uint32_t seed)
{
  const std::vector<float> noise = dsptest::Noise(2 * n, seed);
  return std::vector<double>(noise.begin(), noise.end());
}

// The transform as its sum reads, in long double.
std::vector<double> NaiveDft(const std::vector<double>& x, int sign)
{
  // Real and imaginary parts alternate in x, so n complex values take 2n doubles.
  const int n = static_cast<int>(x.size() / 2);
  std::vector<double> out(x.size());
  for (int k = 0; k < n; ++k) {
    std::complex<long double> sum = 0;
    for (int j = 0; j < n; ++j) {
      // Taking j * k modulo n keeps the angle within one turn, where cos and sin lose the least
      // precision. For n = 8, j = 3, k = 5 the product 15 becomes 7, which is the same point on
      // the circle.
      const long double a = sign * 2.0L * std::numbers::pi_v<long double> * ((static_cast<long long>(j) * k) % n) / n;
      sum += std::complex<long double>(x[2 * j], x[2 * j + 1]) * std::complex<long double>(std::cos(a), std::sin(a));
    }
    out[2 * k] = static_cast<double>(sum.real());
    out[2 * k + 1] = static_cast<double>(sum.imag());
  }
  return out;
}

// Root of the squared error over the squared size of b. The reference goes in b, which must not be
// all zero, because its energy is the divisor.
double RelativeRms(const std::vector<double>& a, const std::vector<double>& b)
{
  double num = 0.0;
  double den = 0.0;
  for (size_t i = 0; i < a.size(); ++i) {
    num += (a[i] - b[i]) * (a[i] - b[i]);
    den += b[i] * b[i];
  }
  return std::sqrt(num / den);
}

}  // namespace

TEST(FFT, ImpulseAndConstantGiveFlatAndSingleBinSpectra)
{
  std::vector<double> impulse(16, 0.0);
  impulse[0] = 1.0;
  ASSERT_TRUE(CFFT::FftDouble(impulse.data(), 8, -1));
  for (int k = 0; k < 8; ++k) {
    EXPECT_DOUBLE_EQ(impulse[2 * k], 1.0);
    EXPECT_DOUBLE_EQ(impulse[2 * k + 1], 0.0);
  }
  std::vector<double> constant(16, 0.0);
  for (int k = 0; k < 8; ++k)
    constant[2 * k] = 1.0;
  ASSERT_TRUE(CFFT::FftDouble(constant.data(), 8, -1));
  // Nothing divides by the size, so eight ones add up to 8 in bin 0.
  EXPECT_DOUBLE_EQ(constant[0], 8.0);
  // Starting at 1 also covers the imaginary part of bin 0.
  for (int k = 1; k < 16; ++k)
    EXPECT_NEAR(constant[k], 0.0, 1e-15) << k;
}

TEST(FFT, SignChoosesTheDirectionOfTheRotation)
{
  for (int sign : {-1, 1}) {
    std::vector<double> x(32);
    for (int j = 0; j < 16; ++j) {
      x[2 * j] = std::cos(2.0 * std::numbers::pi * 3 * j / 16);
      x[2 * j + 1] = std::sin(2.0 * std::numbers::pi * 3 * j / 16);
    }
    ASSERT_TRUE(CFFT::FftDouble(x.data(), 16, sign));
    // The input turns 3 times in 16 values. Sign -1 cancels that turn at bin 3; sign +1 needs 3 +
    // k to be a multiple of 16, which is bin 13.
    const int peak = sign < 0 ? 3 : 13;
    for (int k = 0; k < 16; ++k) {
      EXPECT_NEAR(x[2 * k], k == peak ? 16.0 : 0.0, 1e-12) << "sign " << sign << " bin " << k;
      EXPECT_NEAR(x[2 * k + 1], 0.0, 1e-12) << "sign " << sign << " bin " << k;
    }
  }
}

TEST(FFT, MatchesTheDefiningSum)
{
  for (int n : {2, 4, 8, 16, 32, 256, 1024}) {
    for (int sign : {-1, 1}) {
      // Adding the sign to the seed gives the two directions of one size different data.
      const std::vector<double> x = RandomComplex(n, n + sign);
      std::vector<double> y = x;
      ASSERT_TRUE(CFFT::FftDouble(y.data(), n, sign));
      EXPECT_LT(RelativeRms(y, NaiveDft(x, sign)), 1e-14) << "n " << n << " sign " << sign;
    }
  }
}

TEST(FFT, ForwardThenInverseReturnsTheDataTimesN)
{
  // Sizes on both sides of the twiddle table's end.
  for (int n : {2, 8, 4096, CFFT::kTableSize, 2 * CFFT::kTableSize, 8 * CFFT::kTableSize}) {
    const std::vector<double> x = RandomComplex(n, 99);
    std::vector<double> y = x;
    ASSERT_TRUE(CFFT::FftDouble(y.data(), n, -1));
    ASSERT_TRUE(CFFT::FftDouble(y.data(), n, 1));
    // Both passes are unscaled, so the round trip returns n times the input and the division has
    // to happen here.
    for (double& v : y)
      v /= n;
    EXPECT_LT(RelativeRms(y, x), 1e-14) << "n " << n;
  }
}

TEST(FFT, RefusesSizesThatAreNotPowersOfTwo)
{
  std::vector<double> data(64, 0.25);
  // Size 1 is refused along with the sizes that have other factors. The largest entry, 12, would
  // touch 24 doubles, well inside the 64 provided.
  for (int n : {0, 1, 3, 6, 12, -8}) {
    EXPECT_FALSE(CFFT::FftDouble(data.data(), n, -1)) << n;
    // A refusal must leave the caller's data as it was.
    EXPECT_EQ(data, std::vector<double>(64, 0.25)) << n;
  }
  EXPECT_FALSE(CFFT::FftDouble(nullptr, 8, -1));
}

TEST(WindowFunction, ShapesHaveTheirValues)
{
  struct Case {
    int type;
    int n;
    std::vector<double> values;
  } cases[] = {
      {CWindowFunction::kRectangular, 3, {1, 1, 1}},
      {CWindowFunction::kBartlett, 8, {0, 2.0 / 7, 4.0 / 7, 8.0 / 7, 6.0 / 7, 4.0 / 7, 2.0 / 7, 0}},
      {CWindowFunction::kHanning, 5, {0, 0.5, 1, 0.5, 0}},
      {CWindowFunction::kHamming, 3, {0.08, 1.0, 0.08}},
      {CWindowFunction::kPapoulis, 3, {0, 1, 0}},
      {CWindowFunction::kBlackmann, 3, {0.42323 - 0.49755 + 0.07922, 0.42323 + 0.49755 + 0.07922,
                                        0.42323 - 0.49755 + 0.07922}},
      {CWindowFunction::kBlackmannHarris, 3, {0.35875 - 0.48829 + 0.14128 - 0.01168, 1.0,
                                              0.35875 - 0.48829 + 0.14128 - 0.01168}},
      {10, 4, {0, 0, 0, 0}},
      {-1, 2, {0, 0}},
  };
  for (const Case& c : cases) {
    // The fill of -7 shows that every value gets written, including the zeros expected for the
    // unknown types 10 and -1.
    std::vector<double> out(c.n, -7.0);
    CWindowFunction::Generate(out.data(), c.n, c.type);
    for (int i = 0; i < c.n; ++i)
      EXPECT_NEAR(out[i], c.values[i], 1e-12) << CWindowFunction::GetName(c.type) << " n " << c.n << " i " << i;
  }
}

TEST(WindowFunction, GaussiansPeakOnTheMiddleFrameAlone)
{
  for (int type : {CWindowFunction::kGaussian25, CWindowFunction::kGaussian5, CWindowFunction::kGaussian10}) {
    std::vector<double> w(8);
    CWindowFunction::Generate(w.data(), 8, type);
    EXPECT_EQ(w[4], 1.0) << type;
    for (int i = 0; i < 8; ++i) {
      if (i != 4) {
        EXPECT_LT(w[i], 1.0) << type << " " << i;
      }
    }
    // The two values before the peak are equal, and they match the one just after it. The
    // comparison is exact, so the distances from the peak must come out identical.
    EXPECT_EQ(w[2], w[3]) << type;
    EXPECT_EQ(w[3], w[5]) << type;
  }
  std::vector<double> w(8);
  CWindowFunction::Generate(w.data(), 8, CWindowFunction::kGaussian25);
  // exp(-3.125 x 9 / 64) with the exponent rounded to single precision.
  EXPECT_DOUBLE_EQ(w[0], std::exp(static_cast<double>(-3.125f * 9.0f / 8.0f / 8.0f)));
}

TEST(WindowFunction, LengthOneIsOneAndEmptyRequestsWriteNothing)
{
  // In the Hanning values above, n points span n - 1 intervals. A single point has no interval to
  // divide by, so each type has to give 1 there.
  for (int type = 0; type < CWindowFunction::GetCount(); ++type) {
    double one = -1.0;
    CWindowFunction::Generate(&one, 1, type);
    EXPECT_EQ(one, 1.0) << CWindowFunction::GetName(type);
  }
  double untouched = 5.0;
  CWindowFunction::Generate(&untouched, 0, 2);
  CWindowFunction::Generate(&untouched, -3, 2);
  CWindowFunction::Generate(nullptr, 4, 2);
  EXPECT_EQ(untouched, 5.0);
}

TEST(WindowFunction, NamesAndCount)
{
  EXPECT_EQ(CWindowFunction::GetCount(), 10);
  const char* names[] = {"Rectangular", "Bartlett",         "Hamming",      "Blackmann",
                         "Hanning",     "Blackmann-Harris", "Gaussian 2.5", "Gaussian 5",
                         "Gaussian 10", "Papoulis"};
  // The order of the names is the numbering of the types, so moving an entry changes what a stored
  // type number means.
  for (int i = 0; i < 10; ++i)
    EXPECT_STREQ(CWindowFunction::GetName(i), names[i]);
  EXPECT_STREQ(CWindowFunction::GetName(10), "Unknown");
  EXPECT_STREQ(CWindowFunction::GetName(-1), "Unknown");
}
