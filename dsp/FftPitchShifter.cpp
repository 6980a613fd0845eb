#include "dsp/FftPitchShifter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>

#include "dsp/BlockProgress.h"
#include "dsp/FFT.h"
#include "dsp/VectorMath.h"

namespace {

// The working arrays of one call, sized for frame size n. The spectrum's
// bins 0 .. n / 2 are kept as separate arrays (real and imaginary parts,
// phases, magnitudes, ...) so each step runs over whole arrays.
struct Work {
  explicit Work(int n) : n(n), half(n / 2), bins(n / 2 + 1) {}
  bool Allocate()
  {
    const size_t total = 7 * static_cast<size_t>(n) + 13 * static_cast<size_t>(bins);
    block.reset(new (std::nothrow) double[total]());
    targets.reset(new (std::nothrow) int[bins]());
    if (!block || !targets)
      return false;
    double* p = block.get();
    window = p, p += n;
    history = p, p += 2 * n;
    outFifo = p, p += n;
    frame = p, p += n;
    accumulator = p, p += 2 * n;
    for (double** a : {&re, &im, &phase, &lastPhase, &sumPhase, &analysisMagnitude, &analysisFrequency,
                       &synthesisMagnitude, &synthesisFrequency, &sine, &cosine, &twiddleCos, &twiddleSin})
      *a = p, p += bins;
    return true;
  }

