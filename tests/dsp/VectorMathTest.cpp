#include "dsp/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

// Each table goes through twice: as one array (four values at a time where
// the processor allows, the special values mixed into those groups) and one
// value per call (the portable form that also ends every array).

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = std::numbers::pi;

// |got - want| in units of want's last place (the spacing of doubles at
// |want|, the smallest subnormal for 0), or infinity when one of them is a
// NaN alone or a zero has the wrong sign.
double UlpError(double got, double want)
{
  if (std::isnan(want) || std::isnan(got))
    return std::isnan(want) && std::isnan(got) ? 0.0 : kInf;
  if (std::isinf(want))
    return got == want ? 0.0 : kInf;
  if (want == 0.0 && got == 0.0)
    return std::signbit(got) == std::signbit(want) ? 0.0 : kInf;
  const double a = std::fabs(want);
  const double ulp = std::nextafter(a, kInf) - a;
  return std::fabs(got - want) / ulp;
}

struct Point {
  double y, x;
};

std::vector<Point> Atan2Table()
{
  std::vector<Point> t = {
      // Signed zeros and the axes.
      {0.0, 0.0}, {-0.0, 0.0}, {0.0, -0.0}, {-0.0, -0.0}, {0.0, 1.0}, {-0.0, 1.0}, {0.0, -1.0}, {-0.0, -1.0},
      {1.0, 0.0}, {1.0, -0.0}, {-1.0, 0.0}, {-1.0, -0.0}, {0.0, 1e-300}, {3.0, -0.0},
      // The diagonals, where the octant changes, and either side of them.
      {1.0, 1.0}, {-1.0, 1.0}, {1.0, -1.0}, {-1.0, -1.0}, {1.0, std::nextafter(1.0, 2.0)},
      {std::nextafter(1.0, 2.0), 1.0}, {-2.5, std::nextafter(-2.5, 0.0)},
      // Where the reduction switches, ratio tan(pi / 8).
      {0.41421356237309515, 1.0}, {std::nextafter(0.41421356237309515, 0.0), 1.0},
      {std::nextafter(0.41421356237309515, 1.0), 1.0}, {-1.0, 0.41421356237309515}, {-1.0, -0.41421356237309515},
      // Very unequal, huge, tiny and subnormal sizes.
      {1.0, 1e300}, {1e300, -1.0}, {1e-300, 1.0}, {-1.0, 1e-300}, {1e308, 1e308}, {1e308, 0.9e308},
      {-1.7e308, 1e308}, {5e-324, 1.0}, {1.0, -5e-324}, {5e-324, 5e-324}, {3e-310, -7e-310}, {2e-300, 1e-300},
      // Infinities and NaNs.
      {kInf, 1.0}, {1.0, kInf}, {1.0, -kInf}, {-1.0, -kInf}, {kInf, kInf}, {-kInf, -kInf}, {kInf, -kInf},
      {kNaN, 1.0}, {1.0, kNaN}, {kNaN, kNaN}, {0.0, kNaN},
  };
  // Every quadrant densely, at sizes from tiny to huge.
  for (double size : {1e-200, 1e-3, 1.0, 256.0, 1e6, 1e200})
    for (int i = 0; i < 997; ++i) {
      const double angle = -kPi + 2.0 * kPi * (i + 0.5) / 997.0;
      t.push_back({size * std::sin(angle), size * std::cos(angle)});
    }
  return t;
}

std::vector<double> SinCosTable()
{
  std::vector<double> t = {0.0, -0.0, 5e-324, -5e-324, 1e-300, 1e-8, -1e-8, 1.0, -1.0, 1e3, -1e6, 12345678.9,
                           1e8, -1.2e8, 1e9, 3.5e11, -0x1p40, 1e13, -1e15, 1e300, -1e300, kInf, -kInf, kNaN};
  // The quadrant edges k pi / 4 and a little either side of them.
  for (int k = -40; k <= 40; ++k) {
    const double a = k * kPi / 4.0;
    t.push_back(a);
    t.push_back(std::nextafter(a, kInf));
    t.push_back(a + 1e-9);
    t.push_back(a - 1e-9);
  }
  // Near multiples of pi / 2 far out, where the reduction must not lose
  // what is left.
  for (double k : {1e3, 1e5, 12345677.0, 3e8, 1e11})
    for (double off : {0.0, 1e-7, -1e-7})
      t.push_back(k * (kPi / 2.0) + off);
  for (int i = 0; i < 5003; ++i)
    t.push_back(-100.0 + 200.0 * i / 5003.0);
  // What the vocoder's accumulated phases reach in an hour.
  for (int i = 0; i < 1001; ++i)
    t.push_back(1e9 * i / 1001.0 + i);
  return t;
}

// The worst errors allowed. Both forms round a few times after the
// polynomial, so a couple of units in the last place; a wrong coefficient,
// quadrant or reduction shows as thousands of units or more. Results whose
// size is below 1e-300 may differ by a few subnormal units.
constexpr double kMaxUlp = 2.5;

