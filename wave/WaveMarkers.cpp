// Marker generation of CWave: the marker clipboard, markers on a tempo
// grid, equal regions and transients, and the shuffling of the regions
// between markers.

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/Random15.h"
#include "wave/Wave.h"

int CWave::CopyMarkers(int a, int b)
{
  if (!m_pMarkerClipboard)
    m_pMarkerClipboard = new (std::nothrow) CMarkerList;
  if (m_pMarkerClipboard)
    m_Markers.CopyRangeTo(*m_pMarkerClipboard, std::min(a, b), std::max(a, b));
  return m_Markers.GetCount();
}

void CWave::PasteMarkers(int at)
{
  if (at < 0 || at >= m_nFrames || !m_pMarkerClipboard)
    return;
  const CMarkerList& clipboard = *m_pMarkerClipboard;
  for (int i = 0; i < clipboard.GetCount(); ++i) {
    const int64_t position = static_cast<int64_t>(clipboard.GetPosition(i)) + at;
    if (position < m_nFrames)
      m_Markers.Add(static_cast<int>(position), clipboard.GetName(i));
  }
}

bool CWave::SetMarkersAtBpm(int a, int b, float bpm, float beats)
{
  if (!(bpm > 0.0f) || !(beats > 0.0f))
    return false;
  const double period = m_nSampleRate * 60.0 / bpm * beats;
  if (!(period >= 1.0))
    return false;
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  auto addInside = [this](double position) {
    if (position >= 0.0 && position < m_nFrames)
      m_Markers.AddAt(static_cast<int>(position));
  };
  addInside(lo);
  const auto more = static_cast<int64_t>((static_cast<double>(hi) - lo) / period);
  double position = lo;
  for (int64_t i = 1; i <= more; ++i) {
    position += period;
    addInside(std::trunc(position));
  }
  return true;
}

bool CWave::SetNRegions(int a, int b, int n)
{
  if (n <= 0 || a < 0 || a >= m_nFrames || b < 0 || b >= m_nFrames || a == b)
    return false;
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  const double step = static_cast<double>(hi - lo) / n;
  for (int i = 0; i < n; ++i)
    m_Markers.AddAt(static_cast<int>(lo + i * step));
  m_Markers.AddAt(hi);
  return true;
}

bool CWave::SetNRegionsWhole(int n)
{
  if (n < 2 || m_nFrames < 1)
    return false;
  const double step = static_cast<double>(m_nFrames) / n;
  for (int i = 0; i < n; ++i)
    m_Markers.AddAt(static_cast<int>(i * step));
  m_Markers.AddAt(m_nFrames - 1);
  return true;
}

bool CWave::MarkPeaks()
{
  const int channels = m_nChannels;
  const int64_t frames = m_nFrames;
  const int64_t holdOff = static_cast<int64_t>(m_nSampleRate * 0.25);
  float peak = 0.0f;
  for (int64_t f = 0; f < frames; ++f)
    peak = std::max(peak, std::fabs(m_pSamples[f * channels]));  // NaN never wins
  const float threshold = peak * 0.7f;
  // The zero crossing before a peak is the last frame at or before it on
  // the other side of zero (or on zero). Both are followed through every
  // frame, so finding one costs nothing however far back it lies.
  int64_t lastNonPositive = -1;
  int64_t lastNonNegative = -1;
  int64_t next = 0;  // first frame after the hold-off of the last peak
  for (int64_t f = 0; f < frames; ++f) {
    const float x = m_pSamples[f * channels];
    if (x <= 0.0f)
      lastNonPositive = f;
    if (x >= 0.0f)
      lastNonNegative = f;
    if (f < next || !(std::fabs(x) >= threshold))
      continue;
    const int64_t crossing = x > 0.0f ? lastNonPositive : lastNonNegative;
    if (crossing >= 0)
      m_Markers.AddAt(static_cast<int>(crossing));
    next = f + holdOff + 1;
  }
  return true;
}

void CWave::SwapRegions(int a, int b)
{
  if (a == b)
    return;
  const int64_t frames = m_nFrames;
  const int64_t lo = std::min(a, b);
  const int64_t hi = std::max(a, b);
  if (lo < 0 || hi >= frames)
    return;
  // A region runs up to, not including, the next marker after its start.
  auto regionEnd = [this, frames](int64_t start) {
    int position = 0, index = 0;
    return m_Markers.FindNext(static_cast<int>(start), position, index) ? std::min<int64_t>(position, frames)
                                                                        : frames;
  };
  const int64_t endA = regionEnd(lo);
  const int64_t endB = regionEnd(hi);
  if (endA > hi)
    return;  // the regions overlap
  const int64_t lenA = endA - lo;
  const int64_t lenB = endB - hi;

  // Copies of every channel, without markers or loops of their own: the
  // inserts below then move only frames, and the markers of the sound move
  // with them.
  CWave regionA, regionB;
  uint8_t flags[kMaxChannels];
  std::copy(std::begin(m_ChannelEnable), std::end(m_ChannelEnable), flags);
  std::fill(std::begin(m_ChannelEnable), std::end(m_ChannelEnable), uint8_t{1});
  const bool copied = CopyRange(&regionA, static_cast<int>(lo), static_cast<int>(endA - 1)) &&
                      CopyRange(&regionB, static_cast<int>(hi), static_cast<int>(endB - 1));
  std::copy(std::begin(flags), std::end(flags), m_ChannelEnable);
  if (!copied)
    return;
  for (CWave* region : {&regionA, &regionB}) {
    region->m_Markers.RemoveAll();
    region->m_Loops.Clear();
  }

  // Both inserts come first, at frames inside the sound; the deletes that
  // follow cannot fail. Frames: P A M B Q -> P B A M B Q -> P B A M A B Q
  // -> P B M A B Q -> P B M A Q.
  if (!Insert(regionB, static_cast<int>(lo)))
    return;
  if (!Insert(regionA, static_cast<int>(hi + lenB))) {
    // Take the first insert back. Deleting frames lo + 1 to lo + lenB
    // leaves the markers, loops and automation as they were (the insert
    // moved everything after lo beyond lo + lenB); frame lo, a copy of B's
    // first frame now, gets A's first frame back.
    Delete(static_cast<int>(lo + 1), static_cast<int>(lo + lenB));
    std::copy(regionA.m_pSamples, regionA.m_pSamples + m_nChannels, m_pSamples + lo * m_nChannels);
    return;
  }
  Delete(static_cast<int>(lo + lenB), static_cast<int>(endA + lenB - 1));
  Delete(static_cast<int>(hi + lenB), static_cast<int>(endB + lenB - 1));

  // Both new region starts carry a marker (the marker at a start that was
  // not one, such as a position between markers, is added).
  for (const int64_t start : {lo, hi + lenB - lenA}) {
    bool marked = false;
    for (int i = 0; i < m_Markers.GetCount() && !marked; ++i)
      marked = m_Markers.GetPosition(i) == start;
    if (!marked)
      m_Markers.AddAt(static_cast<int>(start));
  }
}

int CWave::ScrambleRegions(int n)
{
  if (m_Markers.GetCount() == 0 || n < 0)
    return m_Markers.GetCount();
  for (int i = 0; i < n; ++i) {
    const int a = m_Markers.GetPosition(platform::Random15() % m_Markers.GetCount());
    const int b = m_Markers.GetPosition(platform::Random15() % m_Markers.GetCount());
    SwapRegions(a, b);
  }
  return n;
}
