#include "dsp/SampleProcessor.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "dsp/BlockProgress.h"
#include "wave/Wave.h"

namespace {

using dsp::CBlockProgress;
using dsp::kBlockFrames;

// The enabled channels of a sound, in order; `all` when every channel is,
// so that the sample loops can run over the block as one flat array.
struct EnabledChannels {
  int nCount = 0;
  int nList[CWave::kMaxChannels] = {};
  bool bAll = false;

  explicit EnabledChannels(const CWave& wave)
  {
    for (int c = 0; c < wave.m_nChannels; ++c)
      if (wave.IsChannelEnabled(c))
        nList[nCount++] = c;
    bAll = nCount == wave.m_nChannels;
  }
};

// f(sample&) on every enabled sample of frames [b0, b1).
template <class F>
void ForEnabled(CWave& wave, const EnabledChannels& channels, int64_t b0, int64_t b1, F&& f)
{
  float* samples = wave.m_pSamples;
  const int64_t n = wave.m_nChannels;
  if (channels.bAll) {
    for (int64_t i = b0 * n; i < b1 * n; ++i)
      f(samples[i]);
    return;
  }
  for (int64_t frame = b0; frame < b1; ++frame) {
    float* row = samples + frame * n;
    for (int j = 0; j < channels.nCount; ++j)
      f(row[channels.nList[j]]);
  }
}

// Walks frames lo..hi in blocks, calling block(b0, b1) for each and the
// progress step between blocks; done counts the frames walked so far (a
// worker of two passes goes on counting in the second). False when stopped.
template <class F>
bool WalkBlocks(const CBlockProgress& progress, int64_t lo, int64_t hi, int64_t& done, F&& block)
{
  for (int64_t b0 = lo; b0 <= hi;) {
    const int64_t b1 = std::min(hi + 1, b0 + kBlockFrames);
    block(b0, b1);
    done += b1 - b0;
    b0 = b1;
    if (b0 <= hi && !progress.Step(done))
      return false;
  }
  return true;
}

// f(sample&) on every enabled sample of frames lo..hi, walked in blocks as
// WalkBlocks does. False when stopped.
template <class F>
bool ForEnabledBlocks(CWave& wave, const EnabledChannels& channels, const CBlockProgress& progress, int64_t lo,
                      int64_t hi, int64_t& done, F&& f)
{
  return WalkBlocks(progress, lo, hi, done,
                    [&](int64_t b0, int64_t b1) { ForEnabled(wave, channels, b0, b1, f); });
}

DspResult Finished(bool finished)
{
  return finished ? DspResult::kDone : DspResult::kCancelled;
}

// f(sample&) on every enabled sample of frames lo..hi (ordered, inside the
// sound), one progress step a block.
template <class F>
DspResult ForEnabledWithProgress(CWave& wave, int64_t lo, int64_t hi, F&& f)
{
  const EnabledChannels channels(wave);
  const CBlockProgress progress(wave.m_Progress, hi - lo + 1);
  int64_t done = 0;
  return Finished(ForEnabledBlocks(wave, channels, progress, lo, hi, done, f));
}

int64_t ClampFrame(int64_t frame, int64_t frames)
{
  return std::clamp<int64_t>(frame, 0, frames - 1);
}

void Order(int64_t& lo, int64_t& hi)
{
  if (lo > hi)
    std::swap(lo, hi);
}

// Whether frames start and end both lie inside a sound of frames frames.
bool InSound(int64_t start, int64_t end, int64_t frames)
{
  return start >= 0 && end >= 0 && start < frames && end < frames;
}

// start and end clamped to the frames of a sound of frames frames, then
// put in order.
void ClampRange(int64_t& start, int64_t& end, int64_t frames)
{
  start = ClampFrame(start, frames);
  end = ClampFrame(end, frames);
  Order(start, end);
}

double FadeGain(int curve, bool fadeIn, double t)
{
  const double u = fadeIn ? t : 1.0 - t;
  switch (curve) {
    case CSampleProcessor::kLinear:
      return u;
    case CSampleProcessor::kExponential:
      return (std::exp(u) - 1.0) / (std::numbers::e - 1.0);
    case CSampleProcessor::kSinus:
      // 1 - sin((1 - t) pi / 2) fading in, 1 - sin(t pi / 2) fading out.
      return 1.0 - std::sin((1.0 - u) * std::numbers::pi / 2.0);
    case CSampleProcessor::kSquare:
      return u * u;
    default:
      return u * u * u;
  }
}

// The fade of frames lo..hi (ordered, inside the sound, lo < hi) without
// progress: the gapper runs many short ones.
void FadeFrames(CWave& wave, const EnabledChannels& channels, int64_t lo, int64_t hi, int64_t b0,
                int64_t b1, int curve, bool fadeIn)
{
  const double length = static_cast<double>(hi - lo);
  const int64_t n = wave.m_nChannels;
  for (int64_t frame = b0; frame < b1; ++frame) {
    const float g = static_cast<float>(FadeGain(curve, fadeIn, static_cast<double>(frame - lo) / length));
    float* row = wave.m_pSamples + frame * n;
    for (int j = 0; j < channels.nCount; ++j)
      row[channels.nList[j]] *= g;
  }
}

bool IsKnownCurve(int curve)
{
  return static_cast<unsigned>(curve) <= static_cast<unsigned>(CSampleProcessor::kCubic);
}

}  // namespace

