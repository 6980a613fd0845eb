// Range editing of CWave: delete, copy, insert, mix, crop and silence, with
// the loops, markers and automation kept in step with the frames they move.

#include <algorithm>
#include <cstring>

#include "wave/Wave.h"

namespace {

// Moves frames [from, from + frames) to start at frame to; the ranges may
// overlap.
void MoveFrames(float* samples, int channels, int64_t to, int64_t from, int64_t frames)
{
  if (frames <= 0 || to == from)
    return;
  std::memmove(samples + to * channels, samples + from * channels,
               static_cast<size_t>(frames * channels) * sizeof(float));
}

}  // namespace

bool CWave::Delete(int a, int b)
{
  if (a < 0 || a >= m_nFrames || b < 0 || b >= m_nFrames)
    return false;
  const int64_t lo = std::min(a, b);
  const int64_t hi = std::max(a, b);
  const int64_t n = hi - lo + 1;
  m_Loops.AdjustForDelete(a, b);
  m_Markers.AdjustForDelete(a, b);
  m_Automation.AdjustForDelete(a, b);
  MoveFrames(m_pSamples, m_nChannels, lo, hi + 1, m_nFrames - hi - 1);
  const int64_t frames = m_nFrames - n;
  // A block that cannot shrink stays larger: the frames already sit in
  // their new places, so the delete is complete either way.
  Alloc(frames, m_nChannels);
  m_nFrames = static_cast<int32_t>(frames);
  return true;
}

bool CWave::CopyRange(CWave* destination, int a, int b) const
{
  if (!destination || destination == this || a < 0 || a >= m_nFrames || b < 0 || b >= m_nFrames)
    return false;
  int enabled = 0;
  for (int c = 0; c < m_nChannels; ++c)
    if (IsChannelEnabled(c))
      ++enabled;
  if (enabled == 0)
    return false;
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  const int64_t n = static_cast<int64_t>(hi) - lo + 1;
  if (!destination->Create(m_nSampleRate, enabled, m_nBitsPerSample, static_cast<int>(n), m_nFormatTag))
    return false;
  const float* from = m_pSamples + static_cast<int64_t>(lo) * m_nChannels;
  if (enabled == m_nChannels) {
    std::memcpy(destination->m_pSamples, from, static_cast<size_t>(n * m_nChannels) * sizeof(float));
  } else {
    float* to = destination->m_pSamples;
    for (int64_t f = 0; f < n; ++f, from += m_nChannels)
      for (int c = 0; c < m_nChannels; ++c)
        if (IsChannelEnabled(c))
          *to++ = from[c];
  }
  m_Loops.CopyRangeTo(destination->m_Loops, lo, hi);
  m_Markers.CopyRangeTo(destination->m_Markers, lo, hi);
  return true;
}

bool CWave::Insert(const CWave& source, int at)
{
  if (m_nFrames == 0) {
    const std::string name = m_strFileName;
    const bool copied = CopyFrom(source);
    m_strFileName = name;
    return copied;
  }
  // Inserting a sound into itself would read frames the move has shifted.
  if (&source == this || at < 0 || at >= m_nFrames || source.m_nFrames < 1)
    return false;
  if (source.m_nChannels != 1 && source.m_nChannels != m_nChannels)
    return false;
  const int64_t m = source.m_nFrames;
  const int64_t frames = m_nFrames + m;
  if (frames > kMaxFrames || !Alloc(frames, m_nChannels))
    return false;
  MoveFrames(m_pSamples, m_nChannels, at + m, at, m_nFrames - at);
  float* to = m_pSamples + static_cast<int64_t>(at) * m_nChannels;
  if (source.m_nChannels == m_nChannels) {
    std::memcpy(to, source.m_pSamples, static_cast<size_t>(m * m_nChannels) * sizeof(float));
  } else {
    for (int64_t f = 0; f < m; ++f, to += m_nChannels)
      std::fill(to, to + m_nChannels, source.m_pSamples[f]);
  }
  m_nFrames = static_cast<int32_t>(frames);
  m_Markers.ShiftAfter(at, static_cast<int>(m));
  m_Loops.ShiftAfter(at, static_cast<int>(m));
  if (m_Automation.IsActive()) {
    m_Automation.SetLength(m_nFrames);
    m_Automation.ShiftAfter(at, static_cast<int>(m));
  }
  m_Markers.AddOffset(source.m_Markers, at);
  if (!m_Loops.HasLoops() && source.m_Loops.HasLoops()) {
    source.m_Loops.CopyTo(m_Loops);
    m_Loops.Offset(at);
  }
  return true;
}
