// The peak tables of CSampleEditor: the two-level {max, min} cache built
// from the whole sound after every change of sample data, and the 16-bit
// per-column display peaks built from the cache (or the samples) after
// every view change.
//
// Level 1 holds, per 64 frames and channel, the pair {max, min}; level 2
// the same per 64 level-1 entries. Both running extremes start at -1 and
// +1, so a block reports at least that range's inner edge: a block of
// silence gives {0, 0}, a block of samples all at 2.0 gives {2.0, 1.0}.
// Entries past the last frame keep {-1, +1} and contribute nothing.
//
// A NaN sample counts as clipped both ways and an infinite one as clipped
// on its side: the caches hold +/-FLT_MAX for them, never a non-finite
// value, and the display peaks reach the lane edge.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/SampleEditor.h"
#include "wave/PeakBlocks.h"
#include "wave/Wave.h"

namespace {

using peakblocks::FoldFrames;
using peakblocks::FoldSample;
using peakblocks::kNoMax;
using peakblocks::kNoMin;

// Grows or shrinks a cache to bytes; on failure the cache is freed.
bool ResizeCache(float*& cache, int64_t& size, int64_t bytes)
{
  if (bytes == size && cache)
    return true;
  void* grown = bytes > 0 && static_cast<uint64_t>(bytes) <= SIZE_MAX
                    ? std::realloc(cache, static_cast<size_t>(bytes))
                    : nullptr;
  if (!grown) {
    std::free(cache);
    cache = nullptr;
    size = 0;
    return false;
  }
  cache = static_cast<float*>(grown);
  size = bytes;
  return true;
}

void FreeCache(float*& cache, int64_t& size)
{
  std::free(cache);
  cache = nullptr;
  size = 0;
}

// The extremes of entries [first, first + count) of a cache of entries
// pairs per channel, limited to what the cache holds.
void FoldEntries(const float* cache, int64_t entries, int channels, int channel, int64_t first, int64_t count,
                 float& max, float& min)
{
  const int64_t begin = std::max<int64_t>(first, 0);
  const int64_t end = std::min<int64_t>(first + count, entries);
  for (int64_t e = begin; e < end; ++e) {
    const float* pair = cache + (e * channels + channel) * 2;
    if (pair[0] > max)
      max = pair[0];
    if (pair[1] < min)
      min = pair[1];
  }
}

int16_t ToPixels(int half, float value)
{
  const double pixels = std::trunc(static_cast<double>(half) * value);
  return static_cast<int16_t>(std::clamp<double>(pixels, INT16_MIN, INT16_MAX));
}

} // namespace

int64_t CSampleEditor::GetPeak1EntryCount() const
{
  if (!m_pPeak1 || m_nPeakChannels < 1)
    return 0;
  return m_nPeak1Size / (static_cast<int64_t>(m_nPeakChannels) * 2 * static_cast<int64_t>(sizeof(float)));
}

int64_t CSampleEditor::GetPeak2EntryCount() const
{
  if (!m_pPeak2 || m_nPeakChannels < 1)
    return 0;
  return m_nPeak2Size / (static_cast<int64_t>(m_nPeakChannels) * 2 * static_cast<int64_t>(sizeof(float)));
}

void CSampleEditor::UpdatePeakCache(CDecodePeaks* loaded)
{
  const int channels = ChannelCount();
  const int64_t frames = std::max(FrameCount(), 0);
  if (channels < 1 || channels > kMaxLanes) {
    FreeCache(m_pPeak1, m_nPeak1Size);
    FreeCache(m_pPeak2, m_nPeak2Size);
    m_nPeakChannels = 0;
    return;
  }
  const int block1 = BlockSize1();
  const int block2 = BlockSize2();
  const int64_t entryBytes = static_cast<int64_t>(channels) * 2 * static_cast<int64_t>(sizeof(float));

  const int64_t entries1 = frames / block1 + 1;
  const int64_t fullBlocks = frames / block1;
  const float* samples = m_pWave->m_pSamples;
  m_nPeakChannels = channels;
  const int64_t entries2 = entries1 / block2 + 1;
  // The whole blocks (and whole groups of them) a reader folded as it
  // decoded this very sound are taken as they are; anything else is built
  // from the samples.
  float* loaded1 = nullptr;
  float* loaded2 = nullptr;
  int64_t bytes1 = 0;
  int64_t bytes2 = 0;
  if (loaded && loaded->BlockFrames() == block1 && loaded->GroupEntries() == block2)
    loaded->Release(samples, channels, frames, loaded1, bytes1, loaded2, bytes2);
  int64_t firstGroup = 0;
  if (loaded1 && loaded2 && bytes1 == entries1 * entryBytes && bytes2 == entries2 * entryBytes) {
    std::free(m_pPeak1);
    m_pPeak1 = loaded1;
    m_nPeak1Size = bytes1;
    std::free(m_pPeak2);
    m_pPeak2 = loaded2;
    m_nPeak2Size = bytes2;
    firstGroup = fullBlocks / block2;
  } else {
    std::free(loaded1);
    std::free(loaded2);
    if (!ResizeCache(m_pPeak1, m_nPeak1Size, entries1 * entryBytes)) {
      // Without level 1 there is nothing to build level 2 from.
      FreeCache(m_pPeak2, m_nPeak2Size);
      return;
    }
    if (fullBlocks > 0)
      peakblocks::BuildBlocksInParallel(samples, channels, fullBlocks, block1, m_pPeak1);
    if (!ResizeCache(m_pPeak2, m_nPeak2Size, entries2 * entryBytes))
      firstGroup = -1;
  }
  for (int64_t e = fullBlocks; e < entries1; ++e) {
    // The last, partial block (or the empty entry after the last frame).
    const int64_t first = e * block1;
    const int64_t count = std::clamp<int64_t>(frames - first, 0, block1);
    float max[kMaxLanes];
    float min[kMaxLanes];
    FoldFrames(samples + first * channels, channels, count, max, min);
    for (int c = 0; c < channels; ++c) {
      m_pPeak1[(e * channels + c) * 2] = max[c];
      m_pPeak1[(e * channels + c) * 2 + 1] = min[c];
    }
  }

  if (firstGroup >= 0)
    peakblocks::FoldGroups(m_pPeak1, channels, entries1, block2, firstGroup, entries2 - firstGroup, m_pPeak2);
}

