#include "dsp/FIRFilter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>

#include "dsp/BlockProgress.h"
#include "dsp/FFT.h"
#include "dsp/WindowFunction.h"

namespace {

// Frames of one block of output per channel (direct convolution).
constexpr int64_t kConvolveBlock = 4096;
// Up to this many taps the direct sum is the quicker; above it the
// convolution runs through the FFT.
constexpr int64_t kDirectTaps = 64;
// Outputs computed together, held in registers over the coefficient loop.
constexpr int kTile = 16;

// out[i] = sum over k < taps of h[k] u[i + k] for i < count. The inner tile
// keeps each output's sum in coefficient order.
__attribute__((target_clones("arch=x86-64-v3", "default"))) void ConvolveBlock(const double* u, const double* h,
                                                                               int64_t taps, double* out,
                                                                               int64_t count)
{
  int64_t i = 0;
  for (; i + kTile <= count; i += kTile) {
    double acc[kTile] = {};
    const double* base = u + i;
    for (int64_t k = 0; k < taps; ++k) {
      const double hk = h[k];
      for (int t = 0; t < kTile; ++t)
        acc[t] += hk * base[k + t];
    }
    for (int t = 0; t < kTile; ++t)
      out[i + t] = acc[t];
  }
  for (; i < count; ++i) {
    double acc = 0.0;
    for (int64_t k = 0; k < taps; ++k)
      acc += h[k] * u[i + k];
    out[i] = acc;
  }
}

}  // namespace

void CFIRFilter::SetSampleRate(int rate)
{
  if (rate > 0)
    m_dSampleRate = rate;
}

void CFIRFilter::SetCutoff(double hz)
{
  if (hz > 0.0 && hz < m_dSampleRate / 2.0)
    m_dCutoff = hz;
}

void CFIRFilter::SetTaps(int n)
{
  if (n > 0)
    m_nTaps = n;
}

void CFIRFilter::SetChannels(int n)
{
  if (n >= 1 && n <= 16)
    m_nChannels = n;
}

void CFIRFilter::Design(double* h) const
{
  const int taps = GetEffectiveTaps();
  const int centre = taps / 2;
  CWindowFunction::Generate(h, taps, m_nWindow);
  const double omega = 2.0 * std::numbers::pi * m_dCutoff / m_dSampleRate;
  double sum = 0.0;
  for (int n = 0; n < taps; ++n) {
    const int m = n - centre;
    h[n] = m == 0 ? omega * h[n] : std::sin(omega * m) / m * h[n];
    sum += h[n];
  }
  for (int n = 0; n < taps; ++n)
    h[n] /= sum;
  if (m_nType == kHighPass) {
    for (int n = 0; n < taps; ++n)
      h[n] = -h[n];
    h[centre] += 1.0;
  }
}

int CFIRFilter::Process(float* samples, int64_t frames)
{
  const int taps = GetEffectiveTaps();
  if (samples == nullptr || frames < taps)
    return kFailed;
  std::unique_ptr<double[]> h(new (std::nothrow) double[taps]);
  if (!h)
    return kFailed;
  Design(h.get());
  return Convolve(samples, frames, h.get());
}

int CFIRFilter::Convolve(float* samples, int64_t frames, const double* h)
{
  if (samples == nullptr || h == nullptr || frames <= 0)
    return kFailed;
  if (GetEffectiveTaps() <= kDirectTaps)
    return ConvolveDirect(samples, frames, h);
  return ConvolveFft(samples, frames, h);
}

