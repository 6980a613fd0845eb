/*
 * Manages the float sample block of a sound and the state that must agree with it. Samples are
 * interleaved, so the block holds frames times channels floats; Alloc resizes it and records that
 * product, while the frame count is left for the caller to set once the allocation has succeeded.
 * Create, CopyFrom and Extend follow that order, so a refused allocation returns false with the
 * old sound intact. The enable flags are kept apart from the samples and survive both Create and
 * CopyFrom.
 */
#include "wave/Wave.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Trace.h"

namespace {

constexpr int kDefaultFrames = 4410;

bool IsCreatableBits(int bits)
{
  return bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64;
}

}  // namespace

CWave::CWave()
{
  std::fill(std::begin(m_ChannelEnable), std::end(m_ChannelEnable), uint8_t{1});
  if (Alloc(kDefaultFrames, 1))
    m_nFrames = kDefaultFrames;
}

CWave::~CWave()
{
  std::free(m_pSamples);
  delete m_pMarkerClipboard;
}

// Makes the block exactly frames x channels samples, shrinking as well as growing. Existing
// samples keep their index, not their frame, so a different channel count regroups them.
bool CWave::Alloc(int64_t frames, int channels)
{
  // Tested before the channel range, so a release succeeds with any channel count.
  if (frames <= 0) {
    std::free(m_pSamples);
    m_pSamples = nullptr;
    m_nAllocatedSamples = 0;
    return true;
  }
  if (frames > kMaxFrames || channels < 1 || channels > kMaxChannels) {
    ReportError("Memory allocation error");
    return false;
  }
  const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels);
  // Only the product is compared: 100 stereo frames and 200 mono ones are both 200 samples, and
  // the old contents stay, not zeroed.
  if (count == m_nAllocatedSamples)
    return true;
  float* block;
  if (!m_pSamples) {
    // calloc hands out zero pages without touching them: loading an
    // hour-long file does not pay for a second pass over its memory.
    block = static_cast<float*>(std::calloc(count, sizeof(float)));
  } else {
    // The result goes into a local first: when realloc fails the old block is still valid and
    // still owned by m_pSamples.
    block = static_cast<float*>(std::realloc(m_pSamples, count * sizeof(float)));
    if (block && count > m_nAllocatedSamples)
      std::memset(block + m_nAllocatedSamples, 0, (count - m_nAllocatedSamples) * sizeof(float));
  }
  if (!block) {
    ReportError("Memory allocation error");
    return false;
  }
  m_pSamples = block;
  m_nAllocatedSamples = count;
  return true;
}

// Takes ownership of block, which must come from the malloc family because it is later passed to
// realloc or free. count is in samples, not frames.
void CWave::AdoptSamples(float* block, size_t count)
{
  // Adopting the block already held only updates its size; freeing it here would leave a dangling
  // pointer.
  if (block != m_pSamples)
    std::free(m_pSamples);
  m_pSamples = block;
  m_nAllocatedSamples = block ? count : 0;
}

void CWave::ReportError(const char* text) const
{
  platform::Trace("%s", text);
}

bool CWave::Create(int rate, int channels, int bits, int frames, int format)
{
  if (channels < 1 || channels > kMaxChannels || (format != CFmtChunk::kTagPcm && format != CFmtChunk::kTagFloat) ||
      !IsCreatableBits(bits) || frames < 0)
    return false;
  // A fresh, zeroed block replaces the old one only once it exists, so a
  // refused allocation leaves the sound as it was.
  float* block = nullptr;
  const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels);
  if (count > 0) {
    block = static_cast<float*>(std::calloc(count, sizeof(float)));
    if (!block) {
      ReportError("Memory allocation error");
      return false;
    }
  }
  std::free(m_pSamples);
  m_pSamples = block;
  m_nAllocatedSamples = count;
  m_strFileName = kDefaultFileName;
  m_nSampleRate = rate;
  m_nChannels = static_cast<uint16_t>(channels);
  m_nBitsPerSample = static_cast<uint16_t>(bits);
  m_nFormatTag = static_cast<uint16_t>(format);
  m_nFrames = frames;
  m_Loops.Clear();
  m_Markers.RemoveAll();
  m_Automation.Clear();
  return true;
}

bool CWave::CopyFrom(const CWave& source)
{
  if (&source == this)
    return true;
  // Comes before any field changes, so failure leaves this sound whole. An empty source releases
  // the block, hence the guard on the copy.
  if (!Alloc(source.m_nFrames, source.m_nChannels))
    return false;
  if (source.m_nFrames > 0)
    std::memcpy(m_pSamples, source.m_pSamples, static_cast<size_t>(source.GetSampleCount()) * sizeof(float));
  m_nFrames = source.m_nFrames;
  m_nChannels = source.m_nChannels;
  m_nBitsPerSample = source.m_nBitsPerSample;
  m_nSampleRate = source.m_nSampleRate;
  m_nFormatTag = source.m_nFormatTag;
  m_strFileName = kDefaultFileName;
  m_Loops.Clear();
  source.m_Loops.CopyTo(m_Loops);
  m_Markers.RemoveAll();
  source.m_Markers.CopyTo(m_Markers);
  m_Automation.Clear();
  source.m_Automation.CopyTo(m_Automation);
  return true;
}

bool CWave::Extend(int n)
{
  if (n < 0)
    return false;
  if (n == 0)
    return true;
  // Widened to 64 bits so the sum cannot overflow before Alloc checks it against kMaxFrames.
  const int64_t frames = static_cast<int64_t>(m_nFrames) + n;
  if (!Alloc(frames, m_nChannels))
    return false;
  m_nFrames = static_cast<int32_t>(frames);
  return true;
}

bool CWave::IsChannelEnabled(int channel) const
{
  if (channel < 0 || channel >= m_nChannels || channel >= kMaxChannels)
    return false;
  return m_ChannelEnable[channel] != 0;
}

// The channel must be valid even for mode 0, which ignores it. With three channels, mode 1 on
// channel 2 gives 0, 0, 1; mode 4 then turns it back to 0.
void CWave::SetChannelEnable(int mode, int channel)
{
  const int channels = std::min<int>(m_nChannels, kMaxChannels);
  if (channel < 0 || channel >= channels || mode < 0 || mode > 4)
    return;
  switch (mode) {
  case 0:
    std::fill(m_ChannelEnable, m_ChannelEnable + channels, uint8_t{1});
    break;
  case 1:
    std::fill(m_ChannelEnable, m_ChannelEnable + channels, uint8_t{0});
    m_ChannelEnable[channel] = 1;
    break;
  case 2:
    m_ChannelEnable[channel] = 0;
    break;
  case 3:
    m_ChannelEnable[channel] = 1;
    break;
  case 4:
    m_ChannelEnable[channel] = m_ChannelEnable[channel] == 1 ? 0 : 1;
    break;
  }
}
