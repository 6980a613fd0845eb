#include "dsp/Filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/BlockProgress.h"
#include "wave/Wave.h"

namespace {

using dsp::CBlockProgress;
using dsp::kBlockFrames;

inline double In(float x)
{
  return std::isfinite(x) ? static_cast<double>(x) : 0.0;
}

// The second-order recursion shared by the RC and band filters, every
// channel, frames 2 .. frames - 3:
// y[i] = a0 x[i + 2] + a1 x[i + 1] + a2 x[i] + b1 y[i - 1] + b2 y[i - 2].
// kChannels: the channel count when known at compile time (mono and stereo,
// the common cases, get loops the compiler can unroll), 0 otherwise.
template <int kChannels>
DspResult RunTwoPoleOf(CWave& wave, double a0, double a1, double a2, double b1, double b2)
{
  const int64_t frames = wave.m_nFrames;
  const int n = kChannels > 0 ? kChannels : wave.m_nChannels;
  if (frames < 5)
    return DspResult::kDone;
  float* s = wave.m_pSamples;
  double y1[CWave::kMaxChannels];
  double y2[CWave::kMaxChannels];
  for (int c = 0; c < n; ++c) {
    y2[c] = In(s[c]);
    y1[c] = In(s[n + c]);
  }
  const CBlockProgress progress(wave.m_Progress, frames);
  const int64_t last = frames - 3;
  for (int64_t b0 = 2; b0 <= last;) {
    const int64_t b1End = std::min(last + 1, b0 + kBlockFrames);
    for (int64_t i = b0; i < b1End; ++i) {
      float* row = s + i * n;
      for (int c = 0; c < n; ++c) {
        const double y = a0 * In(row[2 * n + c]) + a1 * In(row[n + c]) + a2 * In(row[c]) + b1 * y1[c] + b2 * y2[c];
        const float stored = static_cast<float>(y);
        row[c] = stored;
        y2[c] = y1[c];
        y1[c] = stored;
      }
    }
    b0 = b1End;
    if (b0 <= last && !progress.Step(b0))
      return DspResult::kCancelled;
  }
  return DspResult::kDone;
}

DspResult RunTwoPole(CWave& wave, double a0, double a1, double a2, double b1, double b2)
{
  switch (wave.m_nChannels) {
    case 1:
      return RunTwoPoleOf<1>(wave, a0, a1, a2, b1, b2);
    case 2:
      return RunTwoPoleOf<2>(wave, a0, a1, a2, b1, b2);
    default:
      return RunTwoPoleOf<0>(wave, a0, a1, a2, b1, b2);
  }
}

// The cascade of Chebyshev sections; see CFilter::Chebyshev.
template <int kChannels>
DspResult RunChebyshev(CWave& wave, const ChebyshevDesign& design, int poles)
{
  const int64_t frames = wave.m_nFrames;
  const int n = kChannels > 0 ? kChannels : wave.m_nChannels;
  float* s = wave.m_pSamples;
  const int order = design.nOrder;
  const int sections = design.nSections;
  // The output at frame i is the textbook cascade's output at i + order:
  // the cascade first takes frames 0 .. order - 1, then at frame i reads
  // frame i + order (0 past the end) before frame i is written. The first
  // `poles` outputs are 0.
  double state[CWave::kMaxChannels][ChebyshevDesign::kMaxPoles / 2][4] = {};
  auto step = [&](int c, double v) {
    for (int q = 0; q < sections; ++q) {
      const ChebyshevDesign::Section& sec = design.sections[q];
      double* st = state[c][q];  // x[n - 1], x[n - 2], y[n - 1], y[n - 2]
      const double y = sec.a0 * v + sec.a1 * st[0] + sec.a2 * st[1] + sec.b1 * st[2] + sec.b2 * st[3];
      st[1] = st[0];
      st[0] = v;
      st[3] = st[2];
      st[2] = y;
      v = y;
    }
    return v;
  };
  for (int64_t j = 0; j < order; ++j)
    for (int c = 0; c < n; ++c)
      step(c, j < frames ? In(s[j * n + c]) : 0.0);
  const CBlockProgress progress(wave.m_Progress, frames);
  for (int64_t b0 = 0; b0 < frames;) {
    const int64_t b1 = std::min(frames, b0 + kBlockFrames);
    for (int64_t i = b0; i < b1; ++i) {
      float* row = s + i * n;
      const float* ahead = i + order < frames ? s + (i + order) * n : nullptr;
      for (int c = 0; c < n; ++c) {
        const double y = step(c, ahead ? In(ahead[c]) : 0.0);
        row[c] = i < poles ? 0.0f : static_cast<float>(y);
      }
    }
    b0 = b1;
    if (b0 < frames && !progress.Step(b0))
      return DspResult::kCancelled;
  }
  return DspResult::kDone;
}

}  // namespace

