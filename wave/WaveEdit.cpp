// Range editing of CWave: delete, copy, insert, mix, crop and silence, with
// the loops, markers and automation kept in step with the frames they move.

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/Endian.h"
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
  // A sound decoded from a format the container cannot create (A-law,
  // mu-law, ADPCM) is copied as 16-bit integer PCM rather than refused.
  int bits = m_nBitsPerSample;
  int tag = m_nFormatTag;
  if ((tag != CFmtChunk::kTagPcm && tag != CFmtChunk::kTagFloat) ||
      (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64)) {
    bits = 16;
    tag = CFmtChunk::kTagPcm;
  }
  if (!destination->Create(m_nSampleRate, enabled, bits, static_cast<int>(n), tag))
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
  if (m_nFrames > 0 && at >= m_nFrames)
    return false;
  return InsertFrames(source, at);
}

bool CWave::Append(const CWave& source)
{
  return InsertFrames(source, m_nFrames);
}

bool CWave::InsertFrames(const CWave& source, int at)
{
  if (m_nFrames == 0) {
    const std::string name = m_strFileName;
    const bool copied = CopyFrom(source);
    m_strFileName = name;
    return copied;
  }
  // Inserting a sound into itself would read frames the move has shifted.
  if (&source == this || at < 0 || at > m_nFrames || source.m_nFrames < 1)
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

bool CWave::MixPaste(const CWave& source, int at, float gain)
{
  if (m_nFrames == 0 || source.m_nChannels != m_nChannels)
    return false;
  at = std::clamp(at, 0, m_nFrames - 1);
  // Taken before the sound grows: the source may be this sound.
  const int64_t m = source.m_nFrames;
  const int64_t end = at + m;
  if (end > m_nFrames) {
    if (end > kMaxFrames || !Alloc(end, m_nChannels))
      return false;
    std::fill(m_pSamples + static_cast<int64_t>(m_nFrames) * m_nChannels, m_pSamples + end * m_nChannels,
              0.0f);
    m_nFrames = static_cast<int32_t>(end);
  }
  // From the last sample down, so that a sound mixed into itself reads
  // every source sample before it is changed.
  float* to = m_pSamples + static_cast<int64_t>(at) * m_nChannels;
  const float* from = source.m_pSamples;
  for (int64_t i = m * m_nChannels - 1; i >= 0; --i)
    to[i] = static_cast<float>(static_cast<double>(to[i]) + static_cast<double>(from[i]) * gain);
  m_Markers.AddOffset(source.m_Markers, at);
  if (!m_Loops.HasLoops() && source.m_Loops.HasLoops()) {
    source.m_Loops.CopyTo(m_Loops);
    m_Loops.Offset(at);
  }
  if (m_Automation.IsActive()) {
    m_Automation.SetLength(m_nFrames);
    m_Automation.MoveLastPointsToEnd();
  }
  return true;
}

bool CWave::MixPasteAtMarkers(const CWave& source, float gain)
{
  // A sound pasted at its own markers would double its markers with
  // every paste.
  if (&source == this || source.m_nChannels != m_nChannels || m_Markers.GetCount() < 1)
    return false;
  // The pastes append the source's markers and move none, so the first
  // `count` entries stay the markers present now.
  const int count = m_Markers.GetCount();
  for (int i = 0; i < count; ++i)
    if (!MixPaste(source, m_Markers.GetPosition(i), gain))
      return false;
  return true;
}

bool CWave::InsertFloatFile(const char* path, int at, int n)
{
  if (!path || at < 0 || n < 0 || at > m_nFrames)
    return false;
  const int64_t frames = static_cast<int64_t>(m_nFrames) + n;
  if (frames > kMaxFrames)
    return false;
  // Opened before the block grows, so a missing file changes nothing.
  FILE* fp = std::fopen(path, "r+b");
  if (!fp)
    return false;
  if (!Alloc(frames, m_nChannels)) {
    std::fclose(fp);
    return false;
  }
  MoveFrames(m_pSamples, m_nChannels, at + static_cast<int64_t>(n), at, m_nFrames - at);
  float* to = m_pSamples + static_cast<int64_t>(at) * m_nChannels;
  const size_t count = static_cast<size_t>(n) * m_nChannels;
  const size_t got = count > 0 ? std::fread(to, sizeof(float), count, fp) : 0;
  std::fclose(fp);
  if constexpr (std::endian::native == std::endian::big)
    for (size_t i = 0; i < got; ++i)
      to[i] = platform::LoadLE<float>(reinterpret_cast<const uint8_t*>(to + i));
  std::fill(to + got, to + count, 0.0f);
  m_nFrames = static_cast<int32_t>(frames);
  m_Markers.ShiftAfter(at, n);
  m_Loops.ShiftAfter(at, n);
  if (m_Automation.IsActive()) {
    m_Automation.SetLength(m_nFrames);
    m_Automation.ShiftAfter(at, n);
  }
  return got == count;
}

bool CWave::Crop(int a, int b)
{
  if (a == b)
    return false;
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  // A range that holds no frame of the sound would crop it to nothing.
  if (lo >= m_nFrames || hi < 0)
    return false;
  if (hi + 1 < m_nFrames && !Delete(hi + 1, m_nFrames - 1))
    return false;
  if (lo >= 1 && !Delete(0, lo - 1))
    return false;
  return true;
}

bool CWave::InsertSilence(int at, int n)
{
  if (at < 0 || at > m_nFrames || n <= 0)
    return false;
  const int64_t frames = static_cast<int64_t>(m_nFrames) + n;
  if (frames > kMaxFrames || !Alloc(frames, m_nChannels))
    return false;
  MoveFrames(m_pSamples, m_nChannels, at + static_cast<int64_t>(n), at, m_nFrames - at);
  float* to = m_pSamples + static_cast<int64_t>(at) * m_nChannels;
  std::fill(to, to + static_cast<int64_t>(n) * m_nChannels, 0.0f);
  m_nFrames = static_cast<int32_t>(frames);
  m_Loops.ShiftAfter(at, n);
  m_Markers.ShiftAfter(at, n);
  if (m_Automation.IsActive()) {
    m_Automation.SetLength(m_nFrames);
    m_Automation.ShiftAfter(at, n);
  }
  return true;
}
