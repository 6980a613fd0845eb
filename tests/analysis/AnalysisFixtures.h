#pragma once

// Small sounds and records for the analysis tests.

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/SpectrumRecord.h"
#include "wave/Wave.h"

namespace analysistest {

// A 32-bit float sound whose sample (f, c) is make(f, c).
template <class F>
void MakeWave(CWave& wave, int channels, int frames, int rate, F make)
{
  wave.Create(rate, channels, 32, frames, 3);
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      wave.m_pSamples[static_cast<size_t>(f) * channels + c] = static_cast<float>(make(f, c));
}

inline double Sine(double hz, int f, int rate, double amplitude = 1.0)
{
  return amplitude * std::sin(2.0 * std::numbers::pi * hz * f / rate);
}

// A record with the given values (bin-major) and band.
inline void MakeRecord(SpectrumRecord& rec, int channels, const std::vector<double>& values, double freqStart,
                       double freqStop, double rate = 44100.0)
{
  AllocateRecord(rec, static_cast<int>(values.size() / channels), channels);
  for (size_t i = 0; i < values.size(); ++i)
    rec.values[i] = values[i];
  rec.freqStart = freqStart;
  rec.freqStop = freqStop;
  rec.sampleRate = rate;
}

}  // namespace analysistest