bool Close(double got, double want)
{
  if (std::isfinite(want) && std::fabs(want) < 1e-300 && std::fabs(got - want) <= 1e-322)
    return std::signbit(got) == std::signbit(want) || want != 0.0;
  return UlpError(got, want) <= kMaxUlp;
}

}  // namespace

TEST(VectorMath, Atan2MatchesStdEverywhere)
{
  const std::vector<Point> table = Atan2Table();
  std::vector<double> y;
  std::vector<double> x;
  for (const Point& p : table) {
    y.push_back(p.y);
    x.push_back(p.x);
  }
  std::vector<double> whole(table.size(), 99.0);
  CVectorMath::Atan2(y.data(), x.data(), whole.data(), static_cast<int>(table.size()));
  for (size_t i = 0; i < table.size(); ++i) {
    const double want = std::atan2(y[i], x[i]);
    double single = 99.0;
    CVectorMath::Atan2(&y[i], &x[i], &single, 1);
    EXPECT_TRUE(Close(whole[i], want)) << "atan2(" << y[i] << ", " << x[i] << ") array " << whole[i] << " std "
                                       << want;
    EXPECT_TRUE(Close(single, want)) << "atan2(" << y[i] << ", " << x[i] << ") single " << single << " std "
                                     << want;
  }
}

TEST(VectorMath, SinCosMatchStdEverywhere)
{
  const std::vector<double> table = SinCosTable();
  const int count = static_cast<int>(table.size());
  std::vector<double> sine(table.size(), 99.0);
  std::vector<double> cosine(table.size(), 99.0);
  CVectorMath::SinCos(table.data(), sine.data(), cosine.data(), count);
  for (int i = 0; i < count; ++i) {
    const double a = table[i];
    double s = 99.0;
    double c = 99.0;
    CVectorMath::SinCos(&a, &s, &c, 1);
    EXPECT_TRUE(Close(sine[i], std::sin(a))) << "sin(" << a << ") array " << sine[i] << " std " << std::sin(a);
    EXPECT_TRUE(Close(cosine[i], std::cos(a))) << "cos(" << a << ") array " << cosine[i] << " std " << std::cos(a);
    EXPECT_TRUE(Close(s, std::sin(a))) << "sin(" << a << ") single " << s << " std " << std::sin(a);
    EXPECT_TRUE(Close(c, std::cos(a))) << "cos(" << a << ") single " << c << " std " << std::cos(a);
  }
}

TEST(VectorMath, OutputsMayBeTheInputsAndNothingPastCountIsTouched)
{
  const std::vector<Point> table = Atan2Table();
  std::vector<double> y;
  std::vector<double> x;
  for (const Point& p : table) {
    y.push_back(p.y);
    x.push_back(p.x);
  }
  const int count = static_cast<int>(table.size()) - 3;
  std::vector<double> separate(table.size(), 7.0);
  CVectorMath::Atan2(y.data(), x.data(), separate.data(), count);
  EXPECT_EQ(separate[count], 7.0);
  std::vector<double> inY = y;
  CVectorMath::Atan2(inY.data(), x.data(), inY.data(), count);
  std::vector<double> inX = x;
  CVectorMath::Atan2(y.data(), inX.data(), inX.data(), count);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(UlpError(inY[i], separate[i]), 0.0) << i;
    EXPECT_EQ(UlpError(inX[i], separate[i]), 0.0) << i;
  }
  EXPECT_EQ(inY[count], y[count]);

  const std::vector<double> angles = SinCosTable();
  const int n = static_cast<int>(angles.size()) - 1;
  std::vector<double> s(angles.size(), 7.0);
  std::vector<double> c(angles.size(), 7.0);
  CVectorMath::SinCos(angles.data(), s.data(), c.data(), n);
  EXPECT_EQ(s[n], 7.0);
  EXPECT_EQ(c[n], 7.0);
  std::vector<double> sineInPlace = angles;
  std::vector<double> c2(angles.size());
  CVectorMath::SinCos(sineInPlace.data(), sineInPlace.data(), c2.data(), n);
  std::vector<double> cosineInPlace = angles;
  std::vector<double> s2(angles.size());
  CVectorMath::SinCos(cosineInPlace.data(), s2.data(), cosineInPlace.data(), n);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(UlpError(sineInPlace[i], s[i]), 0.0) << i;
    EXPECT_EQ(UlpError(c2[i], c[i]), 0.0) << i;
    EXPECT_EQ(UlpError(cosineInPlace[i], c[i]), 0.0) << i;
    EXPECT_EQ(UlpError(s2[i], s[i]), 0.0) << i;
  }

  double untouched = 5.0;
  CVectorMath::Atan2(&untouched, &untouched, &untouched, 0);
  CVectorMath::SinCos(&untouched, &untouched, &untouched, 0);
  EXPECT_EQ(untouched, 5.0);
}