bool CSampleProcessor::HasSound() const
{
  return m_pWave != nullptr && m_pWave->m_nFrames > 0 && m_pWave->m_nChannels >= 1 &&
         m_pWave->m_nChannels <= CWave::kMaxChannels && m_pWave->m_pSamples != nullptr;
}

DspResult CSampleProcessor::Fade(int64_t start, int64_t end, int curve, bool fadeIn)
{
  if (!HasSound())
    return DspResult::kRefused;
  const int64_t frames = m_pWave->m_nFrames;
  if (!InSound(start, end, frames) || start == end)
    return DspResult::kRefused;
  if (!IsKnownCurve(curve))
    return DspResult::kDone;
  Order(start, end);
  const EnabledChannels channels(*m_pWave);
  const CBlockProgress progress(m_pWave->m_Progress, end - start + 1);
  int64_t done = 0;
  const bool finished = WalkBlocks(progress, start, end, done, [&](int64_t b0, int64_t b1) {
    FadeFrames(*m_pWave, channels, start, end, b0, b1, curve, fadeIn);
  });
  return Finished(finished);
}

DspResult CSampleProcessor::CrossfadeLoop(float fraction)
{
  if (!HasSound() || !m_pWave->m_Loops.HasLoops())
    return DspResult::kRefused;
  if (!(fraction >= 0.0f && fraction <= 1.0f))
    return DspResult::kRefused;
  int first = 0;
  int last = 0;
  m_pWave->m_Loops.GetFirstLoop(first, last);
  int64_t a = first;
  int64_t b = last;
  Order(a, b);
  const int64_t frames = m_pWave->m_nFrames;
  if (a < 0 || a >= b || b >= frames)
    return DspResult::kRefused;

  int64_t length = b - a;
  if (length > a)
    length = a;  // the crossfade never reaches before frame 0
  length = static_cast<int64_t>(static_cast<double>(length) * static_cast<double>(fraction));
  if (length <= 0)
    return DspResult::kDone;

  const EnabledChannels channels(*m_pWave);
  FadeFrames(*m_pWave, channels, b - length, b, b - length, b + 1, kLinear, false);
  // Mix the frames before the loop start in over the faded ones, every
  // channel. A crossfade of one frame has no slope: its weight is 0.
  const int64_t n = m_pWave->m_nChannels;
  float* samples = m_pWave->m_pSamples;
  for (int64_t k = 0; k < length; ++k) {
    const float w =
        length == 1 ? 0.0f : static_cast<float>(static_cast<double>(k) / static_cast<double>(length - 1));
    float* target = samples + (b - length + k) * n;
    const float* source = samples + (a - length + k) * n;
    for (int64_t c = 0; c < n; ++c)
      target[c] = static_cast<float>(static_cast<double>(w) * source[c] + static_cast<double>(target[c]));
  }
  return DspResult::kDone;
}

