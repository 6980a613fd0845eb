#pragma once

// Small sounds for the dsp tests: a CWave built from given interleaved
// samples, signal makers, and a progress recorder whose cancel query
// answers true after a set number of reports.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "wave/Wave.h"

namespace dsptest {

// A 32-bit float sound of the given channels holding samples (interleaved).
inline void MakeWave(CWave& wave, int channels, const std::vector<float>& samples, int rate = 44100)
{
  const int frames = static_cast<int>(samples.size() / channels);
  wave.Create(rate, channels, 32, frames, 3);
  for (size_t i = 0; i < samples.size(); ++i)
    wave.m_pSamples[i] = samples[i];
}

inline std::vector<float> Samples(const CWave& wave)
{
  return std::vector<float>(wave.m_pSamples, wave.m_pSamples + wave.GetSampleCount());
}

inline std::vector<float> Sine(int64_t frames, double hz, double rate, double amplitude = 1.0)
{
  std::vector<float> out(frames);
  for (int64_t n = 0; n < frames; ++n)
    out[n] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * n / rate));
  return out;
}

// Deterministic noise in [-0.5, 0.5) (a plain LCG: the tests only need
// something broadband and repeatable).
inline std::vector<float> Noise(int64_t count, uint32_t seed = 12345)
{
  std::vector<float> out(count);
  for (auto& v : out) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>((seed >> 8) / 16777216.0 - 0.5);
  }
  return out;
}

// Amplitude of the frequency hz in x[first .. first + count) (a single DFT
// bin; the span should hold whole periods).
inline double Amplitude(const float* x, int64_t first, int64_t count, double hz, double rate, int stride = 1)
{
  double re = 0.0;
  double im = 0.0;
  for (int64_t n = 0; n < count; ++n) {
    const double a = 2.0 * std::numbers::pi * hz * static_cast<double>(n) / rate;
    re += x[(first + n) * stride] * std::cos(a);
    im += x[(first + n) * stride] * std::sin(a);
  }
  return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(count);
}

struct ProgressRecorder {
  std::vector<float> fractions;
  int cancelAfter = -1;  // reports before the cancel query says yes; -1 never

  void Install(ProgressCallback& progress)
  {
    progress.pfn = [](float fraction, void* context) {
      static_cast<ProgressRecorder*>(context)->fractions.push_back(fraction);
    };
    progress.pfnCancel = [](void* context) {
      auto* self = static_cast<ProgressRecorder*>(context);
      return self->cancelAfter >= 0 && static_cast<int>(self->fractions.size()) >= self->cancelAfter;
    };
    progress.context = this;
  }
};

}  // namespace dsptest
