// Resampling and pitch shift of a whole sound: index mapping, six
// interpolation kernels, and a windowed-sinc low-pass for downsampling.
// Every converter reads the sound as it was before it began and leaves it
// untouched when it refuses.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "wave/Wave.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSemitone = 1.0594630943592953;  // 2^(1/12)
constexpr double kCent = 1.0005777895065548;     // 2^(1/1200)

// Progress is handed on after each run of this many output frames (one call
// per frame, in order); the band-limited workers take runs of this size.
constexpr int64_t kRunFrames = 8192;
constexpr int kMaxThreads = 8;

// A rate the container can hold after truncation: at least 1 Hz and within
// 32 bits. NaN fails both tests.
bool IsHoldableRate(double rate)
{
  return rate >= 1.0 && rate < 2147483648.0;
}

// Reports k / M for every output frame k on the calling thread. The
// converters hand over finished runs of frames, so a frame costs one
// multiplication and the call.
class CFrameProgress {
public:
  CFrameProgress(const ProgressCallback& progress, int64_t frames)
      : m_Progress(progress), m_dScale(frames > 0 ? 1.0 / static_cast<double>(frames) : 0.0)
  {
  }
  // The owner's cancel query, asked once per run of frames.
  bool Cancelled() const { return m_Progress.IsCancelled(); }
  void Done(int64_t from, int64_t to) const
  {
    if (!m_Progress.pfn)
      return;
    for (int64_t k = from; k < to; ++k)
      m_Progress.pfn(static_cast<float>(static_cast<double>(k) * m_dScale), m_Progress.context);
  }

private:
  ProgressCallback m_Progress;
  double m_dScale;
};

// --- Interpolation kernels ----------------------------------------------------
// Each takes the source samples s[0..kWidth) from the frame at or before the
// position and the fractional position t. The polynomials are the ones
// through (m, s_m), in monomial form from the forward differences. T is a
// double, or a pair of them for the two channels of a stereo frame: every
// lane goes through the same operations, so both give the same bits.

struct CLinear {
  static constexpr int kWidth = 2;
  template <typename T> static T At(const T* s, T t) { return s[0] + t * (s[1] - s[0]); }
};

// A cubic through s1 at t = 0 and s2 at t = 1.
struct CSpline {
  static constexpr int kWidth = 4;
  template <typename T> static T At(const T* s, T t)
  {
    const T a = s[3] - s[2] - s[0] + s[1];
    return a * t * t * t + (s[0] - s[1] - a) * t * t + (s[2] - s[0]) * t + s[1];
  }
};

// The parabola through (0, s0), (1, s1), (2, s2) at 1 + t.
struct CSecondDegree {
  static constexpr int kWidth = 3;
  template <typename T> static T At(const T* s, T t)
  {
    const T c2 = (s[2] - 2.0 * s[1] + s[0]) * 0.5;
    const T c1 = (s[2] - s[0]) * 0.5;
    return (c2 * t + c1) * t + s[1];
  }
};

// Divisions by 3, 6, 24 and 120 are multiplications by their reciprocals:
// the value differs in the last bit of a double at most, far below the
// float it is stored as, and the kernels run several times faster.
constexpr double k1_3 = 1.0 / 3.0;
constexpr double k1_6 = 1.0 / 6.0;
constexpr double k1_24 = 1.0 / 24.0;
constexpr double k1_120 = 1.0 / 120.0;

struct CThirdDegree {
  static constexpr int kWidth = 4;
  template <typename T> static T At(const T* s, T t)
  {
    const T d1 = s[1] - s[0];
    const T d2 = s[2] - 2.0 * s[1] + s[0];
    const T d3 = s[3] - 3.0 * s[2] + 3.0 * s[1] - s[0];
    const T c3 = d3 * k1_6;
    const T c2 = d2 * 0.5 - d3 * 0.5;
    const T c1 = d1 - d2 * 0.5 + d3 * k1_3;
    return ((c3 * t + c2) * t + c1) * t + s[0];
  }
};

