#include "dsp/WindowFunction.h"

#include <cmath>
#include <numbers>

namespace {

constexpr const char* kNames[] = {"Rectangular", "Bartlett",         "Hamming",      "Blackmann",
                                  "Hanning",     "Blackmann-Harris", "Gaussian 2.5", "Gaussian 5",
                                  "Gaussian 10", "Papoulis"};

// exp(-0.5 a^2 d^2 / n / n) with the exponent in single precision. d counts
// from the frame before the middle on the left half and from the middle on
// the right, so the largest value sits on the middle frame alone.
double Gaussian(int i, int n, float factor)
{
  const int h = n / 2;
  const float d = static_cast<float>(i < h - 1 ? h - 1 - i : i - h);
  const float exponent = factor * d * d / static_cast<float>(n) / static_cast<float>(n);
  return std::exp(static_cast<double>(exponent));
}

}  // namespace

void CWindowFunction::Generate(double* out, int n, int type)
{
  if (out == nullptr || n <= 0)
    return;
  if (type < 0 || type >= GetCount()) {
    for (int i = 0; i < n; ++i)
      out[i] = 0.0;
    return;
  }
  if (n == 1) {
    out[0] = 1.0;  // every shape's single coefficient: its peak
    return;
  }
  const double N = n - 1;
  const int h = n / 2;
  const double pi2 = 2.0 * std::numbers::pi;
  for (int i = 0; i < n; ++i) {
    const double x = static_cast<double>(i);
    double v = 0.0;
    switch (type) {
      case kRectangular:
        v = 1.0;
        break;
      case kBartlett:
        // The break one frame before the middle, so the peak passes 1.
        v = i < h - 1 ? 2.0 * x / N : 2.0 - 2.0 * x / N;
        break;
      case kHamming:
        v = 0.54 - 0.46 * std::cos(pi2 * x / N);
        break;
      case kBlackmann:
        v = 0.42323 - 0.49755 * std::cos(pi2 * x / N) + 0.07922 * std::cos(2.0 * pi2 * x / N);
        break;
      case kHanning:
        v = 0.5 - 0.5 * std::cos(pi2 * x / N);
        break;
      case kBlackmannHarris:
        v = 0.35875 - 0.48829 * std::cos(pi2 * x / N) + 0.14128 * std::cos(2.0 * pi2 * x / N) -
            0.01168 * std::cos(3.0 * pi2 * x / N);
        break;
      case kGaussian25:
        v = Gaussian(i, n, -3.125f);
        break;
      case kGaussian5:
        v = Gaussian(i, n, -12.5f);
        break;
      case kGaussian10:
        v = Gaussian(i, n, -50.0f);
        break;
      case kPapoulis:
        v = std::sin(std::numbers::pi * x / N);
        break;
    }
    out[i] = v;
  }
}

const char* CWindowFunction::GetName(int type)
{
  if (type < 0 || type >= GetCount())
    return "Unknown";
  return kNames[type];
}
