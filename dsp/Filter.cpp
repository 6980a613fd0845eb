#include "dsp/Filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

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
//
// The recursion is bound by the latency of each section's feedback, so the
// work is arranged for the processor's parallelism without changing a
// single operation: every output is computed from the same values in the
// same order as the plain frame-by-frame cascade, so the results are the
// same bits.
//  - A pair of channels travels side by side in the two lanes of one
//    vector of doubles (a lone last channel runs in a plain double).
//  - The frames go through in chunks small enough to stay in the first
//    level cache: read once, converted to double, run through every
//    section, converted back and written once.
//  - Within a chunk, up to kGroup sections run as a pipeline: section k
//    works k frames behind section 0, so at each step the sections'
//    recursions are independent of each other and overlap in the
//    processor, their state held in registers.

// Two channels' samples side by side.
using Pair = double __attribute__((vector_size(16)));

constexpr int kMaxSections = ChebyshevDesign::kMaxPoles / 2;
constexpr int kGroup = 4;       // sections pipelined together
constexpr int kChunk = 1024;    // frames per chunk: 16 KiB of pairs

template <class V>
struct Coefficients {
  V a0, a1, a2, b1, b2;
};

// One section's memory: its last two inputs and outputs.
template <class V>
struct SectionState {
  V x1, x2, y1, y2;
};

template <class V>
inline V Splat(double v)
{
  if constexpr (std::is_same_v<V, Pair>)
    return Pair{v, v};
  else
    return v;
}

// A sample as a double, a non-finite one as 0, without a branch.
inline double Finite(float x)
{
  const double v = x;
  return v - v == 0.0 ? v : 0.0;
}

template <class V>
inline V Load(const float* p)
{
  if constexpr (std::is_same_v<V, Pair>)
    return Pair{Finite(p[0]), Finite(p[1])};
  else
    return Finite(p[0]);
}

template <class V>
inline void Store(float* p, V v)
{
  if constexpr (std::is_same_v<V, Pair>) {
    p[0] = static_cast<float>(v[0]);
    p[1] = static_cast<float>(v[1]);
  } else {
    p[0] = static_cast<float>(v);
  }
}

// kSections consecutive sections run as a pipeline over a chunk in place.
// The sequence u_k is section k's output (u_-1 the chunk's input); L, P and
// Q hold the latest three values of each u_k computed so far. At step t
// section k computes u_k[t - k] from u_(k-1)'s latest three and its own
// latest two; going from the last section down to the first, each reads
// its input's history before that is moved on.
template <int kSections, class V>
struct Pipeline {
  const Coefficients<V>* c;
  V inP, inQ;  // u_-1[t - 1], u_-1[t - 2]
  V L[kSections], P[kSections], Q[kSections];

  template <int K>
  inline V Section(V in)
  {
    V x0, x1, x2;
    if constexpr (K == 0) {
      x0 = in;
      x1 = inP;
      x2 = inQ;
    } else {
      x0 = L[K - 1];
      x1 = P[K - 1];
      x2 = Q[K - 1];
    }
    const Coefficients<V>& k = c[K];
    const V y = k.a0 * x0 + k.a1 * x1 + k.a2 * x2 + k.b1 * L[K] + k.b2 * P[K];
    Q[K] = P[K];
    P[K] = L[K];
    L[K] = y;
    return y;
  }

  // Sections kHigh down to kLow; the output of kHigh.
  template <int kLow, int kHigh>
  inline V Sections(V in)
  {
    const V y = Section<kHigh>(in);
    if constexpr (kHigh > kLow)
      Sections<kLow, kHigh - 1>(in);
    return y;
  }

  inline void TakeInput(V in)
  {
    inQ = inP;
    inP = in;
  }

  // The first kSections - 1 steps, while the pipeline fills.
  template <int T>
  inline void Fill(const V* buf)
  {
    if constexpr (T < kSections - 1) {
      Sections<0, T>(buf[T]);
      TakeInput(buf[T]);
      Fill<T + 1>(buf);
    }
  }

  // The last kSections - 1 steps, while it drains: section 0 is done.
  template <int J>
  inline void Drain(V* out)
  {
    if constexpr (J < kSections) {
      out[J - 1] = Sections<J, kSections - 1>(V{});
      Drain<J + 1>(out);
    }
  }

  void Run(V* buf, int len, SectionState<V>* state)
  {
    inP = state[0].x1;
    inQ = state[0].x2;
    for (int k = 0; k < kSections; ++k) {
      L[k] = state[k].y1;
      P[k] = state[k].y2;
      Q[k] = V{};
    }
    Fill<0>(buf);
    const Coefficients<V>* const coefficients = c;
    for (int t = kSections - 1; t < len; ++t) {
      // The coefficients are read from memory at each step, as operands of
      // the multiplications: held in registers they would push the state
      // out to the stack.
      c = coefficients;
      __asm__ volatile("" : "+r"(c));
      const V in = buf[t];
      buf[t - (kSections - 1)] = Sections<0, kSections - 1>(in);
      TakeInput(in);
    }
    Drain<1>(buf + len - (kSections - 1));
    state[0].x1 = inP;
    state[0].x2 = inQ;
    for (int k = 0; k < kSections; ++k) {
      if (k > 0) {
        state[k].x1 = L[k - 1];
        state[k].x2 = P[k - 1];
      }
      state[k].y1 = L[k];
      state[k].y2 = P[k];
    }
  }
};