bool CFilter::HasSound() const
{
  return m_pWave != nullptr && m_pWave->m_nChannels >= 1 && m_pWave->m_nChannels <= CWave::kMaxChannels &&
         m_pWave->m_nFrames > 0 && m_pWave->m_pSamples != nullptr;
}

DspResult CFilter::MovingAverage(int n)
{
  if (n <= 0 || !HasSound())
    return DspResult::kRefused;
  CWave& wave = *m_pWave;
  const int64_t frames = wave.m_nFrames;
  const int channels = wave.m_nChannels;
  const int64_t span = n;
  const double dn = n;
  float* s = wave.m_pSamples;
  int enabled[CWave::kMaxChannels];
  int count = 0;
  for (int c = 0; c < channels; ++c)
    if (wave.IsChannelEnabled(c))
      enabled[count++] = c;

  double previous[CWave::kMaxChannels];  // the input of the frame before
  for (int j = 0; j < count; ++j) {
    const int c = enabled[j];
    previous[j] = In(s[c]);
    double sum = 0.0;
    for (int64_t k = 0; k < std::min(span, frames); ++k)
      sum += In(s[k * channels + c]) / dn;
    s[c] = static_cast<float>(sum);
  }
  const CBlockProgress progress(wave.m_Progress, frames);
  for (int64_t b0 = 1; b0 < frames;) {
    const int64_t b1 = std::min(frames, b0 + kBlockFrames);
    for (int64_t i = b0; i < b1; ++i) {
      float* row = s + i * channels;
      const float* ahead = i + span - 1 < frames ? s + (i + span - 1) * channels : nullptr;
      for (int j = 0; j < count; ++j) {
        const int c = enabled[j];
        const double input = In(row[c]);
        // The running sum restarts each step from the stored 32-bit output.
        double y = static_cast<double>(row[c - channels]) - previous[j] / dn;
        if (ahead)
          y += In(ahead[c]) / dn;
        previous[j] = input;
        row[c] = static_cast<float>(y);
      }
    }
    b0 = b1;
    if (b0 < frames && !progress.Step(b0))
      return DspResult::kCancelled;
  }
  return DspResult::kDone;
}

DspResult CFilter::RcFilter(bool lowPass, float constant)
{
  if (!(constant >= 0.0f && constant <= 1.0f) || !HasSound())
    return DspResult::kRefused;
  const double c = constant;
  if (lowPass)
    return RunTwoPole(*m_pWave, 1.0 - c, 0.0, 0.0, c, 0.0);
  return RunTwoPole(*m_pWave, (1.0 + c) / 2.0, -(1.0 + c) / 2.0, 0.0, c, 0.0);
}

DspResult CFilter::BandPass(float centre, float bandwidth, bool pass)
{
  // R = 1 - 3 BW must stay inside (0, 1) for the poles to be stable.
  if (!(centre > 0.0f && centre < 0.5f) || !(bandwidth > 0.0f && static_cast<double>(bandwidth) < 1.0 / 3.0) ||
      !HasSound())
    return DspResult::kRefused;
  const double r = 1.0 - 3.0 * static_cast<double>(bandwidth);
  const double cosine = std::cos(2.0 * std::numbers::pi * static_cast<double>(centre));
  const double k = (1.0 - 2.0 * r * cosine + r * r) / (2.0 - 2.0 * cosine);
  const double b1 = 2.0 * r * cosine;
  const double b2 = -r * r;
  if (pass)
    return RunTwoPole(*m_pWave, 1.0 - k, 2.0 * (k - r) * cosine, r * r - k, b1, b2);
  return RunTwoPole(*m_pWave, k, -2.0 * k * cosine, k, b1, b2);
}