DspResult CSampleProcessor::Gap(int64_t start, int64_t end, float startFrequency, float stopFrequency, int curve,
                                float fadeInFraction, float fadeOutFraction, float onFraction)
{
  if (!HasSound())
    return DspResult::kRefused;
  const int64_t frames = m_pWave->m_nFrames;
  if (!InSound(start, end, frames) || start == end)
    return DspResult::kRefused;
  if (!(fadeInFraction >= 0.0f) || !(fadeOutFraction >= 0.0f) || !(onFraction >= 0.0f) ||
      !std::isfinite(fadeInFraction) || !std::isfinite(fadeOutFraction) || !std::isfinite(onFraction))
    return DspResult::kRefused;
  const double rate = m_pWave->m_nSampleRate;
  // A frequency of 0 would give an endless period, one above the rate a
  // period below one frame (the walk would never advance).
  auto usable = [rate](float f) { return f > 0.0f && static_cast<double>(f) <= rate; };
  if (!(rate > 0.0) || !usable(startFrequency) || !usable(stopFrequency))
    return DspResult::kRefused;
  Order(start, end);

  const EnabledChannels channels(*m_pWave);
  const CBlockProgress progress(m_pWave->m_Progress, frames);
  auto fade = [&](int64_t a, int64_t b, bool fadeIn) {
    if (!InSound(a, b, frames) || a == b || !IsKnownCurve(curve))
      return;
    Order(a, b);
    FadeFrames(*m_pWave, channels, a, b, a, b + 1, curve, fadeIn);
  };
  auto silence = [&](int64_t a, int64_t b) {
    ClampRange(a, b, frames);
    ForEnabled(*m_pWave, channels, a, b + 1, [](float& x) { x *= 0.0f; });
  };

  const double length = static_cast<double>(end - start);
  const double f0 = startFrequency;
  const double f1 = stopFrequency;
  const double on = onFraction;
  double p = 0.0;
  double f = f0;
  int64_t nextReport = kBlockFrames;
  while (p < length) {
    const double period = rate / f;
    const double sounding = period * on;
    fade(static_cast<int64_t>(p), static_cast<int64_t>(p + sounding * fadeInFraction), true);
    const double fadeOutEnd = p + sounding + period * (1.0 - on) * fadeOutFraction;
    fade(static_cast<int64_t>(p + sounding), static_cast<int64_t>(fadeOutEnd), false);
    p += period;
    silence(static_cast<int64_t>(fadeOutEnd), static_cast<int64_t>(p));
    f = f0 + (f1 - f0) / length * p;
    if (p >= static_cast<double>(nextReport) && p < length) {
      nextReport = static_cast<int64_t>(p) + kBlockFrames;
      if (!progress.Step(static_cast<int64_t>(p)))
        return DspResult::kCancelled;
    }
  }
  return DspResult::kDone;
}

DspResult CSampleProcessor::Gain(int64_t start, int64_t end, float factor)
{
  if (!HasSound())
    return DspResult::kRefused;
  ClampRange(start, end, m_pWave->m_nFrames);
  return ForEnabledWithProgress(*m_pWave, start, end, [factor](float& x) { x *= factor; });
}

DspResult CSampleProcessor::RemoveVocalsAll()
{
  if (!HasSound())
    return DspResult::kRefused;
  return RemoveVocals(0, m_pWave->m_nFrames - 1);
}

DspResult CSampleProcessor::RemoveVocals(int64_t start, int64_t end)
{
  if (!HasSound() || m_pWave->m_nChannels != 2)
    return DspResult::kRefused;
  const int64_t frames = m_pWave->m_nFrames;
  if (!InSound(start, end, frames))
    return DspResult::kRefused;
  Order(start, end);
  float* samples = m_pWave->m_pSamples;
  const CBlockProgress progress(m_pWave->m_Progress, end - start + 1);
  int64_t done = 0;
  const bool finished = WalkBlocks(progress, start, end, done, [&](int64_t b0, int64_t b1) {
    for (int64_t frame = b0; frame < b1; ++frame) {
      const float d = samples[2 * frame] - samples[2 * frame + 1];
      samples[2 * frame] = d;
      samples[2 * frame + 1] = d;
    }
  });
  return Finished(finished);
}

DspResult CSampleProcessor::Normalize(int64_t start, int64_t end, float levelDb)
{
  if (!HasSound())
    return DspResult::kRefused;
  ClampRange(start, end, m_pWave->m_nFrames);
  const EnabledChannels channels(*m_pWave);
  const CBlockProgress progress(m_pWave->m_Progress, 2 * (end - start + 1));
  int64_t done = 0;

  float largest = -INFINITY;
  float smallest = INFINITY;
  if (!ForEnabledBlocks(*m_pWave, channels, progress, start, end, done, [&](float& x) {
        if (std::isfinite(x)) {
          largest = std::max(largest, x);
          smallest = std::min(smallest, x);
        }
      }))
    return DspResult::kCancelled;
  if (largest == -INFINITY)
    return DspResult::kDone;  // no finite sample to measure
  float peak = largest;
  if (-smallest > peak)
    peak = -smallest;
  if (peak == 0.0f)
    return DspResult::kDone;  // an all-zero range stays as it is
  const float target = static_cast<float>(std::pow(10.0, static_cast<double>(levelDb) / 20.0));
  const float factor = static_cast<float>(static_cast<double>(target) / static_cast<double>(peak));
  if (!std::isfinite(factor))
    return DspResult::kDone;
  if (!progress.Step(done))
    return DspResult::kCancelled;
  return Finished(
      ForEnabledBlocks(*m_pWave, channels, progress, start, end, done, [factor](float& x) { x *= factor; }));
}

