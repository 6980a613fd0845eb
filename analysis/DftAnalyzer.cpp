/*
 * Computes magnitude spectra by summing directly at each wanted frequency instead of by an FFT, so
 * the bins can be packed into any part of the range. Analyse checks its arguments, sizes the
 * result, windows one channel at a time into a work array and calls Magnitude for each bin.
 * Results are stored by bin, then channel, in a buffer the object owns and reuses.
 */
#include "analysis/DftAnalyzer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "dsp/WindowFunction.h"

namespace {

// Frames between two exact phasor seeds: the rotation's rounding error
// grows by about one ulp a step, far below 1e-9 over this many.
constexpr int kReseed = 256;
// Independent phasors per sum, so the rotations do not wait on each other.
constexpr int kLanes = 4;

// |sum of y[i] e^(i d i)| over i < count.
double Magnitude(const double* y, int count, double d)
{
  double re[kLanes] = {}, im[kLanes] = {};
  // Lane j takes samples j, j + 4, j + 8 and so on; turning its phasor by kLanes * d reaches its
  // next sample without another sine or cosine.
  const double stepC = std::cos(d * kLanes), stepS = std::sin(d * kLanes);
  for (int block = 0; block < count; block += kReseed) {
    const int end = std::min(count, block + kReseed);
    double pc[kLanes], ps[kLanes];
    for (int j = 0; j < kLanes; ++j) {
      pc[j] = std::cos(d * (block + j));
      ps[j] = std::sin(d * (block + j));
    }
    int i = block;
    for (; i + kLanes <= end; i += kLanes) {
      for (int j = 0; j < kLanes; ++j) {
        re[j] += pc[j] * y[i + j];
        im[j] += ps[j] * y[i + j];
        const double c = pc[j] * stepC - ps[j] * stepS;
        ps[j] = pc[j] * stepS + ps[j] * stepC;
        pc[j] = c;
      }
    }
    // kReseed is a multiple of kLanes, so only the last block leaves a rest. It is at most three
    // samples, one per lane, and needs no further turn.
    for (int j = 0; i < end; ++i, ++j) {
      re[j] += pc[j] * y[i];
      im[j] += ps[j] * y[i];
    }
  }
  const double r = (re[0] + re[1]) + (re[2] + re[3]);
  const double m = (im[0] + im[1]) + (im[2] + im[3]);
  return std::sqrt(r * r + m * m);
}

}  // namespace

CDftAnalyzer::~CDftAnalyzer()
{
  std::free(result);
  result = nullptr;
}

bool CDftAnalyzer::Analyse(int64_t start, int bins, int count, int window, double startRel, double stopRel,
                           const float* samples, int channels, int64_t frames)
{
  if (bins <= 0 || count <= 0 || channels < 1 || channels > 16 || start < 0 || (frames > 0 && !samples))
    return false;
  const size_t values = static_cast<size_t>(bins) * static_cast<size_t>(channels);
  // A failed realloc leaves the old block allocated, so result is replaced only after the test.
  void* p = std::realloc(result, values * sizeof(double));
  if (!p)
    return false;
  result = static_cast<double*>(p);
  std::memset(result, 0, values * sizeof(double));

  std::vector<double> shape, y;
  try {
    shape.assign(static_cast<size_t>(count), 0.0);
    y.resize(static_cast<size_t>(count));
  } catch (...) {
    return false;
  }
  CWindowFunction::Generate(shape.data(), count, window);

  // Position a = bins is half the sample rate. With 100 bins, startRel 0.25 and stopRel 0.5, a
  // runs from 25 to 49.75 in steps of 0.25.
  const double step = -std::numbers::pi / bins;
  for (int c = 0; c < channels; ++c) {
    for (int i = 0; i < count; ++i) {
      const int64_t f = start + i;
      const double x = f < frames ? static_cast<double>(samples[f * channels + c]) : 0.0;
      y[i] = x * shape[i];
    }
    double a = bins * startRel;
    for (int k = 0; k < bins; ++k) {
      double v = Magnitude(y.data(), count, step * a) / count;
      // The negated test also catches NaN, so it gets the small positive floor just as 0 does.
      if (!(v > 0.0))
        v = 1e-12;
      result[static_cast<size_t>(k) * channels + c] = v;
      a += stopRel - startRel;
    }
  }
  return true;
}