bool CFilter::DesignChebyshev(int poles, double cutoff, double ripple, int type, ChebyshevDesign& design)
{
  if (poles < 0 || poles > ChebyshevDesign::kMaxPoles || !(cutoff > 0.0 && cutoff < 0.5) ||
      !(ripple >= 0.0 && ripple < 100.0) || (type != 0 && type != 1))
    return false;
  design = ChebyshevDesign{};
  design.nPoles = poles;
  design.nSections = poles / 2;
  design.nOrder = 2 * design.nSections;
  const bool highPass = type == 1;
  const double np = poles;
  const double pi = std::numbers::pi;

  double A[ChebyshevDesign::kMaxPoles + 2] = {};
  double B[ChebyshevDesign::kMaxPoles + 2] = {};
  A[2] = 1.0;
  B[2] = 1.0;
  for (int p = 1; p <= design.nSections; ++p) {
    double rp = -std::cos(pi / (2.0 * np) + (p - 1) * pi / np);
    double ip = std::sin(pi / (2.0 * np) + (p - 1) * pi / np);
    if (ripple != 0.0) {
      const double es = std::sqrt(std::pow(100.0 / (100.0 - ripple), 2.0) - 1.0);
      const double vx = (1.0 / np) * std::log(1.0 / es + std::sqrt(1.0 / (es * es) + 1.0));
      double kx = (1.0 / np) * std::log(1.0 / es + std::sqrt(1.0 / (es * es) - 1.0));
      kx = (std::exp(kx) + std::exp(-kx)) / 2.0;
      rp = rp * ((std::exp(vx) - std::exp(-vx)) / 2.0) / kx;
      ip = ip * ((std::exp(vx) + std::exp(-vx)) / 2.0) / kx;
    }
    const double t = 2.0 * std::tan(0.5);
    const double w = 2.0 * pi * cutoff;
    const double m = rp * rp + ip * ip;
    double d = 4.0 - 4.0 * rp * t + m * t * t;
    const double x0 = t * t / d;
    const double x1 = 2.0 * t * t / d;
    const double x2 = t * t / d;
    const double y1 = (8.0 - 2.0 * m * t * t) / d;
    const double y2 = (-4.0 - 4.0 * rp * t - m * t * t) / d;
    const double k = highPass ? -std::cos(w / 2.0 + 0.5) / std::cos(w / 2.0 - 0.5)
                              : std::sin(0.5 - w / 2.0) / std::sin(w / 2.0 + 0.5);
    d = 1.0 + y1 * k - y2 * k * k;
    const double a0 = (x0 - x1 * k + x2 * k * k) / d;
    double a1 = (-2.0 * x0 * k + x1 + x1 * k * k - 2.0 * x2 * k) / d;
    const double a2 = (x0 * k * k - x1 * k + x2) / d;
    double b1 = (2.0 * k + y1 + y1 * k * k - 2.0 * y2 * k) / d;
    const double b2 = (-k * k - y1 * k + y2) / d;
    if (highPass) {
      a1 = -a1;
      b1 = -b1;
    }
    const double gain = highPass ? (a0 - a1 + a2) / (1.0 + b1 - b2) : (a0 + a1 + a2) / (1.0 - b1 - b2);
    design.sections[p - 1] = {a0 / gain, a1 / gain, a2 / gain, b1, b2};

    double ta[ChebyshevDesign::kMaxPoles + 2];
    double tb[ChebyshevDesign::kMaxPoles + 2];
    std::copy(A, A + ChebyshevDesign::kMaxPoles + 2, ta);
    std::copy(B, B + ChebyshevDesign::kMaxPoles + 2, tb);
    for (int i = 2; i < ChebyshevDesign::kMaxPoles + 2; ++i) {
      A[i] = a0 * ta[i] + a1 * ta[i - 1] + a2 * ta[i - 2];
      B[i] = tb[i] - b1 * tb[i - 1] - b2 * tb[i - 2];
    }
  }
  B[2] = 0.0;
  for (int i = 0; i < ChebyshevDesign::kMaxPoles; ++i) {
    A[i] = A[i + 2];
    B[i] = -B[i + 2];
  }
  // The textbook normalisation of the expanded form, kept for comparison.
  double sa = 0.0;
  double sb = 0.0;
  for (int i = 0; i < ChebyshevDesign::kMaxPoles; ++i) {
    const double sign = highPass && (i & 1) ? -1.0 : 1.0;
    sa += sign * A[i];
    sb += sign * B[i];
  }
  const double expandedGain = sa / (1.0 - sb);
  for (int i = 0; i < ChebyshevDesign::kMaxPoles; ++i) {
    design.a[i] = A[i] / expandedGain;
    design.b[i] = B[i];
  }
  // A ripple past about 29 % has no real ellipse to warp the poles onto:
  // such a design is refused rather than run with NaN coefficients.
  for (int q = 0; q < design.nSections; ++q) {
    const ChebyshevDesign::Section& sec = design.sections[q];
    if (!std::isfinite(sec.a0) || !std::isfinite(sec.a1) || !std::isfinite(sec.a2) || !std::isfinite(sec.b1) ||
        !std::isfinite(sec.b2))
      return false;
  }
  return true;
}

DspResult CFilter::Chebyshev(int poles, float cutoff, float ripple, int type)
{
  ChebyshevDesign design;
  if (!HasSound() || !DesignChebyshev(poles, cutoff, ripple, type, design))
    return DspResult::kRefused;
  CWave& wave = *m_pWave;
  switch (wave.m_nChannels) {
    case 1:
      return RunChebyshev<1>(wave, design, poles);
    case 2:
      return RunChebyshev<2>(wave, design, poles);
    default:
      return RunChebyshev<0>(wave, design, poles);
  }
}