DspResult CSampleProcessor::Reverse(int64_t start, int64_t end)
{
  if (!HasSound())
    return DspResult::kRefused;
  ClampRange(start, end, m_pWave->m_nFrames);
  const EnabledChannels channels(*m_pWave);
  const int64_t n = m_pWave->m_nChannels;
  float* samples = m_pWave->m_pSamples;
  const int64_t span = end - start;
  const int64_t pairs = (span + 1) / 2;
  if (pairs == 0)
    return DspResult::kDone;
  const CBlockProgress progress(m_pWave->m_Progress, pairs);
  int64_t done = 0;
  const bool finished = WalkBlocks(progress, 0, pairs - 1, done, [&](int64_t k0, int64_t k1) {
    for (int64_t k = k0; k < k1; ++k) {
      float* a = samples + (start + k) * n;
      float* b = samples + (start + span - k) * n;
      if (channels.bAll) {
        for (int64_t c = 0; c < n; ++c)
          std::swap(a[c], b[c]);
      } else {
        for (int j = 0; j < channels.nCount; ++j)
          std::swap(a[channels.nList[j]], b[channels.nList[j]]);
      }
    }
  });
  return Finished(finished);
}

DspResult CSampleProcessor::RemoveDC(int64_t start, int64_t end)
{
  if (!HasSound())
    return DspResult::kRefused;
  const int64_t frames = m_pWave->m_nFrames;
  if (!InSound(start, end, frames))
    return DspResult::kRefused;
  Order(start, end);
  const int64_t n = m_pWave->m_nChannels;
  float* samples = m_pWave->m_pSamples;
  const EnabledChannels channels(*m_pWave);
  double sum[CWave::kMaxChannels] = {};
  int64_t count[CWave::kMaxChannels] = {};
  const CBlockProgress progress(m_pWave->m_Progress, 2 * (end - start + 1));
  int64_t done = 0;
  if (!WalkBlocks(progress, start, end, done, [&](int64_t b0, int64_t b1) {
        for (int64_t frame = b0; frame < b1; ++frame) {
          const float* row = samples + frame * n;
          for (int j = 0; j < channels.nCount; ++j) {
            const float x = row[channels.nList[j]];
            if (std::isfinite(x)) {
              sum[j] += x;
              ++count[j];
            }
          }
        }
      }))
    return DspResult::kCancelled;
  float mean[CWave::kMaxChannels] = {};
  for (int j = 0; j < channels.nCount; ++j)
    mean[j] = count[j] > 0 ? static_cast<float>(sum[j] / static_cast<double>(count[j])) : 0.0f;
  if (!progress.Step(done))
    return DspResult::kCancelled;
  const bool finished = WalkBlocks(progress, start, end, done, [&](int64_t b0, int64_t b1) {
    for (int64_t frame = b0; frame < b1; ++frame) {
      float* row = samples + frame * n;
      for (int j = 0; j < channels.nCount; ++j) {
        float& x = row[channels.nList[j]];
        if (std::isfinite(x))
          x -= mean[j];
      }
    }
  });
  return Finished(finished);
}

DspResult CSampleProcessor::Clip(float levelDb, int64_t start, int64_t end)
{
  if (!HasSound() || start == end)
    return DspResult::kRefused;
  Order(start, end);
  if (start < 0 || end >= m_pWave->m_nFrames)
    return DspResult::kRefused;
  const double threshold = std::pow(10.0, static_cast<double>(levelDb) / 20.0);
  // high is the float nearest the threshold T. A float above high is at or
  // above T and becomes high; high itself is T or the float next to it and
  // stays high either way. So limiting to [-high, high] is the designed
  // clip; 0, smaller magnitudes and NaN stay.
  const float high = static_cast<float>(threshold);
  return ForEnabledWithProgress(*m_pWave, start, end, [high](float& x) { x = std::min(std::max(x, -high), high); });
}

DspResult CSampleProcessor::Interpolate(int64_t start, int64_t end)
{
  if (!HasSound() || start == end)
    return DspResult::kRefused;
  ClampRange(start, end, m_pWave->m_nFrames);
  if (start == end)
    return DspResult::kRefused;  // a line through one frame has no slope
  const EnabledChannels channels(*m_pWave);
  const int64_t n = m_pWave->m_nChannels;
  float* samples = m_pWave->m_pSamples;
  const float length = static_cast<float>(end - start);
  for (int j = 0; j < channels.nCount; ++j) {
    const int c = channels.nList[j];
    const float a = samples[start * n + c];
    const float b = samples[end * n + c];
    const double slope = static_cast<double>(static_cast<float>(b - a)) / static_cast<double>(length);
    // Both ends keep their values exactly; the frames between lie on the line.
    for (int64_t k = 1; k < end - start; ++k)
      samples[(start + k) * n + c] = static_cast<float>(slope * static_cast<double>(k) + a);
  }
  return DspResult::kDone;
}

DspResult CSampleProcessor::Invert(int64_t start, int64_t end)
{
  if (!HasSound())
    return DspResult::kRefused;
  ClampRange(start, end, m_pWave->m_nFrames);
  return ForEnabledWithProgress(*m_pWave, start, end, [](float& x) { x = -x; });
}