struct CFourthDegree {
  static constexpr int kWidth = 5;
  template <typename T> static T At(const T* s, T t)
  {
    const T d1 = s[1] - s[0];
    const T d2 = s[2] - 2.0 * s[1] + s[0];
    const T d3 = s[3] - 3.0 * s[2] + 3.0 * s[1] - s[0];
    const T d4 = s[4] - 4.0 * s[3] + 6.0 * s[2] - 4.0 * s[1] + s[0];
    const T c4 = d4 * k1_24;
    const T c3 = d3 * k1_6 - d4 * 0.25;
    const T c2 = d2 * 0.5 - d3 * 0.5 + 11.0 * d4 * k1_24;
    const T c1 = d1 - d2 * 0.5 + d3 * k1_3 - d4 * 0.25;
    return (((c4 * t + c3) * t + c2) * t + c1) * t + s[0];
  }
};

struct CFifthDegree {
  static constexpr int kWidth = 6;
  template <typename T> static T At(const T* s, T t)
  {
    const T c5 = (s[5] - 5.0 * s[4] + 10.0 * s[3] - 10.0 * s[2] + 5.0 * s[1] - s[0]) * k1_120;
    const T c4 = s[0] * 0.125 + (26.0 * s[2] + 11.0 * s[4] - 2.0 * s[5] - 14.0 * s[1]) * k1_24 - s[3];
    const T c3 = 0.5 * s[1] + (s[3] - s[0]) * k1_6 - 0.5 * s[2] - 25.0 * c5 - 6.0 * c4;
    const T c2 = 0.5 * s[0] + 0.5 * s[2] - s[1] - 15.0 * c5 - 7.0 * c4 - 3.0 * c3;
    const T c1 = s[1] - s[0] - c5 - c4 - c3 - c2;
    return ((((c5 * t + c4) * t + c3) * t + c2) * t + c1) * t + s[0];
  }
};

// Two doubles in one register: the channels of a stereo frame.
using Pair = double __attribute__((vector_size(16)));

// Where output frame k comes from: source frame i and the fraction t.
struct SourcePosition {
  int64_t i;
  double t;
};

inline SourcePosition PositionOf(int64_t k, double step)
{
  const double pos = static_cast<double>(k) * step;
  const auto i = static_cast<int64_t>(pos);
  return {i, pos - static_cast<double>(i)};
}

// Output frames [from, to) into dst from the n-frame source src. dst may be
// src when every output frame reads only source frames at or after its own
// place (downsampling): a frame's channels are written in order, after
// the reads of the earlier channels. kFixedChannels 0 takes the runtime count.
template <typename Kernel, int kFixedChannels>
void Interpolate(const float* src, int64_t n, int runtimeChannels, float* dst, int64_t from, int64_t to,
                 double step)
{
  constexpr int kWidth = Kernel::kWidth;
  const int channels = kFixedChannels ? kFixedChannels : runtimeChannels;
  for (int64_t k = from; k < to; ++k) {
    const SourcePosition at = PositionOf(k, step);
    const float* p = src + at.i * channels;
    float* out = dst + k * channels;
    // Samples past the end count as 0.0.
    const int64_t inside = std::clamp<int64_t>(n - at.i, 0, kWidth);
    if constexpr (kFixedChannels == 2) {
      Pair s[kWidth];
      for (int m = 0; m < kWidth; ++m)
        s[m] = m < inside ? Pair{p[2 * m], p[2 * m + 1]} : Pair{0.0, 0.0};
      const Pair value = Kernel::At(s, Pair{at.t, at.t});
      out[0] = static_cast<float>(value[0]);
      out[1] = static_cast<float>(value[1]);
    } else {
      double s[kWidth];
      for (int c = 0; c < channels; ++c) {
        for (int m = 0; m < kWidth; ++m)
          s[m] = m < inside ? p[m * channels + c] : 0.0;
        out[c] = static_cast<float>(Kernel::At(s, at.t));
      }
    }
  }
}

