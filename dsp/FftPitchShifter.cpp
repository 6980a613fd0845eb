#include "dsp/FftPitchShifter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>

#include "dsp/BlockProgress.h"
#include "dsp/FFT.h"

namespace {

// The working arrays of one call, sized for frame size n.
struct Work {
  explicit Work(int n) : n(n), half(n / 2) {}
  bool Allocate()
  {
    const size_t bins = static_cast<size_t>(half) + 1;
    const size_t total = 5 * static_cast<size_t>(n) + 2 * static_cast<size_t>(n) + 6 * bins;
    block.reset(new (std::nothrow) double[total]());
    if (!block)
      return false;
    double* p = block.get();
    window = p, p += n;
    inFifo = p, p += n;
    outFifo = p, p += n;
    workspace = p, p += 2 * n;
    accumulator = p, p += 2 * n;
    lastPhase = p, p += bins;
    sumPhase = p, p += bins;
    analysisMagnitude = p, p += bins;
    analysisFrequency = p, p += bins;
    synthesisMagnitude = p, p += bins;
    synthesisFrequency = p;
    return true;
  }

  int n;
  int half;
  std::unique_ptr<double[]> block;
  double* window = nullptr;
  double* inFifo = nullptr;
  double* outFifo = nullptr;
  double* workspace = nullptr;
  double* accumulator = nullptr;
  double* lastPhase = nullptr;
  double* sumPhase = nullptr;
  double* analysisMagnitude = nullptr;
  double* analysisFrequency = nullptr;
  double* synthesisMagnitude = nullptr;
  double* synthesisFrequency = nullptr;
};

void ProcessFrame(Work& w, double pitch, int oversampling, int step, double binFrequency, double expected)
{
  const int n = w.n;
  const int half = w.half;
  const double pi = std::numbers::pi;
  // Divisions as multiplications by their reciprocals (the loops run once
  // per bin and frame).
  const double inversePi = 1.0 / pi;
  const double cyclesPerRadian = oversampling / (2.0 * pi);
  const double perBin = 1.0 / binFrequency;
  const double radiansPerCycle = 2.0 * pi / oversampling;
  double* ws = w.workspace;
  for (int k = 0; k < n; ++k) {
    ws[2 * k] = w.inFifo[k] * w.window[k];
    ws[2 * k + 1] = 0.0;
  }
  CFFT::FftDouble(ws, n, -1);

  // Analysis: each bin's true frequency from its phase advance.
  for (int k = 0; k <= half; ++k) {
    const double re = ws[2 * k];
    const double im = ws[2 * k + 1];
    const double magnitude = 2.0 * std::sqrt(re * re + im * im);
    const double phase = std::atan2(im, re);
    double d = phase - w.lastPhase[k];
    w.lastPhase[k] = phase;
    d -= k * expected;
    long q = static_cast<long>(d * inversePi);
    if (q >= 0)
      q += q & 1;
    else
      q -= q & 1;
    d -= pi * static_cast<double>(q);
    d *= cyclesPerRadian;
    w.analysisFrequency[k] = k * binFrequency + d * binFrequency;
    w.analysisMagnitude[k] = magnitude;
  }

  // Shift: bins move to k x pitch; bins landing together add their
  // magnitudes, the last one's frequency wins.
  std::fill(w.synthesisMagnitude, w.synthesisMagnitude + half + 1, 0.0);
  std::fill(w.synthesisFrequency, w.synthesisFrequency + half + 1, 0.0);
  for (int k = 0; k <= half; ++k) {
    const int j = static_cast<int>(k * pitch);
    if (j <= half) {
      w.synthesisMagnitude[j] += w.analysisMagnitude[k];
      w.synthesisFrequency[j] = w.analysisFrequency[k] * pitch;
    }
  }

  // Synthesis with accumulated phases.
  for (int k = 0; k <= half; ++k) {
    double d = (w.synthesisFrequency[k] - k * binFrequency) * perBin;
    d = d * radiansPerCycle + k * expected;
    w.sumPhase[k] += d;
    const double m = w.synthesisMagnitude[k];
    if (m == 0.0) {
      // No bin moved here: nothing to rotate (the phase still advances).
      ws[2 * k] = 0.0;
      ws[2 * k + 1] = 0.0;
      continue;
    }
    double sine = 0.0;
    double cosine = 0.0;
    ::sincos(w.sumPhase[k], &sine, &cosine);
    ws[2 * k] = m * cosine;
    ws[2 * k + 1] = m * sine;
  }
  std::fill(ws + n + 2, ws + 2 * n, 0.0);
  CFFT::FftDouble(ws, n, 1);

  const double scale = 2.0 / (static_cast<double>(half) * oversampling);
  for (int k = 0; k < n; ++k)
    w.accumulator[k] += w.window[k] * ws[2 * k] * scale;
  std::copy(w.accumulator, w.accumulator + step, w.outFifo);
  std::copy(w.accumulator + step, w.accumulator + step + n, w.accumulator);
  std::copy(w.inFifo + step, w.inFifo + n, w.inFifo);
}

}  // namespace

int CFftPitchShifter::PitchShift(float pitch, int64_t frames, int fftSize, int oversampling, float sampleRate,
                                 const float* in, float* out, int channel, int channelCount,
                                 const ProgressCallback* progress)
{
  if (fftSize < 2 || fftSize > kMaxFftSize || (fftSize & (fftSize - 1)) != 0)
    return kRefused;
  if (oversampling < 1 || oversampling > fftSize || fftSize % oversampling != 0)
    return kRefused;
  if (!(pitch >= 0.5f && pitch <= 2.0f) || !(sampleRate > 0.0f) || !std::isfinite(sampleRate))
    return kRefused;
  if (channelCount < 1 || channel < 0 || channel >= channelCount || frames < 0 || in == nullptr || out == nullptr)
    return kRefused;
  Work w(fftSize);
  if (!w.Allocate())
    return kRefused;

  const int n = fftSize;
  const int step = n / oversampling;
  const int latency = n - step;
  const double binFrequency = static_cast<double>(sampleRate) / n;
  const double expected = 2.0 * std::numbers::pi * step / n;
  for (int k = 0; k < n; ++k)
    w.window[k] = -0.5 * std::cos(2.0 * std::numbers::pi * k / n) + 0.5;

  static const ProgressCallback kNone;
  const dsp::CBlockProgress blocks(progress ? *progress : kNone, frames);
  const int64_t stride = channelCount;
  // Input j enters the vocoder; its output lags by n, so the output of
  // input j - n leaves at the same time.
  int r = latency;
  const int64_t total = frames + n;
  for (int64_t j = 0; j < total; ++j) {
    double x = 0.0;
    if (j < frames) {
      const float v = in[j * stride + channel];
      x = std::isfinite(v) ? v : 0.0;
    }
    w.inFifo[r] = x;
    const double y = w.outFifo[r - latency];
    if (j >= n)
      out[(j - n) * stride + channel] = static_cast<float>(y);
    if (++r >= n) {
      r = latency;
      ProcessFrame(w, pitch, oversampling, step, binFrequency, expected);
    }
    if (j > 0 && j < frames && j % dsp::kBlockFrames == 0 && !blocks.Step(j))
      return kCancelled;
  }
  return 0;
}