  int n;
  int half;
  int bins;
  std::unique_ptr<double[]> block;
  std::unique_ptr<int[]> targets;  // the bin each analysis bin moves to
  double* window = nullptr;
  // The input: a frame is the n values before the write position, which
  // runs on to 2n before the newest n - step values move back to the start
  // (once per n / step frames, not a shift of n values per frame).
  double* history = nullptr;
  int historyWrite = 0;
  // The step values of the last frame that leave, one per input.
  double* outFifo = nullptr;
  // One frame as n real values, which are also the n / 2 interleaved
  // complex values of the half-size transform.
  double* frame = nullptr;
  // The overlap-add sums, the live ones from accumulatorStart on (n of
  // them, zeros past them); they move back to the start when the next frame
  // would run past 2n.
  double* accumulator = nullptr;
  int accumulatorStart = 0;
  double* re = nullptr;
  double* im = nullptr;
  double* phase = nullptr;
  double* lastPhase = nullptr;
  double* sumPhase = nullptr;
  double* analysisMagnitude = nullptr;
  double* analysisFrequency = nullptr;
  double* synthesisMagnitude = nullptr;
  double* synthesisFrequency = nullptr;
  double* sine = nullptr;
  double* cosine = nullptr;
  // cos and sin of 2 pi k / n for k = 0 .. n / 2: the turns that join the
  // half-size transform's even and odd halves.
  double* twiddleCos = nullptr;
  double* twiddleSin = nullptr;
};

// The per-call constants of the frame loop, divisions made multiplications
// by their reciprocals.
struct Constants {
  double pitch;
  int step;
  double binFrequency;
  double expected;
  double inversePi;
  double cyclesPerRadian;
  double perBin;
  double radiansPerCycle;
  double scale;
};

// The frame's steps are inlined into one function per instruction set (see
// ProcessFramePortable and ProcessFrameAvx2 below), so their loops over the
// bins are vectorised for it.
#define QUORVANE_FRAME_STEP [[gnu::always_inline]] inline

// The complex transform of m values (m = 1 is the identity).
QUORVANE_FRAME_STEP void HalfTransform(double* data, int m, int sign)
{
  if (m >= 2)
    CFFT::FftDouble(data, m, sign);
}

// The spectrum of n real values, bins 0 .. n / 2, from one complex
// transform of n / 2 values: the even samples as real parts and the odd
// ones as imaginary parts, Z = E + iO, so X_k = E_k + exp(-2 pi i k / n) O_k
// with E_k = (Z_k + conj Z_(m-k)) / 2 and O_k = (Z_k - conj Z_(m-k)) / 2i.
QUORVANE_FRAME_STEP void RealForward(int m, double* __restrict z, double* __restrict re, double* __restrict im,
                                     const double* __restrict twiddleCos, const double* __restrict twiddleSin,
                                     double* __restrict zr, double* __restrict zi)
{
  HalfTransform(z, m, -1);
  // Bins 0 and n / 2 are real: the sums and differences of Z_0's parts,
  // with imaginary parts of exactly +0, as the full transform of a real
  // frame gives them (their phases are then exactly 0 or pi).
  re[0] = z[0] + z[1];
  im[0] = 0.0;
  re[m] = z[0] - z[1];
  im[m] = 0.0;
  // Z's parts apart first: the loop below reads them backwards too, which
  // vectorises only on plain arrays.
  for (int k = 0; k < m; ++k) {
    zr[k] = z[2 * k];
    zi[k] = z[2 * k + 1];
  }
  for (int k = 1; k < m; ++k) {
    const int b = m - k;
    const double cr = zr[b];
    const double ci = -zi[b];
    const double er = 0.5 * (zr[k] + cr);
    const double ei = 0.5 * (zi[k] + ci);
    const double orr = 0.5 * (zi[k] - ci);
    const double oi = -0.5 * (zr[k] - cr);
    const double wc = twiddleCos[k];
    const double ws = twiddleSin[k];
    re[k] = er + (wc * orr + ws * oi);
    im[k] = ei + (wc * oi - ws * orr);
  }
}

// The real part of the unscaled inverse transform of size n whose bins
// 0 .. n / 2 are (re, im) and whose others are zero, by one complex inverse
// of n / 2 values. That real part is the inverse of the spectrum's
// Hermitian half Y (Y_0 and Y_(n/2) the real parts, Y_k = X_k / 2 between),
// and with Z_k = (Y_k + Y_(k+m)) + i exp(2 pi i k / n) (Y_k - Y_(k+m)) the
// inverse of Z holds the even results as real and the odd ones as
// imaginary parts.
QUORVANE_FRAME_STEP void RealInverse(int m, double* __restrict z, const double* __restrict re,
                                     const double* __restrict im, const double* __restrict twiddleCos,
                                     const double* __restrict twiddleSin)
{
  z[0] = re[0] + re[m];
  z[1] = re[0] - re[m];
  for (int k = 1; k < m; ++k) {
    const int b = m - k;
    const double ar = 0.5 * re[k];
    const double ai = 0.5 * im[k];
    const double br = 0.5 * re[b];
    const double bi = -0.5 * im[b];
    const double sr = ar + br;
    const double si = ai + bi;
    const double dr = ar - br;
    const double di = ai - bi;
    const double wc = twiddleCos[k];
    const double ws = twiddleSin[k];
    const double vr = wc * dr - ws * di;
    const double vi = wc * di + ws * dr;
    z[2 * k] = sr - vi;
    z[2 * k + 1] = si + vr;
  }
  HalfTransform(z, m, 1);
}

// Analysis: each bin's true frequency from its phase advance.
QUORVANE_FRAME_STEP void Analyse(int bins, const Constants& c, const double* __restrict re,
                                 const double* __restrict im, const double* __restrict phase,
                                 double* __restrict lastPhase, double* __restrict magnitude,
                                 double* __restrict frequency)
{
  const double pi = std::numbers::pi;
  const double expected = c.expected;
  const double inversePi = c.inversePi;
  const double cyclesPerRadian = c.cyclesPerRadian;
  const double binFrequency = c.binFrequency;
  for (int k = 0; k < bins; ++k) {
    magnitude[k] = 2.0 * std::sqrt(re[k] * re[k] + im[k] * im[k]);
    double d = phase[k] - lastPhase[k];
    lastPhase[k] = phase[k];
    d -= k * expected;
    // The phase difference around 0: the multiple of pi towards zero,
    // made even away from zero. It stays far inside int: |d| is below
    // pi (n + 2).
    int q = static_cast<int>(d * inversePi);
    q += (q >= 0 ? 1 : -1) * (q & 1);
    d -= pi * static_cast<double>(q);
    d *= cyclesPerRadian;
    frequency[k] = k * binFrequency + d * binFrequency;
  }
}

// Shift: bins move to k x pitch; bins landing together add their
// magnitudes, the last one's frequency wins.
QUORVANE_FRAME_STEP void Shift(int half, const Constants& c, const int* __restrict targets,
                               const double* __restrict analysisMagnitude,
                               const double* __restrict analysisFrequency, double* __restrict magnitude,
                               double* __restrict frequency)
{
  const int bins = half + 1;
  const double pitch = c.pitch;
  std::fill(magnitude, magnitude + bins, 0.0);
  std::fill(frequency, frequency + bins, 0.0);
  for (int k = 0; k < bins; ++k) {
    const int j = targets[k];
    if (j <= half) {
      magnitude[j] += analysisMagnitude[k];
      frequency[j] = analysisFrequency[k] * pitch;
    }
  }
}

// Synthesis with accumulated phases (a bin no bin moved to has magnitude
// 0, and its phase still advances).
QUORVANE_FRAME_STEP void Advance(int bins, const Constants& c, const double* __restrict frequency,
                                 double* __restrict sumPhase)
{
  const double binFrequency = c.binFrequency;
  const double perBin = c.perBin;
  const double radiansPerCycle = c.radiansPerCycle;
  const double expected = c.expected;
  for (int k = 0; k < bins; ++k) {
    double d = (frequency[k] - k * binFrequency) * perBin;
    d = d * radiansPerCycle + k * expected;
    sumPhase[k] += d;
  }
}

QUORVANE_FRAME_STEP void Rotate(int bins, const double* __restrict magnitude, const double* __restrict sine,
                                const double* __restrict cosine, double* __restrict re, double* __restrict im)
{
  for (int k = 0; k < bins; ++k) {
    re[k] = magnitude[k] * cosine[k];
    im[k] = magnitude[k] * sine[k];
  }
}

QUORVANE_FRAME_STEP void Window(int n, const double* __restrict in, const double* __restrict window,
                                double* __restrict frame)
{
  for (int k = 0; k < n; ++k)
    frame[k] = in[k] * window[k];
}

QUORVANE_FRAME_STEP void OverlapAdd(int n, double scale, const double* __restrict window,
                                    const double* __restrict frame, double* __restrict accumulator)
{
  for (int k = 0; k < n; ++k)
    accumulator[k] += window[k] * frame[k] * scale;
}

QUORVANE_FRAME_STEP void ProcessFrameBody(Work& w, const Constants& c)
{
  const int n = w.n;
  const int step = c.step;
  Window(n, w.history + w.historyWrite - n, w.window, w.frame);
  // sine and cosine serve as scratch until the synthesis.
  RealForward(w.half, w.frame, w.re, w.im, w.twiddleCos, w.twiddleSin, w.sine, w.cosine);
  CVectorMath::Atan2(w.im, w.re, w.phase, w.bins);
  Analyse(w.bins, c, w.re, w.im, w.phase, w.lastPhase, w.analysisMagnitude, w.analysisFrequency);
  Shift(w.half, c, w.targets.get(), w.analysisMagnitude, w.analysisFrequency, w.synthesisMagnitude,
        w.synthesisFrequency);
  Advance(w.bins, c, w.synthesisFrequency, w.sumPhase);
  CVectorMath::SinCos(w.sumPhase, w.sine, w.cosine, w.bins);
  Rotate(w.bins, w.synthesisMagnitude, w.sine, w.cosine, w.re, w.im);
  RealInverse(w.half, w.frame, w.re, w.im, w.twiddleCos, w.twiddleSin);
  double* sums = w.accumulator + w.accumulatorStart;
  OverlapAdd(n, c.scale, w.window, w.frame, sums);
  std::copy(sums, sums + step, w.outFifo);
  w.accumulatorStart += step;
  if (w.accumulatorStart > n) {
    std::copy(sums + step, sums + n, w.accumulator);
    std::fill(w.accumulator + n - step, w.accumulator + 2 * n, 0.0);
    w.accumulatorStart = 0;
  }
  if (w.historyWrite == 2 * n) {
    std::copy(w.history + n + step, w.history + 2 * n, w.history);
    w.historyWrite = n - step;
  }
}

#undef QUORVANE_FRAME_STEP

void ProcessFramePortable(Work& w, const Constants& c)
{
  ProcessFrameBody(w, c);
}

#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) void ProcessFrameAvx2(Work& w, const Constants& c)
{
  ProcessFrameBody(w, c);
}
#endif

using FrameFunction = void (*)(Work&, const Constants&);

// Chosen once while the program loads: no check per frame.
FrameFunction ChooseFrame()
{
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
    return &ProcessFrameAvx2;
#endif
  return &ProcessFramePortable;
}

const FrameFunction g_ProcessFrame = ChooseFrame();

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
  const double pi = std::numbers::pi;
  Constants c{};
  c.pitch = pitch;
  c.step = step;
  c.binFrequency = static_cast<double>(sampleRate) / n;
  c.expected = 2.0 * pi * step / n;
  c.inversePi = 1.0 / pi;
  c.cyclesPerRadian = oversampling / (2.0 * pi);
  c.perBin = 1.0 / c.binFrequency;
  c.radiansPerCycle = 2.0 * pi / oversampling;
  c.scale = 2.0 / (static_cast<double>(w.half) * oversampling);
  for (int k = 0; k < n; ++k)
    w.window[k] = -0.5 * std::cos(2.0 * pi * k / n) + 0.5;
  for (int k = 0; k < w.bins; ++k) {
    w.twiddleCos[k] = std::cos(2.0 * pi * k / n);
    w.twiddleSin[k] = std::sin(2.0 * pi * k / n);
    w.targets[k] = static_cast<int>(k * c.pitch);
  }

  static const ProgressCallback kNone;
  const dsp::CBlockProgress blocks(progress ? *progress : kNone, frames);
  const int64_t stride = channelCount;
  // Input j enters the vocoder; its output lags by n, so the output of
  // input j - n leaves at the same time.
  int r = latency;
  w.historyWrite = latency;
  const int64_t total = frames + n;
  for (int64_t j = 0; j < total; ++j) {
    double x = 0.0;
    if (j < frames) {
      const float v = in[j * stride + channel];
      x = std::isfinite(v) ? v : 0.0;
    }
    w.history[w.historyWrite++] = x;
    const double y = w.outFifo[r - latency];
    if (j >= n)
      out[(j - n) * stride + channel] = static_cast<float>(y);
    if (++r >= n) {
      r = latency;
      g_ProcessFrame(w, c);
    }
    if (j > 0 && j < frames && j % dsp::kBlockFrames == 0 && !blocks.Step(j))
      return kCancelled;
  }
  return 0;
}