int CFIRFilter::ConvolveFft(float* samples, int64_t frames, const double* h)
{
  // Overlap-save, two channels at a time as the real and imaginary parts of
  // one complex block (the coefficients are real, so they do not mix). With
  // g the coefficients reversed, y[i] = (g * x)[i + C]: block b0's inputs
  // x[b0 - C .. b0 - C + size - 1] give its outputs at indices taps - 1 on.
  const int64_t taps = GetEffectiveTaps();
  const int64_t centre = taps / 2;
  const int64_t channels = m_nChannels;
  int64_t size = 8192;
  while (size < 4 * taps)
    size *= 2;
  if (size > (int64_t{1} << 30))
    return kFailed;
  const int64_t outputs = size - (taps - 1);
  const int64_t pairs = (channels + 1) / 2;
  std::unique_ptr<double[]> spectrum(new (std::nothrow) double[2 * size]());
  std::unique_ptr<double[]> work(new (std::nothrow) double[2 * size]);
  // Per pair: the last taps - 1 inputs of the block before (interleaved re, im).
  std::unique_ptr<double[]> history(new (std::nothrow) double[pairs * 2 * (taps - 1)]);
  if (!spectrum || !work || !history)
    return kFailed;
  const int n = static_cast<int>(size);
  for (int64_t k = 0; k < taps; ++k)
    spectrum[2 * k] = h[taps - 1 - k];
  CFFT::FftDouble(spectrum.get(), n, -1);
  const double scale = 1.0 / static_cast<double>(size);

  auto input = [&](int64_t frame, int64_t c) -> double {
    if (c >= channels || frame < 0 || frame >= frames)
      return 0.0;
    const float x = samples[frame * channels + c];
    return std::isfinite(x) ? static_cast<double>(x) : 0.0;  // a broken sample counts as silence
  };
  for (int64_t p = 0; p < pairs; ++p) {
    double* past = history.get() + p * 2 * (taps - 1);
    for (int64_t j = 0; j < taps - 1; ++j) {
      past[2 * j] = input(j - centre, 2 * p);
      past[2 * j + 1] = input(j - centre, 2 * p + 1);
    }
  }
  const dsp::CBlockProgress progress(m_Progress, frames);
  int64_t nextReport = dsp::kBlockFrames;
  for (int64_t b0 = 0; b0 < frames;) {
    const int64_t count = std::min(outputs, frames - b0);
    for (int64_t p = 0; p < pairs; ++p) {
      double* past = history.get() + p * 2 * (taps - 1);
      double* u = work.get();
      std::copy(past, past + 2 * (taps - 1), u);
      // Inputs b0 + C .. b0 + C + outputs - 1: none overwritten yet.
      for (int64_t j = 0; j < outputs; ++j) {
        u[2 * (taps - 1 + j)] = input(b0 + centre + j, 2 * p);
        u[2 * (taps - 1 + j) + 1] = input(b0 + centre + j, 2 * p + 1);
      }
      // The last taps - 1 inputs start the next block.
      std::copy(u + 2 * outputs, u + 2 * size, past);
      CFFT::FftDouble(u, n, -1);
      for (int64_t k = 0; k < size; ++k) {
        const double ur = u[2 * k];
        const double ui = u[2 * k + 1];
        const double sr = spectrum[2 * k];
        const double si = spectrum[2 * k + 1];
        u[2 * k] = ur * sr - ui * si;
        u[2 * k + 1] = ur * si + ui * sr;
      }
      CFFT::FftDouble(u, n, 1);
      for (int64_t j = 0; j < count; ++j) {
        const double* y = u + 2 * (taps - 1 + j);
        samples[(b0 + j) * channels + 2 * p] = static_cast<float>(y[0] * scale);
        if (2 * p + 1 < channels)
          samples[(b0 + j) * channels + 2 * p + 1] = static_cast<float>(y[1] * scale);
      }
    }
    b0 += count;
    if (b0 < frames && b0 >= nextReport) {
      nextReport = b0 + dsp::kBlockFrames;
      if (!progress.Step(b0))
        return kCancelled;
    }
  }
  return 0;
}

int CFIRFilter::ConvolveDirect(float* samples, int64_t frames, const double* h)
{
  const int64_t taps = GetEffectiveTaps();
  const int64_t centre = taps / 2;
  const int64_t channels = m_nChannels;
  if (samples == nullptr || h == nullptr || frames <= 0)
    return kFailed;
  // Per channel: the inputs the current block reads, x[b0 - C .. b0 + B - 1
  // + C] (the first C of them already overwritten in the block, so carried
  // over from the last block's buffer), then the block's outputs.
  const int64_t span = kConvolveBlock + taps - 1;
  std::unique_ptr<double[]> inputs(new (std::nothrow) double[channels * span]);
  std::unique_ptr<double[]> outputs(new (std::nothrow) double[kConvolveBlock]);
  if (!inputs || !outputs)
    return kFailed;

  auto input = [&](int64_t frame, int64_t c) -> double {
    if (frame < 0 || frame >= frames)
      return 0.0;
    const float x = samples[frame * channels + c];
    return std::isfinite(x) ? static_cast<double>(x) : 0.0;  // a broken sample counts as silence
  };
  // The first block's history: x[-C .. -1] are zeros, x[0 .. C - 1] real.
  for (int64_t c = 0; c < channels; ++c) {
    double* u = inputs.get() + c * span;
    for (int64_t j = 0; j < taps - 1; ++j)
      u[j] = input(j - centre, c);
  }
  const dsp::CBlockProgress progress(m_Progress, frames);
  for (int64_t b0 = 0; b0 < frames;) {
    const int64_t count = std::min(kConvolveBlock, frames - b0);
    for (int64_t c = 0; c < channels; ++c) {
      double* u = inputs.get() + c * span;
      // Inputs b0 + C .. b0 + count - 1 + C, none overwritten yet.
      for (int64_t j = 0; j < count; ++j)
        u[taps - 1 + j] = input(b0 + centre + j, c);
      ConvolveBlock(u, h, taps, outputs.get(), count);
      for (int64_t j = 0; j < count; ++j)
        samples[(b0 + j) * channels + c] = static_cast<float>(outputs[j]);
      // The last taps - 1 inputs start the next block's buffer.
      std::copy(u + count, u + count + taps - 1, u);
    }
    b0 += count;
    if (b0 < frames && (b0 % dsp::kBlockFrames) == 0 && !progress.Step(b0))
      return kCancelled;
  }
  return 0;
}