template <typename Kernel>
void Interpolate(const float* src, int64_t n, int channels, float* dst, int64_t from, int64_t to, double step)
{
  if (channels == 1)
    Interpolate<Kernel, 1>(src, n, 1, dst, from, to, step);
  else if (channels == 2)
    Interpolate<Kernel, 2>(src, n, 2, dst, from, to, step);
  else
    Interpolate<Kernel, 0>(src, n, channels, dst, from, to, step);
}

void MapIndices(const float* src, int64_t n, int channels, float* dst, int64_t from, int64_t to, double step)
{
  for (int64_t k = from; k < to; ++k) {
    const int64_t i = std::min(PositionOf(k, step).i, n - 1);
    const float* p = src + i * channels;
    float* out = dst + k * channels;
    for (int c = 0; c < channels; ++c)
      out[c] = p[c];
  }
}

// --- Output frames in runs -----------------------------------------------------

// How a run of conversions ended: every frame written, the bookkeeping
// could not be allocated (nothing written), or the owner cancelled (some
// frames written, the rest not).
enum class RunEnd { kDone, kNoMemory, kCancelled };

// The threads a conversion of `frames` output frames runs on when asked for
// `requested` (0 or less: one per core), at most one per run and kMaxThreads.
int ThreadsFor(int64_t frames, int requested)
{
  if (requested <= 0)
    requested = static_cast<int>(std::thread::hardware_concurrency());
  const int64_t runs = (frames + kRunFrames - 1) / kRunFrames;
  return static_cast<int>(std::clamp<int64_t>(requested, 1, std::clamp<int64_t>(runs, 1, kMaxThreads)));
}

// Output frames [from, to) in runs of kRunFrames: work(thread, a, b) for
// each run [a, b), on `threads` threads, the calling thread being thread 0.
// Runs are independent and each frame depends on nothing but the source,
// so the result does not depend on the threads. Progress goes out on the
// calling thread, frame by frame and in order, as runs finish. The cancel
// query is asked on the calling thread before each run it takes and after
// each report; once it answers true no further run starts.
template <typename Work>
RunEnd RunInRuns(int64_t from, int64_t to, int threads, const CFrameProgress& progress, Work work)
{
  const int64_t runs = to > from ? (to - from + kRunFrames - 1) / kRunFrames : 0;
  auto first = [from](int64_t r) { return from + r * kRunFrames; };
  auto last = [from, to](int64_t r) { return std::min(to, from + (r + 1) * kRunFrames); };
  if (threads <= 1 || runs <= 1) {
    for (int64_t r = 0; r < runs; ++r) {
      if (progress.Cancelled())
        return RunEnd::kCancelled;
      work(0, first(r), last(r));
      progress.Done(first(r), last(r));
    }
    return RunEnd::kDone;
  }
  std::unique_ptr<std::atomic<bool>[]> done(new (std::nothrow) std::atomic<bool>[static_cast<size_t>(runs)]);
  if (!done)
    return RunEnd::kNoMemory;
  for (int64_t r = 0; r < runs; ++r)
    done[r].store(false, std::memory_order_relaxed);
  std::atomic<int64_t> next{0};
  std::atomic<bool> stop{false};
  // Takes the next run; false when none is left or the work was cancelled.
  auto takeRun = [&](int thread) {
    if (stop.load(std::memory_order_relaxed))
      return false;
    const int64_t r = next.fetch_add(1, std::memory_order_relaxed);
    if (r >= runs)
      return false;
    work(thread, first(r), last(r));
    done[r].store(true, std::memory_order_release);
    return true;
  };

  std::vector<std::thread> helpers;
  try {
    helpers.reserve(static_cast<size_t>(threads - 1));
    for (int t = 1; t < threads; ++t)
      helpers.emplace_back([&takeRun, t] {
        while (takeRun(t)) {
        }
      });
  } catch (...) {
    // Fewer helpers than asked for: the calling thread takes what is left.
  }

  auto cancelled = [&] {
    if (progress.Cancelled())
      stop.store(true, std::memory_order_relaxed);
    return stop.load(std::memory_order_relaxed);
  };
  int64_t reported = 0;
  auto reportFinished = [&](bool all) {
    while (reported < runs && (all || done[reported].load(std::memory_order_acquire))) {
      if (cancelled())
        return;
      progress.Done(first(reported), last(reported));
      ++reported;
    }
  };
  while (!cancelled() && takeRun(0))
    reportFinished(false);
  for (std::thread& helper : helpers)
    helper.join();
  // The helpers may have finished every run meanwhile: the reports of the
  // rest still ask the query, and nothing has been handed over yet.
  reportFinished(true);
  return stop.load(std::memory_order_relaxed) ? RunEnd::kCancelled : RunEnd::kDone;
}