void CSampleEditor::LayoutLanes()
{
  const int channels = std::min(ChannelCount(), static_cast<int>(kMaxLanes));
  for (int c = 0; c < channels; ++c) {
    m_lanes[c].nHeight = m_nHeight / channels;
    m_lanes[c].nTop = static_cast<int32_t>(static_cast<int64_t>(c) * m_nHeight / channels);
  }
}

void CSampleEditor::UpdateDisplayPeaks()
{
  m_bRedraw = 1;
  LayoutLanes();

  const int channels = ChannelCount();
  const int width = std::max(m_nWidth, 0);
  const int64_t wanted =
      channels >= 1 && channels <= kMaxLanes ? static_cast<int64_t>(channels) * width * 2 : 0;
  if (wanted != m_nDisplayPeakCount || (wanted > 0 && !m_pDisplayPeaks)) {
    void* grown = wanted > 0 && wanted <= INT32_MAX
                      ? std::realloc(m_pDisplayPeaks, static_cast<size_t>(wanted) * sizeof(int16_t))
                      : nullptr;
    if (!grown) {
      std::free(m_pDisplayPeaks);
      m_pDisplayPeaks = nullptr;
      m_nDisplayPeakCount = 0;
    } else {
      m_pDisplayPeaks = static_cast<int16_t*>(grown);
      m_nDisplayPeakCount = static_cast<int32_t>(wanted);
    }
  }
  if (m_nDisplayPeakCount == 0 || m_nZoom < 1)
    return;

  // The source by zoom; a level the last rebuild could not make, or one
  // made for another channel layout, is never read: the next level down
  // (in the end the samples themselves) stands in for it.
  const int64_t zoom = m_nZoom;
  const int64_t block1 = BlockSize1();
  const int64_t block2 = BlockSize2();
  const bool cacheFits = m_nPeakChannels == channels;
  const int64_t entries1 = cacheFits ? GetPeak1EntryCount() : 0;
  const int64_t entries2 = cacheFits ? GetPeak2EntryCount() : 0;
  int level = zoom < block1 ? 0 : zoom < block1 * block2 ? 1 : 2;
  if (level == 2 && entries2 == 0)
    level = 1;
  if (level == 1 && entries1 == 0)
    level = 0;

  const int64_t frames = std::max(FrameCount(), 0);
  const float* samples = m_pWave->m_pSamples;
  const float amp = static_cast<float>(m_nAmpZoom);
  for (int c = 0; c < channels; ++c) {
    const int half = m_lanes[c].nHeight / 2;
    int16_t previousTop = 0;
    int16_t previousBottom = 0;
    for (int x = 0; x < width; ++x) {
      const int64_t first = m_nFirstFrame + x * zoom;
      float max = kNoMax;
      float min = kNoMin;
      if (level == 0) {
        const int64_t begin = std::max<int64_t>(first, 0);
        const int64_t end = std::min<int64_t>(first + zoom, frames);
        for (int64_t f = begin; f < end; ++f)
          FoldSample(samples[f * channels + c], max, min);
      } else if (level == 1) {
        FoldEntries(m_pPeak1, entries1, channels, c, first / block1, zoom / block1, max, min);
      } else {
        FoldEntries(m_pPeak2, entries2, channels, c, first / block1 / block2, zoom / block1 / block2, max,
                    min);
      }
      if (std::isnan(max) || std::isnan(min)) {
        max = 1.0f;
        min = -1.0f;
      }
      max = std::clamp(max * amp, -1.0f, 1.0f);
      min = std::clamp(min * amp, -1.0f, 1.0f);
      int16_t top = ToPixels(half, max);
      int16_t bottom = ToPixels(half, min);
      if (x > 0) {
        // Adjacent columns overlap by at least one value: no gaps.
        if (top < previousBottom)
          top = previousBottom;
        if (bottom > previousTop)
          bottom = previousTop;
      }
      m_pDisplayPeaks[(static_cast<int64_t>(x) * channels + c) * 2] = top;
      m_pDisplayPeaks[(static_cast<int64_t>(x) * channels + c) * 2 + 1] = bottom;
      previousTop = top;
      previousBottom = bottom;
    }
  }
}
