#pragma once

// Sounds and a direct (slow, independent) transform for the analysis tests.

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

#include "wave/Wave.h"

namespace analysis_test {

// A float sound of frames x channels whose sample (f, c) is fn(f, c).
inline std::unique_ptr<CWave> MakeWave(int frames, int channels, const std::function<float(int, int)>& fn,
                                       int rate = 44100)
{
  auto wave = std::make_unique<CWave>();
  if (!wave->Create(rate, channels, 32, frames, 3))
    return nullptr;
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      wave->SetSample(f, c, fn(f, c));
  return wave;
}

// 2 |X_k| of the windowed block by the defining sum, in long double.
inline std::vector<double> DirectMagnitudes(const CWave& wave, int start, int n, int channel,
                                            const std::vector<double>& window)
{
  std::vector<double> out(static_cast<size_t>(n));
  const long double pi = 3.141592653589793238462643383279502884L;
  for (int k = 0; k < n; ++k) {
    long double re = 0, im = 0;
    for (int i = 0; i < n; ++i) {
      const long double x = static_cast<long double>(wave.GetSample(start + i, channel)) * window[i];
      const long double a = -2.0L * pi * k * i / n;
      re += x * std::cos(a);
      im += x * std::sin(a);
    }
    out[k] = static_cast<double>(2.0L * std::sqrt(re * re + im * im));
  }
  return out;
}

} // namespace analysis_test