// kNoMemory also for an unknown type.
RunEnd Convert(const float* src, int64_t n, int channels, float* dst, int64_t from, int64_t to, double step,
               bool interpolate, int type, int threads, const CFrameProgress& progress)
{
  auto run = [&](auto kernel) {
    using Kernel = decltype(kernel);
    return RunInRuns(from, to, threads, progress, [&](int, int64_t a, int64_t b) {
      Interpolate<Kernel>(src, n, channels, dst, a, b, step);
    });
  };
  if (!interpolate)
    return RunInRuns(from, to, threads, progress,
                     [&](int, int64_t a, int64_t b) { MapIndices(src, n, channels, dst, a, b, step); });
  switch (type) {
  case CWave::kLinear: return run(CLinear{});
  case CWave::kSpline: return run(CSpline{});
  case CWave::kSecondDegree: return run(CSecondDegree{});
  case CWave::kThirdDegree: return run(CThirdDegree{});
  case CWave::kFourthDegree: return run(CFourthDegree{});
  case CWave::kFifthDegree: return run(CFifthDegree{});
  default: return RunEnd::kNoMemory;
  }
}

// --- Band-limited conversion --------------------------------------------------

// The taps of one phase from the four table rows (see CSincTaps) and the
// cosines and sines of the phase's two angles. Vectorized for the widest
// registers the processor has; the result does not depend on them (no
// fused operations, the same operations per tap).
__attribute__((target_clones("avx2", "default"))) void FillTaps(const double* table, int count, int half,
                                                                double fc, double phase, double cb, double sb,
                                                                double cy, double sy, double* weights)
{
  const double* cosWindowTable = table;
  const double* sinWindowTable = table + count;
  const double* cosXTable = sinWindowTable + count;
  const double* sinXTable = cosXTable + count;
  for (int q = 0; q < count; ++q) {
    const double d = (q - half) - phase;
    const double cosWindow = cosWindowTable[q] * cb + sinWindowTable[q] * sb;
    const double w = 0.5 - 0.5 * cosWindow;
    const double x = kPi * fc * d;
    const double sinX = sinXTable[q] * cy - cosXTable[q] * sy;
    weights[q] = fc * w * (sinX / x);
  }
}