template <int kSections, class V>
void RunSections(V* buf, int len, const Coefficients<V>* c, SectionState<V>* state)
{
  if constexpr (kSections > 1) {
    if (len < kSections) {
      // Too short to fill the pipeline: one section after the other.
      for (int k = 0; k < kSections; ++k)
        RunSections<1>(buf, len, c + k, state + k);
      return;
    }
  }
  if (len <= 0)
    return;
  Pipeline<kSections, V> pipeline;
  pipeline.c = c;
  pipeline.Run(buf, len, state);
}

// The whole cascade over a chunk in place, in groups of at most kGroup
// sections (a remainder of one section is avoided where the count allows).
template <class V>
void RunCascade(V* buf, int len, const Coefficients<V>* c, SectionState<V>* state, int sections)
{
  for (int q = 0; q < sections;) {
    const int left = sections - q;
    const int group = left == kGroup + 1 ? kGroup - 1 : std::min(left, kGroup);
    switch (group) {
      case 1:
        RunSections<1>(buf, len, c + q, state + q);
        break;
      case 2:
        RunSections<2>(buf, len, c + q, state + q);
        break;
      case 3:
        RunSections<3>(buf, len, c + q, state + q);
        break;
      default:
        RunSections<kGroup>(buf, len, c + q, state + q);
        break;
    }
    q += group;
  }
}

// One lane group (a channel pair or a lone channel) of frames: the inputs
// are frames inFirst .. inFirst + len - 1 (0 past the end); the outputs go
// to frames from outFirst, or nowhere when outFirst is negative.
template <class V>
void RunLanes(float* s, int n, int channel, int64_t frames, int64_t inFirst, int len, int64_t outFirst, V* buf,
              const Coefficients<V>* c, SectionState<V>* state, int sections)
{
  const int64_t inside = std::clamp<int64_t>(frames - inFirst, 0, len);
  const float* in = s + inFirst * n + channel;
  for (int64_t k = 0; k < inside; ++k)
    buf[k] = Load<V>(in + k * n);
  for (int64_t k = inside; k < len; ++k)
    buf[k] = V{};
  RunCascade(buf, len, c, state, sections);
  if (outFirst < 0)
    return;
  float* out = s + outFirst * n + channel;
  for (int k = 0; k < len; ++k)
    Store<V>(out + static_cast<int64_t>(k) * n, buf[k]);
}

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
  Coefficients<Pair> pairCoefficients[kMaxSections];
  Coefficients<double> coefficients[kMaxSections];
  for (int q = 0; q < sections; ++q) {
    const ChebyshevDesign::Section& sec = design.sections[q];
    pairCoefficients[q] = {Splat<Pair>(sec.a0), Splat<Pair>(sec.a1), Splat<Pair>(sec.a2), Splat<Pair>(sec.b1),
                           Splat<Pair>(sec.b2)};
    coefficients[q] = {sec.a0, sec.a1, sec.a2, sec.b1, sec.b2};
  }
  SectionState<Pair> pairState[CWave::kMaxChannels / 2][kMaxSections] = {};
  SectionState<double> loneState[kMaxSections] = {};
  alignas(16) Pair pairBuffer[kChunk];
  double loneBuffer[kChunk];
  const int pairs = n / 2;
  const bool lone = (n & 1) != 0;
  auto chunk = [&](int64_t inFirst, int len, int64_t outFirst) {
    for (int p = 0; p < pairs; ++p)
      RunLanes(s, n, 2 * p, frames, inFirst, len, outFirst, pairBuffer, pairCoefficients, pairState[p], sections);
    if (lone)
      RunLanes(s, n, n - 1, frames, inFirst, len, outFirst, loneBuffer, coefficients, loneState, sections);
  };
  for (int j = 0; j < order; j += kChunk)
    chunk(j, std::min(kChunk, order - j), -1);
  const CBlockProgress progress(wave.m_Progress, frames);
  for (int64_t b0 = 0; b0 < frames;) {
    const int64_t b1 = std::min(frames, b0 + kBlockFrames);
    for (int64_t i = b0; i < b1; i += kChunk)
      chunk(i + order, static_cast<int>(std::min<int64_t>(kChunk, b1 - i)), i);
    if (b0 < poles)
      std::fill(s + b0 * n, s + std::min<int64_t>(b1, poles) * n, 0.0f);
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
