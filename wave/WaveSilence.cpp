// Silence handling of CWave: trimming the silent ends, marking silent gaps
// and cutting them out.

#include <algorithm>
#include <cmath>

#include "wave/Wave.h"

namespace {

double Threshold(float dB)
{
  return std::pow(10.0, static_cast<double>(dB) / 20.0);
}

// trunc(rate x seconds), the shortest silence that counts; kept in double so
// that no duration overflows a frame count.
double MinimumFrames(int rate, float seconds)
{
  return std::trunc(static_cast<double>(rate) * static_cast<double>(seconds));
}

// Every channel's |x| below the threshold; NaN fails the comparison the
// other way and so counts as silent.
bool IsSilent(const float* frame, int channels, double threshold)
{
  for (int c = 0; c < channels; ++c)
    if (std::fabs(static_cast<double>(frame[c])) >= threshold)
      return false;
  return true;
}

bool IsLoud(const float* frame, int channels, double threshold)
{
  for (int c = 0; c < channels; ++c)
    if (std::fabs(static_cast<double>(frame[c])) > threshold)
      return true;
  return false;
}

}  // namespace

bool CWave::TrimSilence(float dB)
{
  m_bCancelled = false;
  const double threshold = Threshold(dB);
  const int64_t frames = m_nFrames;
  // Both searches only read; progress counts the frames looked at, and a
  // stop between blocks leaves the sound untouched.
  const platform::CBlockProgress progress(m_Progress, frames);
  int64_t looked = 0;
  int64_t first = 0;
  while (first < frames && !IsLoud(m_pSamples + first * m_nChannels, m_nChannels, threshold)) {
    ++first;
    if (!Continue(progress, ++looked, frames))
      return false;
  }
  if (first == frames)
    return true;
  int64_t last = frames - 1;
  while (!IsLoud(m_pSamples + last * m_nChannels, m_nChannels, threshold)) {
    --last;
    if (!Continue(progress, ++looked, frames))
      return false;
  }
  if (last < frames - 1)
    Delete(static_cast<int>(last + 1), static_cast<int>(frames - 1));
  if (first > 0)
    Delete(0, static_cast<int>(first - 1));
  return true;
}

void CWave::MarkSilenceGaps(float dB, float seconds, int mode)
{
  if (!(seconds > 0.0f))
    return;
  const double minimum = MinimumFrames(m_nSampleRate, seconds);
  if (!(minimum >= 1.0))
    return;
  const double threshold = Threshold(dB);
  int64_t run = 0;
  bool open = false;
  int64_t gapStart = 0;  // the frame before the gap's first silent frame; -1 at the start
  for (int64_t f = 0; f < m_nFrames; ++f) {
    run = IsSilent(m_pSamples + f * m_nChannels, m_nChannels, threshold) ? run + 1 : 0;
    if (static_cast<double>(run) >= minimum && !open) {
      open = true;
      gapStart = f - run;
    }
    if (run == 0 && open) {
      open = false;
      // The marker list refuses -1, the frame before a gap at the start.
      const auto start = static_cast<int>(gapStart);
      const auto end = static_cast<int>(f);
      switch (mode) {
      case 0:
        m_Markers.AddAt(static_cast<int>(gapStart + (f - gapStart) / 2));
        break;
      case 1:
        m_Markers.AddAt(start);
        break;
      case 2:
        m_Markers.AddAt(end);
        break;
      case 3:
        m_Markers.AddAt(start);
        m_Markers.AddAt(end);
        break;
      default:
        break;
      }
    }
  }
}

bool CWave::RemoveSilences(float dB, float seconds)
{
  m_bCancelled = false;
  if (!(seconds > 0.0f))
    return false;
  const double minimum = MinimumFrames(m_nSampleRate, seconds);
  if (!(minimum >= 1.0))
    return false;
  const double threshold = Threshold(dB);
  const int channels = m_nChannels;
  const int64_t frames = m_nFrames;
  const bool automated = m_Automation.IsActive();
  // One pass over the sound: frame f moves down to f - removed, so a cut
  // gap is simply written over by what follows it. Markers and automation
  // are kept in the positions of the shortened sound as each gap closes.
  int64_t run = 0;
  bool open = false;
  int64_t gapStart = 0;  // first silent frame of the open gap (original position)
  int64_t removed = 0;
  const platform::CBlockProgress progress(m_Progress, frames);
  for (int64_t f = 0; f < frames; ++f) {
    if (!Continue(progress, f, frames))
      return false;
    const float* frame = m_pSamples + f * channels;
    run = IsSilent(frame, channels, threshold) ? run + 1 : 0;
    if (static_cast<double>(run) >= minimum && !open) {
      open = true;
      gapStart = f - run + 1;
    }
    if (run == 0 && open) {
      open = false;
      const auto from = static_cast<int>(gapStart - removed);
      const auto to = static_cast<int>(f - 1 - removed);
      m_Markers.AdjustForDelete(from, to);
      if (automated)
        m_Automation.AdjustForDelete(from, to);
      removed += f - gapStart;
    }
    if (removed > 0) {
      float* to = m_pSamples + (f - removed) * channels;
      for (int c = 0; c < channels; ++c)
        to[c] = frame[c];
    }
  }
  if (open) {
    // A gap reaching the end keeps its first frame.
    const int64_t last = frames - 1;
    if (last > gapStart) {
      const auto from = static_cast<int>(gapStart + 1 - removed);
      const auto to = static_cast<int>(last - removed);
      m_Markers.AdjustForDelete(from, to);
      if (automated)
        m_Automation.AdjustForDelete(from, to);
      removed += last - gapStart;
    }
  }
  if (removed >= 1) {
    const int64_t kept = frames - removed;
    // The freed frames are zero, as a block that grows again expects.
    std::fill(m_pSamples + kept * channels, m_pSamples + frames * channels, 0.0f);
    Alloc(kept, channels);  // a block that cannot shrink stays larger
    m_nFrames = static_cast<int32_t>(kept);
    m_Loops.ClampToFrame(m_nFrames - 1);
  }
  return true;
}