// The windowed-sinc taps of one output frame. The frame's centre in source
// frames splits into base + phase (0 <= phase < 1); tap q reads source frame
// base + q - half at distance d = q - half - phase and weighs
// fc x w(d) x sinc(pi fc d), w the Hann window 0.5 - 0.5 cos(2 pi (d / taps
// + 0.5)). The cosine and sine of each tap come from tables through the
// angle-difference identities, so a frame costs two sine-cosine pairs and a
// few operations per tap; with phase 0 the tables give the exact angles.
class CSincTaps {
public:
  bool Init(int taps, double fc)
  {
    m_nTaps = taps;
    m_nHalf = taps / 2;
    m_nCount = 2 * m_nHalf;
    m_dFc = fc;
    m_pTable.reset(new (std::nothrow) double[4 * static_cast<size_t>(m_nCount)]);
    if (!m_pTable)
      return false;
    for (int q = 0; q < m_nCount; ++q) {
      const double j = q - m_nHalf;
      const double window = 2.0 * kPi * (j / m_nTaps + 0.5);
      const double x = kPi * m_dFc * j;
      m_pTable[q] = std::cos(window);
      m_pTable[m_nCount + q] = std::sin(window);
      m_pTable[2 * m_nCount + q] = std::cos(x);
      m_pTable[3 * m_nCount + q] = std::sin(x);
    }
    return true;
  }
  int Count() const { return m_nCount; }
  int Half() const { return m_nHalf; }

  void Compute(double phase, double* weights) const
  {
    const double b = 2.0 * kPi * (phase / m_nTaps);
    const double y = kPi * m_dFc * phase;
    const double cb = std::cos(b), sb = std::sin(b);
    const double cy = std::cos(y), sy = std::sin(y);
    FillTaps(m_pTable.get(), m_nCount, m_nHalf, m_dFc, phase, cb, sb, cy, sy, weights);
    // x is 0 only at d = 0, the centre tap of phase 0, where sinc is 1.
    if (phase == 0.0) {
      const double w = 0.5 - 0.5 * m_pTable[m_nHalf];
      weights[m_nHalf] = m_dFc * w * 1.0;
    }
  }

private:
  int m_nTaps = 0;
  int m_nHalf = 0;
  int m_nCount = 0;
  double m_dFc = 0.0;
  // Four rows of one entry per tap: cos and sin of the window angle at
  // d = j, cos and sin of pi fc j.
  std::unique_ptr<double[]> m_pTable;
};

// out[c] = sum over q < count of w[q] x src[q x channels + c], in double,
// four partial sums per channel.
template <int kFixedChannels>
void ApplyTaps(const float* src, const double* w, int count, int runtimeChannels, float* out)
{
  const int channels = kFixedChannels ? kFixedChannels : runtimeChannels;
  for (int c = 0; c < channels; ++c) {
    const float* p = src + c;
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int q = 0;
    for (; q + 4 <= count; q += 4) {
      s0 += w[q] * p[q * channels];
      s1 += w[q + 1] * p[(q + 1) * channels];
      s2 += w[q + 2] * p[(q + 2) * channels];
      s3 += w[q + 3] * p[(q + 3) * channels];
    }
    for (; q < count; ++q)
      s0 += w[q] * p[q * channels];
    out[c] = static_cast<float>((s0 + s1) + (s2 + s3));
  }
}

// The same sums for a stereo window, both channels in one pass (the pairs
// of partial sums vectorize, for the widest registers there are; each
// partial sum keeps its order, so the result is the same on every
// processor).
__attribute__((target_clones("avx2", "default"))) void ApplyTapsStereo(const float* src, const double* w,
                                                                       int count, float* out)
{
  double l0 = 0.0, r0 = 0.0, l1 = 0.0, r1 = 0.0, l2 = 0.0, r2 = 0.0, l3 = 0.0, r3 = 0.0;
  int q = 0;
  for (; q + 4 <= count; q += 4) {
    const float* p = src + 2 * q;
    l0 += w[q] * p[0];
    r0 += w[q] * p[1];
    l1 += w[q + 1] * p[2];
    r1 += w[q + 1] * p[3];
    l2 += w[q + 2] * p[4];
    r2 += w[q + 2] * p[5];
    l3 += w[q + 3] * p[6];
    r3 += w[q + 3] * p[7];
  }
  for (; q < count; ++q) {
    l0 += w[q] * src[2 * q];
    r0 += w[q] * src[2 * q + 1];
  }
  out[0] = static_cast<float>((l0 + l1) + (l2 + l3));
  out[1] = static_cast<float>((r0 + r1) + (r2 + r3));
}

struct BandLimitedJob {
  const float* src;
  int64_t n;
  int channels;
  float* dst;
  double fc;
  const CSincTaps* taps;
};

// Output frames [from, to). weights holds the taps of lastPhase; they are
// computed again only when the phase changes (never, for whole-number
// ratios).
void RunFrames(const BandLimitedJob& job, double* weights, double& lastPhase, int64_t from, int64_t to)
{
  const int half = job.taps->Half();
  const int count = job.taps->Count();
  const int channels = job.channels;
  for (int64_t k = from; k < to; ++k) {
    const double centre = static_cast<double>(k) / job.fc;
    const double base = std::floor(centre);
    const double phase = centre - base;
    if (phase != lastPhase) {
      job.taps->Compute(phase, weights);
      lastPhase = phase;
    }
    const int64_t first = static_cast<int64_t>(base) - half;
    const int64_t qlo = std::max<int64_t>(0, -first);
    const int64_t qhi = std::min<int64_t>(count, job.n - first);
    float* out = job.dst + k * channels;
    if (qhi <= qlo) {
      std::fill(out, out + channels, 0.0f);
      continue;
    }
    const float* src = job.src + (first + qlo) * channels;
    const auto used = static_cast<int>(qhi - qlo);
    if (channels == 1)
      ApplyTaps<1>(src, weights + qlo, used, 1, out);
    else if (channels == 2)
      ApplyTapsStereo(src, weights + qlo, used, out);
    else
      ApplyTaps<0>(src, weights + qlo, used, channels, out);
  }
}

// The m output frames of the job on `threads` threads, each with taps of
// its own.
RunEnd RunBandLimited(const BandLimitedJob& job, int64_t m, int threads, const CFrameProgress& progress)
{
  const size_t count = static_cast<size_t>(job.taps->Count());
  std::unique_ptr<double[]> weights(new (std::nothrow) double[count * static_cast<size_t>(threads)]);
  std::unique_ptr<double[]> phases(new (std::nothrow) double[static_cast<size_t>(threads)]);
  if (!weights || !phases)
    return RunEnd::kNoMemory;
  std::fill(phases.get(), phases.get() + threads, std::numeric_limits<double>::quiet_NaN());
  return RunInRuns(0, m, threads, progress, [&](int thread, int64_t a, int64_t b) {
    RunFrames(job, weights.get() + count * static_cast<size_t>(thread), phases[thread], a, b);
  });
}

}  // namespace

bool CWave::Resample(double newRate, bool interpolate, int type)
{
  m_bCancelled = false;
  const double oldRate = m_nSampleRate;
  const bool converted = type == kBandLimited && interpolate
                             ? ResampleBandLimited(newRate, kBandLimitedTaps)
                             : ResampleInterpolated(newRate, interpolate, type);
  if (!converted)
    return false;
  // Positions move by the ratio; one that truncation leaves on or past the
  // new end goes to the last frame.
  const double ratio = oldRate / newRate;
  const int last = m_nFrames - 1;
  m_Loops.Scale(ratio);
  m_Loops.ClampToFrame(last);
  m_Markers.Scale(ratio);
  m_Markers.ClampToFrame(last);
  m_Automation.SetLength(m_nFrames);
  m_Automation.Scale(ratio);
  return true;
}

bool CWave::ResampleInterpolated(double newRate, bool interpolate, int type, int threads)
{
  m_bCancelled = false;
  if (newRate == m_nSampleRate)
    return true;
  if (!IsHoldableRate(newRate) || m_nSampleRate <= 0)
    return false;
  if (interpolate && (type < kLinear || type > kFifthDegree))
    return false;
  const double step = m_nSampleRate / newRate;
  const int64_t n = m_nFrames;
  const double target = std::trunc(static_cast<double>(n) / step);
  if (target > static_cast<double>(kMaxFrames) || (n > 0 && target < 1.0))
    return false;
  const auto m = static_cast<int64_t>(target);
  const int channels = m_nChannels;
  const CFrameProgress progress(m_Progress, m);

  // The output goes to a block of its own and the source stays whole until
  // the end, so that a cancelled conversion leaves the sound as it was.
  const size_t count = static_cast<size_t>(m) * static_cast<size_t>(channels);
  float* block = nullptr;
  if (count > 0) {
    block = static_cast<float*>(std::malloc(count * sizeof(float)));
    if (!block) {
      ReportError("Memory allocation error");
      return false;
    }
  }
  RunEnd end = RunEnd::kDone;
  if (newRate > m_nSampleRate) {
    end = Convert(m_pSamples, n, channels, block, 0, m, step, interpolate, type, ThreadsFor(m, threads),
                  progress);
  } else if (n > 0) {
    // Downsampling, on one thread. Frame 0 keeps source frame 0.
    std::copy(m_pSamples, m_pSamples + channels, block);
    end = Convert(m_pSamples, n, channels, block, 1, m, step, interpolate, type, 1, progress);
  }
  if (end != RunEnd::kDone) {
    std::free(block);
    if (end == RunEnd::kCancelled)
      m_bCancelled = true;
    else
      ReportError("Memory allocation error");
    return false;
  }
  if (n > 0)
    AdoptSamples(block, count);
  else
    std::free(block);
  m_nSampleRate = static_cast<int32_t>(newRate);
  m_nFrames = static_cast<int32_t>(m);
  return true;
}

bool CWave::ResampleBandLimited(double newRate, int taps, int threads)
{
  m_bCancelled = false;
  if (newRate == m_nSampleRate)
    return true;
  if (!IsHoldableRate(newRate) || m_nSampleRate <= 0 || newRate > m_nSampleRate || taps < 2)
    return false;
  const double fc = newRate / m_nSampleRate;
  const int64_t n = m_nFrames;
  const auto m = static_cast<int64_t>(static_cast<double>(n) * fc);
  if (n > 0 && m < 1)
    return false;
  CSincTaps sinc;
  const size_t count = static_cast<size_t>(m) * m_nChannels;
  float* block = count > 0 ? static_cast<float*>(std::malloc(count * sizeof(float))) : nullptr;
  if (!sinc.Init(taps, fc) || (count > 0 && !block)) {
    std::free(block);
    ReportError("Memory allocation error");
    return false;
  }
  const BandLimitedJob job{m_pSamples, n, m_nChannels, block, fc, &sinc};
  const RunEnd end = RunBandLimited(job, m, ThreadsFor(m, threads), CFrameProgress(m_Progress, m));
  if (end != RunEnd::kDone) {
    std::free(block);
    if (end == RunEnd::kCancelled)
      m_bCancelled = true;
    else
      ReportError("Memory allocation error");
    return false;
  }
  AdoptSamples(block, count);
  m_nSampleRate = static_cast<int32_t>(newRate);
  m_nFrames = static_cast<int32_t>(m);
  return true;
}

bool CWave::PitchShift(int semitones, int cents, bool interpolate)
{
  m_bCancelled = false;
  if (semitones == 0 && cents == 0)
    return true;
  const int32_t oldRate = m_nSampleRate;
  // Step by step, as the rate has always been computed. A shift that takes
  // the rate out of all reach (beyond 1e300 either way) stops stepping there,
  // and the resampler refuses it.
  double rate = oldRate;
  auto apply = [&rate](int64_t steps, double factor) {
    for (int64_t i = 0; i < std::abs(steps) && rate > 1e-300 && rate < 1e300; ++i)
      rate = steps > 0 ? rate / factor : rate * factor;
  };
  apply(semitones, kSemitone);
  apply(cents, kCent);
  if (!Resample(rate, interpolate, kFifthDegree))
    return false;
  m_nSampleRate = oldRate;
  return true;
}
